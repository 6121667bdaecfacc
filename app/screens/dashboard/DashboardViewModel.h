#pragma once

#include "engine/viewmodel/DashboardSharedViewModel.h"
#include "screens/dashboard/DashboardContext.h"

#include <QObject>
#include <QPointer>

#include <memory>

// The Dashboard section's composition root: over the application's shared
// services it builds the section's storage facade, its own Cleanup,
// Performance and Security services, and the shared view model that runs the
// scan and fix engines over them. The main window and the headless driver both
// build their dashboard here, so the driver runs what the window runs.
//
// Main thread. The storage facade lives as long as this object; the services
// and the shared view model are replaced, all together, by reset().
class DashboardViewModel : public QObject {
    Q_OBJECT
    // The current shared view model; a new one after every reset().
    Q_PROPERTY(DashboardSharedViewModel* sharedViewModel READ sharedViewModel NOTIFY sharedViewModelChanged)

public:
    explicit DashboardViewModel(DashboardContext context, QObject* parent = nullptr);
    ~DashboardViewModel() override;

    DashboardSharedViewModel* sharedViewModel() const { return m_sharedViewModel; }
    const std::shared_ptr<DashboardStorageService>& storageService() const { return m_storageService; }
    const DashboardContext& context() const { return m_context; }

    // Starts the section over: cancels the current scan and fix (without
    // waiting for them to wind down) and publishes a new shared view model,
    // idle, without results and with a new scan session, over new area
    // services. The history file and the stored fix payloads stay; the next
    // scan clears the payloads.
    Q_INVOKABLE void reset();

signals:
    void sharedViewModelChanged();

private:
    DashboardSharedViewModel* makeSharedViewModel();

    DashboardContext m_context;
    std::shared_ptr<DashboardStorageService> m_storageService;
    QPointer<DashboardSharedViewModel> m_sharedViewModel;
};
