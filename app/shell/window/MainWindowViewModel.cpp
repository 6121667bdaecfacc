/*
 * Joins the router to the main window's page. Each path change closes the login panel, shows the
 * page the table gives for the new route, emits routeChanged and logs the new route. The feedback
 * form opens through the replaceable openUrl, and its failure becomes a problem text for the
 * views.
 */
#include "shell/window/MainWindowViewModel.h"

#include <QPointer>

#include "engine/logging/DashboardLogger.h"
#include "platform/BrowserLauncher.h"

#include <QCoreApplication>

MainWindowViewModel::MainWindowViewModel(Router* router, const RoutePageTable* pages, QUrl feedbackUrl,
                                         QObject* parent)
    : QObject(parent)
    , m_router(router)
    , m_pages(pages)
    , m_page(new RoutedPage(this))
    , m_feedbackUrl(std::move(feedbackUrl))
{
    openUrl = BrowserLauncher().asUrlOpener();
    // The panel is closed and the page shown before routeChanged, so views reading backgroundName
    // and pathLength on that signal already see the new route.
    connect(m_router, &Router::pathChanged, this, [this] {
        dismissLogin();
        refreshPage();
        emit routeChanged();
        logPageInitialisation();
    });
    // pathChanged reports only later changes, so the route current at construction is shown and
    // logged here.
    refreshPage();
    logPageInitialisation();
}

void MainWindowViewModel::refreshPage()
{
    const Route route = m_router->currentRoute();
    m_page->show(route, m_pages->pageFor(route));
}

QString MainWindowViewModel::backgroundName() const
{
    return m_router->currentRoute().backgroundName();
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

void MainWindowViewModel::openFeedback()
{
    // The opener may report a failure after it returns; the QPointer turns that late report into
    // nothing once the view model is gone.
    const auto whenNotOpened = [self = QPointer<MainWindowViewModel>(this)] {
        if (self)
            self->setFeedbackProblem(BrowserLauncher::notOpenedText);
    };
    // With no opener set, the form counts as not opened. An immediate success clears a problem
    // left by an earlier attempt.
    const bool opened = openUrl && openUrl(m_feedbackUrl, whenNotOpened);
    setFeedbackProblem(opened ? QString() : BrowserLauncher::notOpenedText);
}

void MainWindowViewModel::setFeedbackProblem(const QString& problem)
{
    // Emits only on a real change, so repeated failures notify the views once.
    if (problem == m_feedbackProblem)
        return;
    m_feedbackProblem = problem;
    emit feedbackProblemChanged();
}

void MainWindowViewModel::backOneStep()
{
    m_router->backOneStep();
}

void MainWindowViewModel::logPageInitialisation() const
{
    const Route route = m_router->currentRoute();
    // Routes in other sections log nothing.
    if (route.section() == Route::Section::dashboard)
        DashboardLogger::sharedViewModel().info(QStringLiteral("🧩 Initializing DashboardView with subroute: ")
                                                + route.subrouteDescription());
    else if (route.section() == Route::Section::security)
        DashboardLogger::sharedViewModel().info(QStringLiteral("🧩 Initializing SecurityView with subroute: ")
                                                + route.subrouteDescription());
}
