#pragma once

#include "support/fakes/FakeAreaServices.h"

#include "engine/storage/DashboardStorageService.h"
#include "engine/viewmodel/DashboardSharedViewModel.h"
#include "screens/dashboard/DashboardViewModel.h"
#include "screens/dashboard/pages/DashboardView.h"
#include "shared/permissions/FileAccessPermissionsService.h"
#include "shell/navigation/NavigationPreferences.h"
#include "shell/navigation/Router.h"
#include "notifications/InAppNotificationCenter.h"

#include "support/QtTestLoop.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

// The dashboard section over fake area services: the section's view model
// (each shared view model it builds gets fresh fakes, kept here), a router,
// a navigate action that records every request and carries it out, the
// navigation preferences and a notification centre of its own.
class DashboardSectionFixture : public testing::Test {
public:
    struct Areas {
        std::shared_ptr<FakeCleanupService> cleanup = std::make_shared<FakeCleanupService>();
        std::shared_ptr<FakePerformanceService> performance = std::make_shared<FakePerformanceService>();
        std::shared_ptr<FakeSecurityService> security = std::make_shared<FakeSecurityService>();
    };

    testsupport::TemporaryHome home;
    std::vector<Areas> areas;
    // Called on the fakes of each new shared view model before it is built;
    // by default a scan stays in the Cleanup area until released, so a test
    // sees the flow scanning for as long as it looks.
    std::function<void(Areas&)> prepareAreas = [](Areas& fresh) {
        fresh.cleanup->scanBehaviour = FakeBehaviour::holdUntilReleased;
    };
    Router router{Route::dashboard(Routes::Dashboard::home())};
    std::vector<Route> navigations;
    // What the shared view model's status was as each navigation was asked for.
    std::vector<ActionStatus> statusAtNavigation;
    NavigationPreferences preferences;
    InAppNotificationCenter notifications;
    std::unique_ptr<DashboardViewModel> dashboard;
    std::unique_ptr<DashboardView> section;

    void SetUp() override
    {
        SharedServices context;
        context.fileAccessPermissionsService =
            std::make_shared<FileAccessPermissionsService>(QStringLiteral("SecurityScopedBookmarkKey"));
        dashboard = std::make_unique<DashboardViewModel>(
            context, [this](const SharedServices&, const std::shared_ptr<DashboardStorageService>& storage) {
                Areas fresh;
                prepareAreas(fresh);
                areas.push_back(fresh);
                return std::make_unique<DashboardSharedViewModel>(storage, fresh.cleanup, fresh.performance,
                                                                  fresh.security, nullptr, nullptr, nullptr);
            });
        NavigateAction navigate{[this](const NavigationType& type, const ConfirmPolicy&) {
            navigations.push_back(*type.route());
            statusAtNavigation.push_back(shared().scanStatus());
            router.go(*type.route());
        }};
        section = std::make_unique<DashboardView>(dashboard.get(), &router, navigate, &preferences, &notifications);
    }

    void TearDown() override
    {
        // Held operations end before their fakes go.
        for (Areas& each : areas) {
            each.cleanup->release();
            each.performance->release();
            each.security->release();
        }
        testsupport::processEventsFor(std::chrono::milliseconds(20));
        section.reset();
        dashboard.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    DashboardSharedViewModel& shared() const { return *dashboard->sharedViewModel(); }

    // Puts the current flow in `status`, with an area result when asked.
    void holdFlow(ActionStatus status, bool withResults)
    {
        if (withResults)
            shared().storeStepResult(StepResult{DashboardMainStep::cleanup, StepState::completed,
                                                ScanStepData::emptyData(DashboardMainStep::cleanup)});
        shared().updateStatus(status);
    }

    static Route dashboardRoute(Routes::Dashboard subroute) { return Route::dashboard(subroute); }
};
