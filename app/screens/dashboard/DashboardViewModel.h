#pragma once

#include "engine/viewmodel/DashboardSharedViewModel.h"
#include "shell/sections/SharedServices.h"
#include "screens/dashboard/DashboardHomeViewModel.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

struct PerformanceScanData;

// The Dashboard section's composition root: over the application's shared
// services it builds the section's storage facade, its own Cleanup,
// Performance and Security services, the shared view model that runs the
// scan and fix engines over them, the access component and the home page's
// view model. The main window and the headless driver both build their
// dashboard here, so the driver runs what the window runs.
//
// Main thread. The storage facade, the home view model and the access
// component live as long as this object; the services and the shared view
// model are replaced, all together, by reset().
class DashboardViewModel : public QObject {
    Q_OBJECT
    // The current shared view model; a new one after every reset().
    Q_PROPERTY(DashboardSharedViewModel* sharedViewModel READ sharedViewModel NOTIFY sharedViewModelChanged)
    // The home page's view model, kept for the life of the section.
    Q_PROPERTY(DashboardHomeViewModel* homeViewModel READ homeViewModel CONSTANT)

public:
    // Builds a shared view model over the section's storage facade; the
    // application's builds the real area services over the context.
    using SharedViewModelFactory = std::function<std::unique_ptr<DashboardSharedViewModel>(
        const SharedServices& context, const std::shared_ptr<DashboardStorageService>& storage)>;

    explicit DashboardViewModel(SharedServices context, QObject* parent = nullptr);
    DashboardViewModel(SharedServices context, SharedViewModelFactory factory, QObject* parent = nullptr);
    ~DashboardViewModel() override;

    DashboardSharedViewModel* sharedViewModel() const { return m_sharedViewModel.get(); }
    // The current shared view model, for work that outlives a reset: a task
    // that holds it keeps it (and its engines and services) alive until the
    // task lets go, however many resets come in between.
    std::shared_ptr<DashboardSharedViewModel> sharedViewModelHandle() const { return m_sharedViewModel; }
    DashboardHomeViewModel* homeViewModel() const { return m_homeViewModel.get(); }
    const std::shared_ptr<DashboardStorageService>& storageService() const { return m_storageService; }
    const SharedServices& context() const { return m_context; }

    // Starts the section over: cancels the current scan and fix (without
    // waiting for them to wind down) and publishes a new shared view model,
    // idle, without results and with a new scan session, over new area
    // services. The history file and the stored fix payloads stay; the next
    // scan clears the payloads.
    Q_INVOKABLE void reset();

    // Whether going to the dashboard home would throw results away: results
    // are present and no scan or fix is running.
    bool hasDiscardableResults() const;
    static bool hasDiscardableResults(ActionStatus status, bool hasResults);

    // The words of the leave confirmation, or none to let the user go
    // without asking. `fromHome`: the target is the dashboard home.
    std::optional<QString> leaveConfirmationMessage(bool fromHome) const;
    static std::optional<QString> leaveConfirmationMessage(bool fromHome, ActionStatus status, bool hasResults);

    // A hosted performance page changed the performance figures: they
    // replace the dashboard's performance result (or join the results).
    void syncPerformanceResult(const std::optional<PerformanceScanData>& performanceScanData);

signals:
    void sharedViewModelChanged();

private:
    std::shared_ptr<DashboardSharedViewModel> makeSharedViewModel();

    SharedServices m_context;
    SharedViewModelFactory m_factory;
    std::shared_ptr<DashboardStorageService> m_storageService;
    std::shared_ptr<DashboardSharedViewModel> m_sharedViewModel;
    std::unique_ptr<DashboardHomeViewModel> m_homeViewModel;
};
