#pragma once

#include "app/Vuruvizid.h"
#include "screens/cleanup/CleanupSectionInstaller.h"
#include "screens/cleanup/CleanupViewModel.h"
#include "shared/storage/UserDefaults.h"
#include "notifications/UserNotificationCenter.h"
#include "shell/terms/TermsGateModel.h"

#include "support/fakes/ShellFakes.h"
#include "support/QtTestLoop.h"
#include "support/TemporaryHome.h"

#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <memory>

// A left click at `at` in `item` (its centre by default), once the item has
// settled. A page still being laid out, or sliding in, moves its items: on a
// loaded machine a click sent at once lands where the item was a frame
// before, and misses.
void clickWhenSettled(QQuickWindow& window, QQuickItem* item, QPointF at = QPointF(-1, -1));

// The real application in this process, over a fresh home and a configuration
// whose services all lie on this machine, with its main window on screen.
class ShellHarness {
public:
    enum class Terms { Accepted, NotYetAccepted };

    explicit ShellHarness(Terms terms = Terms::Accepted);

    // Installs a section into the application and returns it for the test to drive.
    template<typename Installer>
    Installer* install(std::unique_ptr<Installer> section)
    {
        Installer* installed = section.get();
        application->install(std::move(section));
        return installed;
    }

    CleanupViewModel& cleanup() const { return *cleanupSection->viewModel(); }

    // Shows the main window and waits for its content, which is made
    // asynchronously (every sidebar button), and its layout; or, until the
    // terms are accepted, for the terms sheet.
    bool show();

    QQuickWindow* window() const { return application->mainWindow(); }

    // A named item of the main window (popups included), or null.
    QQuickItem* item(const QString& name) const { return find(window()->contentItem(), name); }

    // Waits until the named item exists and no loader above it is still
    // making it (null after the test kit's patience).
    QQuickItem* waitForItem(const QString& name) const;

    // A left click on `item` in the main window, as clickWhenSettled does.
    void click(QQuickItem* item, QPointF at = QPointF(-1, -1)) const { clickWhenSettled(*window(), item, at); }

    static QQuickItem* find(QQuickItem* root, const QString& name);

    testsupport::TemporaryHome home;
    std::unique_ptr<Vuruvizid> application;
    CleanupSectionInstaller* cleanupSection = nullptr;
};
