/*
 * Holds the helpers shared by the SDK binding classes: their loggers, opening a library with
 * dlopen while filling each export's slot through dlsym, and closing it again. kwBindLibrary
 * either returns an open handle with every slot set, or throws with every slot null.
 */
#include "security/KwLibraryBinding.h"

#include "security/MalwareScannerServiceError.h"

#include <QFileInfo>

#include <dlfcn.h>

UnifiedLogger kwSdkLogger(const QString& category)
{
    return UnifiedLogger::forBundle(category);
}

const UnifiedLogger& kwSdkCallbackLogger()
{
    // This is a function-local static, built on the first call and shared by every later one.
    static const UnifiedLogger logger = kwSdkLogger(QStringLiteral("CallbackLogger"));
    return logger;
}

void kwReleaseLibrary(void* libraryHandle, const UnifiedLogger& logger, const QString& className)
{
    logger.debug(QStringLiteral("🗑 Deinitializing %1").arg(className));
    // A null handle only logs, which lets the failure paths reuse this for the release line.
    if (libraryHandle)
        ::dlclose(libraryHandle);
}

void* kwBindLibrary(const QString& libraryPath, const UnifiedLogger& logger, const QString& className,
                    std::initializer_list<KwExport> exports)
{
    for (const auto& entry : exports)
        *entry.slot = nullptr;
    logger.info(QStringLiteral("📦 Loading library: %1").arg(libraryPath));
    if (!QFileInfo::exists(libraryPath)) {
        kwReleaseLibrary(nullptr, logger, className);
        // The text is the one the diagnostics screen has always matched on.
        throw MalwareScannerServiceError::failedToLoadLibrary(libraryPath, QStringLiteral("no dylyb file at path"));
    }
    // RTLD_NOW resolves every symbol at load, and RTLD_LOCAL keeps them out of later global
    // lookups.
    void* handle = ::dlopen(QFile::encodeName(libraryPath).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* reason = ::dlerror();
        const QString text = reason ? QString::fromLocal8Bit(reason) : QStringLiteral("unknown error");
        logger.error(QStringLiteral("❌ Failed to load library: %1").arg(text));
        kwReleaseLibrary(nullptr, logger, className);
        throw MalwareScannerServiceError::failedToLoadLibrary(libraryPath, text);
    }
    for (const auto& entry : exports) {
        void* symbol = ::dlsym(handle, entry.name);
        if (!symbol) {
            // The earlier slots already point into the library that is about to close, so all of
            // them are nulled again.
            for (const auto& filled : exports)
                *filled.slot = nullptr;
            kwReleaseLibrary(handle, logger, className);
            throw MalwareScannerServiceError::functionNotFound(QString::fromLatin1(entry.name));
        }
        *entry.slot = symbol;
    }
    return handle;
}
