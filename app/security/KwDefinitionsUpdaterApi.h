#pragma once

#include "kwsdk/KwSdk.h"
#include "shared/logging/UnifiedLogger.h"

#include <QString>

// The binding of "libkwupdatesdk.dylib": one function pointer per export, in the SDK's order.
// A binding that exists has every pointer set; its release closes the library.
class KwDefinitionsUpdaterApi {
public:
    // Throws MalwareScannerServiceError (failedToLoadLibrary, functionNotFound).
    explicit KwDefinitionsUpdaterApi(const QString& libraryPath);
    ~KwDefinitionsUpdaterApi();
    KwDefinitionsUpdaterApi(const KwDefinitionsUpdaterApi&) = delete;
    KwDefinitionsUpdaterApi& operator=(const KwDefinitionsUpdaterApi&) = delete;

    void* libraryHandle = nullptr;
    UnifiedLogger logger;
    KWUpdSdkCreate_t createFunc = nullptr;
    KWUpdSdkDestroy_t destroyFunc = nullptr;
    KWUpdSdkSetOption_t setOptionFunc = nullptr;
    KWUpdSdkPerformUpdate_t performUpdateFunc = nullptr;
    KWUpdSdkPerformInstall_t performInstallFunc = nullptr;
};
