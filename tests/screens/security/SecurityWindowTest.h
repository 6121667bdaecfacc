#pragma once

#include "support/window/ShellHarness.h"

#include "SecurityTestSupport.h"

#include "screens/security/SecuritySection.h"
#include "screens/security/SecurityViewModel.h"
#include "shell/navigation/DSMainWindowWrapper.h"
#include "shell/navigation/Router.h"

#include <gtest/gtest.h>

// The Security section in the real main window, over a fake malware scanner
// whose scans wait for the test: what the Security window tests share.
class SecurityWindowTest : public testing::Test {
protected:
    // Installs the section made of `context`, shows the window and waits
    // until the section has set itself up.
    void showSection(const SecurityContext& context)
    {
        section = std::make_unique<SecuritySection>(context, &shell.application->router(),
                                                    shell.application->navigation()->navigateAction(),
                                                    &shell.application->navigationPreferences());
        section->registerWith(shell.application->routePages());
        ASSERT_TRUE(shell.show());
        ASSERT_TRUE(testsupport::waitUntil([&] { return section->viewModel()->securityService()->isSetUpFinished(); }));
    }

    // Makes the window the active one, so that keys go to it. Only on a
    // display of the test's own: on the shared one, another test's window
    // can be given the focus at any time.
    void activate()
    {
        shell.window()->requestActivate();
        ASSERT_TRUE(testsupport::waitUntil([&] { return shell.window()->isActive(); }));
    }

    // The Security home page; another of the section's pages over it.
    void go(SecuritySection::Page page = SecuritySection::Page::Home)
    {
        shell.application->router().go(Route::security(Routes::Security::Route::home()));
        if (page != SecuritySection::Page::Home)
            section->open(page);
    }

    void TearDown() override
    {
        // The page goes before the section it shows.
        shell.application->router().go(Route::dashboard(Routes::Dashboard::home()));
        testsupport::processEventsFor(std::chrono::milliseconds(300));
        section.reset();
    }

    ShellHarness shell;
    std::shared_ptr<GatedMalwareScanner> scanner = std::make_shared<GatedMalwareScanner>();
    std::shared_ptr<RecordingAnalytics> analytics = std::make_shared<RecordingAnalytics>();
    std::unique_ptr<SecuritySection> section;
};
