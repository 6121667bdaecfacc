#pragma once

#include "kwsdk/KwSdk.h"
#include "shared/logging/UnifiedLogger.h"

#include <QString>

// The binding of "libkwquar.dylib": one function pointer per export, in the SDK's order.
// A binding that exists has every pointer set; its release closes the library.
class KwQuarantineApi {
public:
    // Throws MalwareScannerServiceError (failedToLoadLibrary, functionNotFound).
    explicit KwQuarantineApi(const QString& libraryPath);
    ~KwQuarantineApi();
    KwQuarantineApi(const KwQuarantineApi&) = delete;
    KwQuarantineApi& operator=(const KwQuarantineApi&) = delete;

    void* libraryHandle = nullptr;
    UnifiedLogger logger;
    QuarCreate_t createFunc = nullptr;
    QuarCreateEx_t createExFunc = nullptr;
    QuarDelete_t deleteFunc = nullptr;
    QuarRestoreFile_t restoreFileFunc = nullptr;
    QuarGetData_t getDataFunc = nullptr;
    QuarReleaseData_t releaseDataFunc = nullptr;
    QuarSetStringOption_t setStringOptionFunc = nullptr;
    QuarSetIntOption_t setIntOptionFunc = nullptr;
    QuarEnumCreate_t enumCreateFunc = nullptr;
    QuarEnumNext_t enumNextFunc = nullptr;
    QuarEnumDelete_t enumDeleteFunc = nullptr;
    QuarDeleteAllItems_t deleteAllItemsFunc = nullptr;
};
