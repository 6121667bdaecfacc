#include "screens/dashboard/DashboardViewModel.h"

#include "engine/storage/DashboardStorageService.h"
#include "performance/FileSystemService.h"
#include "performance/RAMOptimizingService.h"
#include "shared/permissions/FileAccessPermissionsService.h"
#include "shared/time/TimeProvider.h"

#include "security_area/FakeMalwareScanner.h"
#include "support/QtTestLoop.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>

namespace {

class DashboardViewModelTest : public testing::Test {
protected:
    testsupport::TemporaryHome home;
    std::shared_ptr<RAMOptimizingService> memory = std::make_shared<RAMOptimizingService>();
    std::shared_ptr<FakeMalwareScanner> scanner = std::make_shared<FakeMalwareScanner>();

    DashboardContext context() const
    {
        const auto clock = std::make_shared<TimeProvider>();
        DashboardContext context;
        context.timeProvider = clock;
        context.fileAccessPermissionsService =
            std::make_shared<FileAccessPermissionsService>(QStringLiteral("SecurityScopedBookmarkKey"));
        context.fileSystemService = std::make_shared<FileSystemService>(clock);
        context.ramOptimizingService = memory;
        context.malwareScannerService = scanner;
        return context;
    }
};

TEST_F(DashboardViewModelTest, AResetWhileAScanRunsCancelsItAndStartsTheSectionOver)
{
    DashboardViewModel dashboard(context());
    int published = 0;
    QObject::connect(&dashboard, &DashboardViewModel::sharedViewModelChanged, [&] { ++published; });
    const auto storage = dashboard.storageService();

    QPointer<DashboardSharedViewModel> first = dashboard.sharedViewModel();
    const Uuid firstSession = first->scanSessionId();
    testsupport::runTask(first->startScan());
    ASSERT_EQ(first->scanStatus(), ActionStatus::scanning);
    const std::weak_ptr<AreaRunEngine> firstEngine = first->scanEngine().shared_from_this();

    dashboard.reset();
    EXPECT_FALSE(first->scanEngine().isScanning()) << "the scan is cancelled at once";
    DashboardSharedViewModel* second = dashboard.sharedViewModel();
    ASSERT_NE(second, first.data());
    EXPECT_EQ(published, 1);
    EXPECT_EQ(second->scanStatus(), ActionStatus::idle);
    EXPECT_TRUE(second->scanResults().empty());
    EXPECT_NE(second->scanSessionId(), firstSession);
    EXPECT_EQ(dashboard.storageService(), storage) << "the storage facade outlives a reset";
    EXPECT_EQ(&second->ramOptimizingService(), static_cast<RAMOptimizingServiceType*>(memory.get()))
        << "the new services run over the application's shared ones";

    // The old view model goes once control is back in the event loop; its
    // engine, once its cancelled run has wound down.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(testsupport::waitUntil([&] { return firstEngine.expired(); }));
}

} // namespace
