#pragma once

#include "screens/performance/PerformanceViewModel.h"
#include "shell/navigation/LeaveDecision.h"
#include "shell/navigation/NavigateAction.h"
#include "shared/navigation/Route.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class NavigationPreferences;

// The Performance section in the main window: its one view model, the page
// it shows for each of the section's routes, the moves its cards and back
// buttons make, and the leave guard and will-leave handler it publishes
// while its page is on screen. Main thread.
class PerformanceSection : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The application builds the Performance section")

    Q_PROPERTY(PerformanceViewModel* viewModel READ viewModel CONSTANT)

public:
    // Which page of the section a route shows.
    enum class Page { Home, StartupManager, CpuOptimizer };
    Q_ENUM(Page)

    // Where the page's published values go in the main window's view order.
    static constexpr int kViewOrder = 20;

    PerformanceSection(PerformanceViewModel* viewModel, NavigateAction navigate, NavigationPreferences* preferences,
                       QObject* parent = nullptr);

    // The page of every Performance route in the route table.
    static QUrl pageComponent();

    PerformanceViewModel* viewModel() const { return m_viewModel; }

    static Page pageFor(const Routes::Performance::Route& subroute);
    // The page of a subroute in its printed form ("detail(CPUOptimizer)").
    Q_INVOKABLE PerformanceSection::Page pageForSubroute(const QString& subroute) const;
    // Whether the subroute starts a scan when its home page comes on screen.
    Q_INVOKABLE bool startsScan(const QString& subroute) const;

    // The section's leave guard: moves within the section are never asked
    // about; leaving it asks with the view model's message, when it has one.
    static LeaveDecision evaluateLeave(const Route& current, const Route& target,
                                       const std::optional<QString>& leaveGuardMessage);
    // Run after the user has left the section.
    QCoro::Task<void> onWillLeave();

    // Card taps: each opens its page only when there is something to show.
    Q_INVOKABLE bool openStartupManager();
    Q_INVOKABLE bool openCPUOptimizer();
    Q_INVOKABLE void goBack();

    // The page came on screen or left it.
    Q_INVOKABLE void pageShown();
    Q_INVOKABLE void pageHidden();
    // A detail page came on screen: its log line.
    Q_INVOKABLE void detailPageAppeared(PerformanceSection::Page page) const;

private:
    void publishPreferences();

    QPointer<PerformanceViewModel> m_viewModel;
    NavigateAction m_navigate;
    QPointer<NavigationPreferences> m_preferences;
};
