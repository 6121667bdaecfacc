/*
 * Makes the dashboard's DashboardView over the application's dashboard, router, navigate action,
 * navigation preferences and default notification center. The view is parented to the application,
 * so it lives as long. It is then registered with DashboardPage.qml for the dashboard section.
 */
#include "DashboardPages.h"

#include "DashboardView.h"

#include "shell/Vuruvizid.h"
#include "shell/navigation/DSMainWindowWrapper.h"
#include "shell/notifications/InAppNotificationCenter.h"

#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Vuruvizid_DashboardPlugin)

DashboardView* registerDashboardPages(Vuruvizid& application)
{
    auto* section = new DashboardView(&application.dashboard(), &application.router(),
                                      application.navigation()->navigateAction(), &application.navigationPreferences(),
                                      &InAppNotificationCenter::defaultCenter(), &application);
    application.routePages().registerSection(
        Route::Section::dashboard, {QUrl(QStringLiteral("qrc:/qt/qml/Vuruvizid/Dashboard/DashboardPage.qml")), section});
    return section;
}
