#pragma once

#include "MockStorageService.h"

#include "design/DesignSystem.h"
#include "performance/FileSystemService.h"
#include "performance/RAMOptimizingService.h"
#include "platform/ProcNetworkInterfaceReader.h"
#include "popover/MenuPopover.h"
#include "shared/time/TimeProvider.h"

#include <QQuickItem>
#include <QQuickView>

#include <functional>
#include <memory>

// What the popover's drawn pages stand on in the tests: this machine's own
// memory, disk and network monitors, and a storage page whose scan is over at
// once. `openMainWindow` stands in for the application's main window.
inline MenuPopover::Dependencies popoverOverThisMachine(RAMOptimizingService& ram, CPUHistoryStore& history,
                                                         std::function<void()> openMainWindow)
{
    MenuPopover::Dependencies dependencies;
    dependencies.dashboard = MenuPopoverDashboardViewModel::Dependencies::system(&ram);
    dependencies.cpuHistory = &history;
    dependencies.fileSystem = std::make_shared<FileSystemService>(std::make_shared<TimeProvider>());
    dependencies.network = std::make_shared<platform::ProcNetworkInterfaceReader>();
    dependencies.makeStorageService = [] {
        auto service = std::make_shared<MockStorageService>();
        service->completeScanNow();
        return service;
    };
    dependencies.openMainWindow = std::move(openMainWindow);
    return dependencies;
}

// Loads the popover's page for `popover` into `view`, on an engine prepared
// as the application prepares its own; the view's status tells whether it
// loaded.
inline void loadPopoverPage(QQuickView& view, MenuPopover& popover)
{
    DesignSystem::prepareEngine(*view.engine());
    view.setInitialProperties({{QStringLiteral("popover"), QVariant::fromValue(&popover)}});
    view.setResizeMode(QQuickView::SizeViewToRootObject);
    view.setSource(QUrl(QStringLiteral("qrc:/qt/qml/Vuruvizid/Popover/MenuPopoverView.qml")));
}

// The item named `name` drawn under `root`, or null.
inline QQuickItem* itemNamedUnder(QQuickItem* root, const QString& name)
{
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root;
    for (QQuickItem* child : root->childItems())
        if (QQuickItem* found = itemNamedUnder(child, name))
            return found;
    return nullptr;
}
