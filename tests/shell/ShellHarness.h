#pragma once

#include "app/Vuruvizid.h"
#include "screens/cleanup/CleanupSectionInstaller.h"
#include "screens/cleanup/CleanupViewModel.h"
#include "shared/storage/UserDefaults.h"
#include "notifications/UserNotificationCenter.h"
#include "shell/terms/TermsGateModel.h"

#include "ShellFakes.h"
#include "support/QtTestLoop.h"
#include "support/TemporaryHome.h"

#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <memory>

// The real application in this process, over a fresh home and a configuration
// whose services all lie on this machine, with its main window on screen.
class ShellHarness {
public:
    enum class Terms { Accepted, NotYetAccepted };

    explicit ShellHarness(Terms terms = Terms::Accepted)
    {
        // No session bus: a fresh home's keyring would wait for a person to
        // answer its prompt, so the keychain keeps its secrets in memory.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + home.filePath(QStringLiteral("no-session-bus")).toUtf8());
        if (terms == Terms::Accepted)
            UserDefaults::standard().setValue(TermsGateModel::acceptedVersionKey, TermsGateModel::currentTermsVersion);
        AppConfiguration configuration = AppConfiguration::builtIn();
        configuration.set(QStringLiteral("ACCOUNTSURL"), QStringLiteral("http://127.0.0.1:9"));
        configuration.set(QStringLiteral("MYACCOUNTURL"), QStringLiteral("https://my.example.test/account"));
        application = std::make_unique<Vuruvizid>(configuration, std::make_shared<FakeNotificationCenter>());
        // The Cleanup section is in every window the tests open; the others
        // join where a test installs them.
        cleanupSection = install(makeCleanupSection());
    }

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
    // asynchronously (the sidebar's last button comes last), and its layout.
    bool show()
    {
        if (!application->showMainWindow())
            return false;
        const bool shown = testsupport::waitUntil([this] { return window()->isExposed(); })
                           && waitForItem(QStringLiteral("sidebarItem3")) != nullptr;
        testsupport::processEventsFor(std::chrono::milliseconds(100));
        return shown;
    }

    QQuickWindow* window() const { return application->mainWindow(); }

    // A named item of the main window (popups included), or null.
    QQuickItem* item(const QString& name) const { return find(window()->contentItem(), name); }

    // Waits until the named item exists.
    QQuickItem* waitForItem(const QString& name) const
    {
        QQuickItem* found = nullptr;
        testsupport::waitUntil([&] { return (found = item(name)) != nullptr; });
        return found;
    }

    static QQuickItem* find(QQuickItem* root, const QString& name)
    {
        if (!root)
            return nullptr;
        if (root->objectName() == name)
            return root;
        for (QQuickItem* child : root->childItems()) {
            if (QQuickItem* found = find(child, name))
                return found;
        }
        return nullptr;
    }

    testsupport::TemporaryHome home;
    std::unique_ptr<Vuruvizid> application;
    CleanupSectionInstaller* cleanupSection = nullptr;
};
