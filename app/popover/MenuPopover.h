#pragma once

#include "popover/CPUHistoryStore.h"
#include "popover/MenuPopoverCoordinator.h"
#include "popover/MenuPopoverDashboardViewModel.h"
#include "popover/MenuPopoverDiskCardViewModel.h"
#include "popover/MenuPopoverNetworkCardViewModel.h"
#include "popover/MenuPopoverStorageViewModel.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

// Everything the popover's pages read, made the first time the popover opens
// and kept across its openings: its navigation, its live figures, the
// dashboard's storage and network cards, the storage page while it shows,
// and the roads to the main window.
class MenuPopover : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the application")

    Q_PROPERTY(MenuPopoverCoordinator* coordinator READ coordinator CONSTANT)
    Q_PROPERTY(MenuPopoverDashboardViewModel* dashboard READ dashboard CONSTANT)
    Q_PROPERTY(CPUHistoryStore* cpuHistory READ cpuHistory CONSTANT)
    Q_PROPERTY(MenuPopoverDiskCardViewModel* disk READ disk CONSTANT)
    Q_PROPERTY(MenuPopoverNetworkCardViewModel* network READ network CONSTANT)
    // The storage page's view model while that page shows, else null.
    Q_PROPERTY(MenuPopoverStorageViewModel* storage READ storage NOTIFY storageChanged)
    // The page to draw; changes after the page's own view model is ready.
    Q_PROPERTY(MenuPopoverRoute::Value shownPage READ shownPage NOTIFY shownPageChanged)
    // Whether the popover's window is on screen. The process lists and the
    // network card sample only for the page that shows them, and only while
    // the window is on screen: a closed popover reads no process's files.
    Q_PROPERTY(bool onScreen READ onScreen WRITE setOnScreen NOTIFY onScreenChanged)

public:
    struct Dependencies {
        MenuPopoverDashboardViewModel::Dependencies dashboard;
        CPUHistoryStore* cpuHistory = nullptr;
        std::shared_ptr<const FileSystemServiceProviding> fileSystem;
        // The start-up disk's SMART verdict for the storage card; none, no word.
        std::shared_ptr<const DiskHealthProviding> diskHealth;
        std::shared_ptr<const platform::NetworkInterfaceReader> network;
        // A new storage service for each visit of the storage page.
        std::function<std::shared_ptr<MenuPopoverStorageService>()> makeStorageService;
        // Hands a Cleanup page to the main window (which the shell brings forward).
        MenuPopoverCoordinator::MainAppNavigation navigateToMainApp;
        // Brings the main window forward, or opens it when it was closed.
        std::function<void()> openMainWindow;
        // Closes the popover's window.
        std::function<void()> dismiss;
    };

    explicit MenuPopover(Dependencies dependencies, QObject* parent = nullptr);
    ~MenuPopover() override;

    MenuPopoverCoordinator* coordinator() const { return m_coordinator.get(); }
    MenuPopoverDashboardViewModel* dashboard() const { return m_dashboard.get(); }
    CPUHistoryStore* cpuHistory() const { return m_cpuHistory; }
    MenuPopoverDiskCardViewModel* disk() const { return m_disk.get(); }
    MenuPopoverNetworkCardViewModel* network() const { return m_network.get(); }
    MenuPopoverStorageViewModel* storage() const { return m_storage.get(); }
    MenuPopoverRoute::Value shownPage() const { return m_shownPage; }
    bool onScreen() const { return m_onScreen; }
    void setOnScreen(bool onScreen);

    // The footer's logo: the main window forward, the popover closed.
    Q_INVOKABLE void openMainWindow();
    // The popover came on screen.
    Q_INVOKABLE void appeared();

Q_SIGNALS:
    void storageChanged();
    void shownPageChanged();
    void onScreenChanged();

private:
    void followRoute();
    void replaceStorage(bool onStorage);
    void watchWhatShows();

    Dependencies m_dependencies;
    QPointer<CPUHistoryStore> m_cpuHistory;
    std::unique_ptr<MenuPopoverCoordinator> m_coordinator;
    std::unique_ptr<MenuPopoverDashboardViewModel> m_dashboard;
    std::unique_ptr<MenuPopoverDiskCardViewModel> m_disk;
    std::unique_ptr<MenuPopoverNetworkCardViewModel> m_network;
    std::unique_ptr<MenuPopoverStorageViewModel> m_storage;
    MenuPopoverRoute::Value m_shownPage = MenuPopoverRoute::Dashboard;
    bool m_onScreen = false;
};
