/*
 * install makes the dashboard's view model over the host's services, owned by this installer. It
 * then makes a DashboardView over that model, parented to the host's section parent and held
 * through a QPointer, and registers the view with the dashboard page file. view() is null before
 * install and once that view is destroyed.
 */
#include "screens/dashboard/pages/DashboardSectionInstaller.h"

#include "notifications/InAppNotificationCenter.h"
#include "screens/dashboard/DashboardViewModel.h"
#include "screens/dashboard/pages/DashboardView.h"
#include "shell/pages/RoutePageTable.h"
#include "shell/sections/SectionHost.h"

#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Vuruvizid_DashboardPlugin)

DashboardSectionInstaller::DashboardSectionInstaller() = default;
DashboardSectionInstaller::~DashboardSectionInstaller() = default;

void DashboardSectionInstaller::install(SectionHost& host)
{
    m_viewModel = std::make_unique<DashboardViewModel>(host.services());
    m_view = new DashboardView(m_viewModel.get(), &host.router(), host.navigateAction(), &host.navigationPreferences(),
                               &InAppNotificationCenter::defaultCenter(), host.sectionParent());
    host.routePages().registerSection(
        Route::Section::dashboard, {QUrl(QStringLiteral("qrc:/qt/qml/Vuruvizid/Dashboard/DashboardPage.qml")), m_view.data()});
}

DashboardView* DashboardSectionInstaller::view() const
{
    return m_view;
}

std::unique_ptr<DashboardSectionInstaller> makeDashboardSection()
{
    return std::make_unique<DashboardSectionInstaller>();
}
