/*
 * Connects the Performance view model to the main window's navigation. It maps subroutes to pages
 * and turns card taps and back presses into requests through the stored NavigateAction. While its
 * page is on screen it also publishes a leave guard and a will-leave handler under kViewOrder.
 * pageShown publishes both and pageHidden withdraws them, so the two calls are meant to come in
 * pairs. The guard reads the view model's leaveGuardMessage at the moment navigation asks, and the
 * will-leave handler calls leaveSection on the view model.
 */
#include "screens/performance/PerformanceSection.h"

#include "engine/logging/DashboardLogger.h"
#include "screens/performance/PerformanceTexts.h"
#include "shell/navigation/NavigationPreferences.h"

#include <QtQml/qqmlextensionplugin.h>

// Q_IMPORT_QML_PLUGIN links in the statically built Performance QML module, so that the page URL
// returned below resolves.
Q_IMPORT_QML_PLUGIN(Vuruvizid_PerformancePlugin)

using namespace Routes;

QUrl PerformanceSection::pageComponent()
{
    return QUrl(QStringLiteral("qrc:/qt/qml/Vuruvizid/Performance/PerformanceView.qml"));
}

PerformanceSection::PerformanceSection(PerformanceViewModel* viewModel, NavigateAction navigate,
                                       NavigationPreferences* preferences, QObject* parent)
    : QObject(parent)
    , m_viewModel(viewModel)
    , m_navigate(std::move(navigate))
    , m_preferences(preferences)
{
    // The section takes ownership only of a view model that has no parent, so that view model is
    // deleted with the section; one that already has a parent keeps it.
    if (m_viewModel && !m_viewModel->parent())
        m_viewModel->setParent(this);
}

PerformanceSection::Page PerformanceSection::pageFor(const Performance::Route& subroute)
{
    // Any kind other than detail, including the scan route, shows the home page; every detail
    // other than CPUOptimizer shows the startup manager.
    if (subroute.kind != Performance::Route::Case::detail)
        return Page::Home;
    return subroute.detail == Performance::Detail::CPUOptimizer ? Page::CpuOptimizer : Page::StartupManager;
}

PerformanceSection::Page PerformanceSection::pageForSubroute(const QString& subroute) const
{
    // Compares the string with each detail route's printed form; a string that matches neither,
    // such as the scan route's, falls through to Home.
    for (const Performance::Detail detail : {Performance::Detail::startupManager, Performance::Detail::CPUOptimizer}) {
        const auto route = Performance::Route::detailOf(detail);
        if (describe(route) == subroute)
            return pageFor(route);
    }
    return Page::Home;
}

bool PerformanceSection::startsScan(const QString& subroute) const
{
    return subroute == describe(Performance::Route::scan());
}

LeaveDecision PerformanceSection::evaluateLeave(const Route& current, const Route& target,
                                                const std::optional<QString>& leaveGuardMessage)
{
    // Example: a move from Performance to Performance, or any move that starts outside
    // Performance, is allowed without asking; only leaving Performance for another section
    // consults the message.
    if (current.section() != Route::Section::performance || target.section() == Route::Section::performance)
        return LeaveDecision::allow();
    return leaveGuardMessage ? LeaveDecision::confirm(*leaveGuardMessage) : LeaveDecision::allow();
}

QCoro::Task<void> PerformanceSection::onWillLeave()
{
    if (m_viewModel)
        m_viewModel->leaveSection();
    DashboardLogger::viewModel().info(QStringLiteral("🧹 [PerformanceViewModel] resetAllPerformanceStateToZero()"));
    co_return;
}

bool PerformanceSection::openStartupManager()
{
    // An absent count (no scan data yet) is treated as zero, so the tap does nothing and returns
    // false until a scan finds at least one new startup entry.
    if (!m_viewModel || m_viewModel->newStartupEntriesCount().value_or(0) < 1)
        return false;
    m_navigate(NavigationType::go(Route::performance(Performance::Route::detailOf(Performance::Detail::startupManager))),
               ConfirmPolicy::automatic());
    return true;
}

bool PerformanceSection::openCPUOptimizer()
{
    // With no view model or no scan data this optional is empty and the tap is refused, just as it
    // is when the scan found no heavy process.
    const auto& data = m_viewModel ? m_viewModel->performanceScanData() : std::nullopt;
    if (!data || data->CPUReport.heavyProcessCount < 1)
        return false;
    m_navigate(NavigationType::go(Route::performance(Performance::Route::detailOf(Performance::Detail::CPUOptimizer))),
               ConfirmPolicy::automatic());
    return true;
}

void PerformanceSection::goBack()
{
    m_navigate(NavigationType::backOneStep(), ConfirmPolicy::automatic());
}

void PerformanceSection::pageShown()
{
    publishPreferences();
}

void PerformanceSection::pageHidden()
{
    // Removes what publishPreferences registered under kViewOrder, so the guard stops asking once
    // the page is off screen.
    if (m_preferences)
        m_preferences->withdraw(kViewOrder);
}

void PerformanceSection::detailPageAppeared(Page page) const
{
    DashboardLogger::viewModel().info(page == Page::CpuOptimizer ? QStringLiteral("🧭 Appeared: CPUOptimizerView")
                                                                 : QStringLiteral("🧭 Appeared: StartupManagerView"));
}

void PerformanceSection::publishPreferences()
{
    if (!m_preferences)
        return;
    // The lambdas capture QPointers because the published boxes may outlive the view model or the
    // section. A destroyed view model yields no message, so leaving is allowed; a destroyed
    // section makes the will-leave handler do nothing.
    QPointer<PerformanceViewModel> viewModel = m_viewModel;
    m_preferences->publishLeaveGuard(
        kViewOrder, LeaveGuardPreference{LeaveGuardBox::make([viewModel](const Route& current, const Route& target) {
            return evaluateLeave(current, target, viewModel ? viewModel->leaveGuardMessage() : std::nullopt);
        })});
    QPointer<PerformanceSection> self(this);
    m_preferences->publishFeatureWillLeave(kViewOrder, FeatureWillLeavePreference{FeatureWillLeaveBox::make(
                                                           [self]() -> QCoro::Task<void> {
                                                               if (self)
                                                                   co_await self->onWillLeave();
                                                           })});
}
