#pragma once

#include "shared/logging/UnifiedLogger.h"

#include <QString>

#include <initializer_list>

// One export of an SDK library and the function-pointer field it fills.
struct KwExport {
    const char* name;
    void** slot;
};

// Opens an SDK library with every symbol resolved at once and fills the
// slots in table order. On failure the half-built binding is released (its
// release line logged, the library closed again) and a
// MalwareScannerServiceError is thrown: failedToLoadLibrary or
// functionNotFound naming the first missing export.
void* kwBindLibrary(const QString& libraryPath, const UnifiedLogger& logger, const QString& className,
                    std::initializer_list<KwExport> exports);

// Logs the release line of a binding object and closes its library.
void kwReleaseLibrary(void* libraryHandle, const UnifiedLogger& logger, const QString& className);

// The service's loggers: the bundle identifier as subsystem, the type as category.
UnifiedLogger kwSdkLogger(const QString& category);

// The SDK callbacks' logger ("CallbackLogger"), made once on first use.
const UnifiedLogger& kwSdkCallbackLogger();
