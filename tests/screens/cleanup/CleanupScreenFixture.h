#pragma once

#include "screens/cleanup/CleanupSharedViewModel.h"
#include "screens/cleanup/CleanupViewModel.h"

#include "cleanup/CleanupService.h"
#include "engine/viewmodel/AnalyticsEventSending.h"
#include "performance/FileSystemService.h"
#include "shared/permissions/FileAccessPermissionsService.h"
#include "shared/time/TimeProvider.h"

#include "support/QtTestLoop.h"
#include "support/TemporaryHome.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <memory>
#include <vector>

// What the Cleanup page hands to the analytics sender, kept for reading.
class RecordingAnalytics final : public AnalyticsEventSending {
public:
    void send(const nlohmann::json& eventInfo) override { events.push_back(eventInfo); }
    void trackError(const QString&, const std::optional<QString>&, const std::optional<QString>&,
                    const std::optional<QString>&) override
    {
    }
    QString launchKind() const override { return QStringLiteral("Launch"); }

    // The "Button" of each click event, in order.
    std::vector<std::string> buttons() const
    {
        std::vector<std::string> names;
        for (const auto& event : events)
            if (event.value("Type", "") == "ClickButton")
                names.push_back(event.value("Button", ""));
        return names;
    }

    std::vector<nlohmann::json> events;
};

// The Cleanup section built as the application builds it, over a temporary
// home whose machine-wide junk folders live in a tree of their own, with the
// scan's pauses taken out.
class CleanupScreenTest : public testing::Test {
protected:
    CleanupScreenTest()
    {
        CleanupServiceEnvironment environment;
        environment.junkLocations =
            JunkLocations::linuxTable(home.path().toStdString(), systemRoot.path().toStdString());
        for (auto& [step, pause] : environment.pauses)
            pause = std::chrono::milliseconds(0);
        const auto clock = std::make_shared<TimeProvider>();
        cleanup = std::make_unique<CleanupViewModel>(
            std::make_shared<FileAccessPermissionsService>(QStringLiteral("SecurityScopedBookmarkKey")),
            std::make_shared<FileSystemService>(clock), analytics, environment);
    }

    CleanupSharedViewModel& shared() const { return *cleanup->sharedViewModel(); }

    // The cleanup result of a scan that found `junkFiles` junk files and
    // `reclaimable` bytes to free.
    static StepResult cleanupResult(std::int64_t junkFiles, std::uint64_t reclaimable = 0)
    {
        CleanupScanData data;
        data.junkFilesCount = junkFiles;
        data.junkBytes = reclaimable;
        data.reclaimableBytes = reclaimable;
        data.totalBytes = 1000;
        data.usedBytes = 400;
        return StepResult{DashboardMainStep::cleanup, StepState::completed, ScanStepData(data)};
    }

    // Runs a real scan of the home to its end.
    void scanToEnd()
    {
        testsupport::runTask(shared().startScan());
        ASSERT_TRUE(testsupport::waitUntil([&] { return shared().scanStatus() == ActionStatus::scanCompleted; }))
            << CleanupSharedViewModel::statusName(shared().scanStatus()).toStdString();
    }

    QString historyFile() const
    {
        return home.filePath(QStringLiteral(".local/share/Redivodivi/dashboard_scan_history.json"));
    }

    testsupport::TemporaryHome home;
    QTemporaryDir systemRoot;
    std::shared_ptr<RecordingAnalytics> analytics = std::make_shared<RecordingAnalytics>();
    std::unique_ptr<CleanupViewModel> cleanup;
};
