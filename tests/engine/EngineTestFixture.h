#pragma once

#include "support/fakes/FakeAreaServices.h"

#include "engine/storage/DashboardScanHistoryStorage.h"
#include "engine/storage/DashboardStorageService.h"
#include "engine/storage/DashboardTemporaryFixStorage.h"
#include "shared/logging/LogCapture.h"
#include "support/QtTestLoop.h"
#include "support/TemporaryHome.h"

#include <QFile>

#include <gtest/gtest.h>

#include <memory>

// A temporary home with the standard stores, three fake services and a
// recording coordinator; each test builds the engine it needs over them.
class EngineTestBase : public ::testing::Test {
public:
    testsupport::TemporaryHome home;
    LogCapture logs;
    std::shared_ptr<DashboardScanHistoryStorage> history = std::make_shared<DashboardScanHistoryStorage>();
    std::shared_ptr<DashboardTemporaryFixStorage> payloads = std::make_shared<DashboardTemporaryFixStorage>();
    std::shared_ptr<DashboardStorageService> storage = std::make_shared<DashboardStorageService>(history, payloads);
    std::shared_ptr<FakeCleanupService> cleanup = std::make_shared<FakeCleanupService>();
    std::shared_ptr<FakePerformanceService> performance = std::make_shared<FakePerformanceService>();
    std::shared_ptr<FakeSecurityService> security = std::make_shared<FakeSecurityService>();
    RecordingCoordinator coordinator;

    // A run may end after its test (an engine's last save, asked as the run
    // wound down, still queued behind the store's thread). Its file work ends
    // here, in this test's home: the next test sets another home while that
    // thread would still read where the stored files belong. A load queues
    // behind everything asked before it.
    ~EngineTestBase() override { testsupport::runTask(history->load()); }

    QString historyPath() const { return home.path() + QStringLiteral("/.local/share/Redivodivi/dashboard_scan_history.json"); }

    std::optional<ScanResult> storedHistory() { return testsupport::runTask(history->load()); }
    std::optional<FixPayloadDraft> storedPayload(DashboardMainStep step)
    {
        return testsupport::runTask(payloads->payload(step));
    }

    // Whether some log line ends with `message` (lines carry an emoji and category first).
    bool logged(const QString& message) const
    {
        for (const QString& line : logs.messages()) {
            if (line.endsWith(message))
                return true;
        }
        return false;
    }
    int countLogged(const QString& message) const
    {
        int count = 0;
        for (const QString& line : logs.messages())
            count += line.endsWith(message) ? 1 : 0;
        return count;
    }

    bool waitForStatusCount(std::size_t count)
    {
        return testsupport::waitUntil([&] { return coordinator.statuses.size() >= count; });
    }
};

// A cleanup payload with something in each group: two junk groups, one large
// and old, three duplicate sets.
inline CleanupFixPayload payloadWithGroups()
{
    CleanupFixPayload payload;
    payload.junk.resize(2);
    payload.largeOld.resize(1);
    payload.duplicates.resize(3);
    return payload;
}
