/*
 * Builds the popover's navigation and view models from one bundle of dependencies and links them
 * together. Each route change from the coordinator runs followRoute, which decides the page drawn
 * and whether a storage view model lives. The page drawn and whether the window is on screen are
 * the two inputs of watchWhatShows, which switches the costly listings and the network card on and
 * off. The storage view model is made on entering the storage page and handed to the event loop
 * for deletion after leaving it.
 */
#include "popover/MenuPopover.h"

#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Vuruvizid_PopoverPlugin)

MenuPopover::MenuPopover(Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , m_dependencies(std::move(dependencies))
    , m_cpuHistory(m_dependencies.cpuHistory)
{
    m_coordinator = std::make_unique<MenuPopoverCoordinator>(m_dependencies.navigateToMainApp);
    m_coordinator->setDismiss(m_dependencies.dismiss);
    // The dashboard's dependencies are moved out here, so m_dependencies.dashboard holds nothing
    // usable afterwards; no later code reads it.
    m_dashboard = std::make_unique<MenuPopoverDashboardViewModel>(std::move(m_dependencies.dashboard));
    m_disk = std::make_unique<MenuPopoverDiskCardViewModel>(m_dependencies.fileSystem, m_dependencies.diskHealth);
    m_network = std::make_unique<MenuPopoverNetworkCardViewModel>(m_dependencies.network);
    // Every route change, whether queued by requestGo or requestBack or applied by navigate, comes
    // through followRoute.
    connect(m_coordinator.get(), &MenuPopoverCoordinator::currentRouteChanged, this, &MenuPopover::followRoute);
    // The disk card has a first reading before any page binds to it.
    m_disk->refresh();
}

MenuPopover::~MenuPopover() = default;

void MenuPopover::followRoute()
{
    // The storage page's view model exists before its page is made and goes
    // only after the page is gone, so the page never sees it missing.
    const bool onStorage = m_coordinator->shownPage() == MenuPopoverRoute::StorageDetails;
    if (onStorage && !m_storage)
        replaceStorage(true);
    // Several routes can map to one drawn page, so a route change may leave the page as it was;
    // then the watchers keep their state and nothing is announced.
    if (m_shownPage != m_coordinator->shownPage()) {
        m_shownPage = m_coordinator->shownPage();
        watchWhatShows();
        Q_EMIT shownPageChanged();
    }
    if (!onStorage && m_storage)
        replaceStorage(false);
}

void MenuPopover::setOnScreen(bool onScreen)
{
    // The same value again changes no watcher and emits nothing.
    if (onScreen == m_onScreen)
        return;
    m_onScreen = onScreen;
    watchWhatShows();
    Q_EMIT onScreenChanged();
}

void MenuPopover::watchWhatShows()
{
    // Example: on screen on the CPU page, only the CPU listing is wanted and the network card is
    // idle; once onScreen turns false, all three turn off whatever the page.
    m_dashboard->setCPUConsumersWanted(m_onScreen && m_shownPage == MenuPopoverRoute::CpuDetails);
    m_dashboard->setMemoryConsumersWanted(m_onScreen && m_shownPage == MenuPopoverRoute::MemoryDetails);
    m_network->setActive(m_onScreen && m_shownPage == MenuPopoverRoute::Dashboard);
}

void MenuPopover::replaceStorage(bool onStorage)
{
    // The old model leaves m_storage first, so storage() already gives the new model or null when
    // storageChanged goes out.
    auto previous = std::move(m_storage);
    if (onStorage) {
        // A fresh service and disk reading each visit: the page starts from
        // the initial model again.
        m_disk->refresh();
        // With no factory, or a factory that returns null, m_storage stays null and the page reads
        // no model.
        auto service = m_dependencies.makeStorageService ? m_dependencies.makeStorageService() : nullptr;
        if (service)
            m_storage = std::make_unique<MenuPopoverStorageViewModel>(
                std::move(service), m_disk->diskSpace(),
                [coordinator = m_coordinator.get()](Routes::Cleanup::Route route) {
                    coordinator->requestMainAppPage(route);
                });
    }
    Q_EMIT storageChanged();
    if (previous)
        previous.release()->deleteLater();
}

void MenuPopover::openMainWindow()
{
    // Each hook is optional, and a missing one is skipped.
    if (m_dependencies.openMainWindow)
        m_dependencies.openMainWindow();
    if (m_dependencies.dismiss)
        m_dependencies.dismiss();
}

void MenuPopover::appeared()
{
    m_dashboard->refreshRAMOptimizerAvailability();
    m_disk->refresh();
    // The storage page, when present, gets the same fresh disk reading as the card.
    if (m_storage)
        m_storage->setDiskSpace(m_disk->diskSpace());
}
