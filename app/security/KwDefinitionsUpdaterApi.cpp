/*
 * Loads the definitions-updater SDK library and resolves its five exports into the object's
 * function-pointer fields. The library is closed again when the object is destroyed.
 */
#include "security/KwDefinitionsUpdaterApi.h"

#include "security/KwLibraryBinding.h"

KwDefinitionsUpdaterApi::KwDefinitionsUpdaterApi(const QString& libraryPath)
    : logger(kwSdkLogger(QStringLiteral("KwDefinitionsUpdaterApi")))
{
    // If binding throws, construction fails and the destructor never runs; kwBindLibrary closes
    // the library itself on that path.
    libraryHandle = kwBindLibrary(libraryPath, logger, QStringLiteral("KwDefinitionsUpdaterApi"),
                                 {
                                  {"KWUpdSdkCreate", reinterpret_cast<void**>(&createFunc)},
                                  {"KWUpdSdkDestroy", reinterpret_cast<void**>(&destroyFunc)},
                                  {"KWUpdSdkSetOption", reinterpret_cast<void**>(&setOptionFunc)},
                                  {"KWUpdSdkPerformUpdate", reinterpret_cast<void**>(&performUpdateFunc)},
                                  {"KWUpdSdkPerformInstall", reinterpret_cast<void**>(&performInstallFunc)},
                                 });
}

KwDefinitionsUpdaterApi::~KwDefinitionsUpdaterApi()
{
    kwReleaseLibrary(libraryHandle, logger, QStringLiteral("KwDefinitionsUpdaterApi"));
}
