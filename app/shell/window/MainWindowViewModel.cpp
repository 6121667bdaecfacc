#include "shell/window/MainWindowViewModel.h"

#include "engine/logging/DashboardLogger.h"

#include <QCoreApplication>
#include <QDesktopServices>

MainWindowViewModel::MainWindowViewModel(Router* router, QUrl feedbackUrl, QObject* parent)
    : QObject(parent)
    , m_router(router)
    , m_feedbackUrl(std::move(feedbackUrl))
{
    connect(m_router, &Router::pathChanged, this, [this] {
        dismissLogin();
        emit routeChanged();
        logPageInitialisation();
    });
    logPageInitialisation();
}

QString MainWindowViewModel::backgroundImageName() const
{
    return m_router->currentRoute().backgroundImageName();
}

QString MainWindowViewModel::sectionTitle() const
{
    switch (m_router->currentRoute().section()) {
    case Route::Section::dashboard:
        return QCoreApplication::translate("SidebarView", "Home");
    case Route::Section::cleanup:
        return QCoreApplication::translate("SidebarView", "Cleanup");
    case Route::Section::performance:
        return QCoreApplication::translate("SidebarView", "Performance");
    case Route::Section::security:
        return QCoreApplication::translate("SidebarView", "Security");
    }
    return {};
}

QString MainWindowViewModel::routeDescription() const
{
    return m_router->currentRoute().description();
}

int MainWindowViewModel::pathLength() const
{
    return int(m_router->path().size());
}

void MainWindowViewModel::setPresentLoginView(bool presented)
{
    if (m_presentLoginView == presented)
        return;
    m_presentLoginView = presented;
    emit presentLoginViewChanged();
}

void MainWindowViewModel::openFeedback() const
{
    QDesktopServices::openUrl(m_feedbackUrl);
}

void MainWindowViewModel::backOneStep()
{
    m_router->backOneStep();
}

void MainWindowViewModel::logPageInitialisation() const
{
    const Route route = m_router->currentRoute();
    if (route.section() == Route::Section::dashboard)
        DashboardLogger::sharedViewModel().info(QStringLiteral("🧩 Initializing DashboardView with subroute: ")
                                                + route.subrouteDescription());
    else if (route.section() == Route::Section::security)
        DashboardLogger::sharedViewModel().info(QStringLiteral("🧩 Initializing SecurityView with subroute: ")
                                                + route.subrouteDescription());
}
