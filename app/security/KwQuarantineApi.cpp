/*
 * Opens the quarantine library at the given path and fills each function-pointer member from the
 * export of the same name, so callers reach the SDK through these pointers. Destruction hands the
 * handle back to the shared release helper.
 */
#include "security/KwQuarantineApi.h"

#include "security/KwLibraryBinding.h"

KwQuarantineApi::KwQuarantineApi(const QString& libraryPath)
    : logger(kwSdkLogger(QStringLiteral("KwQuarantineApi")))
{
    // The table pairs each export name with the address of the member it fills. The logger is
    // already built at this point, so the helper can log a failed load or a missing name before it
    // throws.
    libraryHandle = kwBindLibrary(libraryPath, logger, QStringLiteral("KwQuarantineApi"),
                                 {
                                  {"QuarCreate", reinterpret_cast<void**>(&createFunc)},
                                  {"QuarCreateEx", reinterpret_cast<void**>(&createExFunc)},
                                  {"QuarDelete", reinterpret_cast<void**>(&deleteFunc)},
                                  {"QuarRestoreFile", reinterpret_cast<void**>(&restoreFileFunc)},
                                  {"QuarGetData", reinterpret_cast<void**>(&getDataFunc)},
                                  {"QuarReleaseData", reinterpret_cast<void**>(&releaseDataFunc)},
                                  {"QuarSetStringOption", reinterpret_cast<void**>(&setStringOptionFunc)},
                                  {"QuarSetIntOption", reinterpret_cast<void**>(&setIntOptionFunc)},
                                  {"QuarEnumCreate", reinterpret_cast<void**>(&enumCreateFunc)},
                                  {"QuarEnumNext", reinterpret_cast<void**>(&enumNextFunc)},
                                  {"QuarEnumDelete", reinterpret_cast<void**>(&enumDeleteFunc)},
                                  {"QuarDeleteAllItems", reinterpret_cast<void**>(&deleteAllItemsFunc)},
                                 });
}

KwQuarantineApi::~KwQuarantineApi()
{
    kwReleaseLibrary(libraryHandle, logger, QStringLiteral("KwQuarantineApi"));
}
