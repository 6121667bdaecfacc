/*
 * Checks the dashboard's fixed set of loggers: each accessor hands back one shared instance whose
 * category text matches exactly, and whose wrapped logger carries the same category and a single
 * subsystem. It also checks that the service-area helpers write their standard started, completed,
 * cancelled, failed and plain lines through that area's logger. Each message case runs under its
 * own LogCapture, so exactly one record is expected. That record's category, level and full text
 * are compared, including the boxed layout used when a field map is passed.
 */
#include "engine/logging/DashboardLogger.h"
#include "shared/logging/LogCapture.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

TEST(DashboardLogger, CategoriesAreExactAndBuiltOnce)
{
    // Categories are compared exactly, emoji included. Some prefixes are spelled as UTF-8 escapes
    // and others as literals, so any change to a marker or path shows up here as a mismatch.
    const QList<std::pair<const AppLogger*, QString>> cases = {
        {&DashboardLogger::engine(), QString::fromUtf8("\xE2\x9A\x99\xEF\xB8\x8F Dashboard/Engine")},
        {&DashboardLogger::scanEngine(), QStringLiteral("🔍 Dashboard/ScanEngine")},
        {&DashboardLogger::historyStorage(), QStringLiteral("💾 Dashboard/HistoryStorage")},
        {&DashboardLogger::temporaryFixStorage(), QStringLiteral("🧪 Dashboard/TemporaryFixStorage")},
        {&DashboardLogger::viewModel(), QStringLiteral("🧠 Dashboard/ViewModel")},
        {&DashboardLogger::sharedViewModel(), QStringLiteral("📊 Dashboard/sharedViewModel")},
        {&DashboardLogger::ServiceLogger::cleanupScan(), QStringLiteral("🔍🧹 Dashboard/CleanupService/Scan")},
        {&DashboardLogger::ServiceLogger::cleanupFix(),
         QString::fromUtf8("\xF0\x9F\x9B\xA0🧹 Dashboard/CleanupService/Fix")},
        {&DashboardLogger::ServiceLogger::performanceScan(), QStringLiteral("🔍🚀 Dashboard/PerformanceService/Scan")},
        {&DashboardLogger::ServiceLogger::performanceFix(),
         QString::fromUtf8("\xF0\x9F\x9B\xA0🚀 Dashboard/PerformanceService/Fix")},
        {&DashboardLogger::ServiceLogger::securityScan(),
         QString::fromUtf8("🔍\xF0\x9F\x9B\xA1 Dashboard/SecurityService/Scan")},
        {&DashboardLogger::ServiceLogger::securityFix(),
         QString::fromUtf8("\xF0\x9F\x9B\xA0\xF0\x9F\x9B\xA1 Dashboard/SecurityService/Fix")},
        {&DashboardLogger::startupManager(), QStringLiteral("📥 Manager/StartupManager")},
        {&DashboardLogger::fileSystemManager(), QStringLiteral("📥 Manager/FileSystemManager")},
    };
    for (const auto& [logger, category] : cases) {
        // The wrapper's own category and the underlying logger's category must agree, so neither
        // can drift from the other.
        EXPECT_EQ(logger->category(), category);
        EXPECT_EQ(logger->logger().category(), category);
        // Every dashboard and manager category shares this one subsystem string.
        EXPECT_EQ(logger->logger().subsystem(), QStringLiteral("com.vuruvizid.Vuruvizid"));
    }
    // Comparing addresses proves the accessor returns one stored instance rather than building a
    // new logger on each call.
    EXPECT_EQ(&DashboardLogger::engine(), &DashboardLogger::engine());
    // The lookup by ServiceArea and the named accessor must reach the same object, so the enum and
    // the named loggers stay in step.
    EXPECT_EQ(&DashboardLogger::ServiceLogger::logger(ServiceArea::securityFix),
              &DashboardLogger::ServiceLogger::securityFix());
}

TEST(DashboardServiceLogger, WritesTheStandardLinesOnTheAreasLogger)
{
    // Each case pairs a call with the one record it should leave: the category it lands in, its
    // LogType and the whole message text.
    struct Case {
        std::function<void()> write;
        QString category;
        LogType type;
        QString message;
    };
    const QString cleanupFix = QString::fromUtf8("\xF0\x9F\x9B\xA0🧹 Dashboard/CleanupService/Fix");
    const QString securityScan = QString::fromUtf8("🔍\xF0\x9F\x9B\xA1 Dashboard/SecurityService/Scan");
    const QString performanceScan = QStringLiteral("🔍🚀 Dashboard/PerformanceService/Scan");
    using SL = DashboardLogger::ServiceLogger;
    // A reason passed to cancelled is appended after " — ", and failed appends ": " plus the
    // exception's what() text. Standard, error and info lines each open with their own marker.
    // Passing a field map switches to a block that ends with a rule of 30 box-drawing characters,
    // and a null QVariant value prints as nil.
    const QList<Case> cases = {
        {[] { SL::cancelled(ServiceArea::cleanupFix, DashboardOperationType::fix,
                            QStringLiteral("Task.cancel() caught in service")); },
         cleanupFix, LogType::standard,
         QStringLiteral("📌 [") + cleanupFix + QStringLiteral("] 🛑 Fix Cancelled — Task.cancel() caught in service")},
        {[] { SL::cancelled(ServiceArea::cleanupFix, DashboardOperationType::fix); }, cleanupFix, LogType::standard,
         QStringLiteral("📌 [") + cleanupFix + QStringLiteral("] 🛑 Fix Cancelled")},
        {[] { SL::failed(ServiceArea::securityScan, DashboardOperationType::scan, std::runtime_error("disk gone")); },
         securityScan, LogType::error, QStringLiteral("❌ [") + securityScan + QStringLiteral("] ❌ Scan Failed: disk gone")},
        {[] { SL::started(ServiceArea::performanceScan, DashboardOperationType::scan); }, performanceScan,
         LogType::info, QStringLiteral("ℹ️ [") + performanceScan + QStringLiteral("] 🚀 Starting Scan")},
        {[] { SL::completed(ServiceArea::performanceScan, DashboardOperationType::scan); }, performanceScan,
         LogType::info, QStringLiteral("ℹ️ [") + performanceScan + QStringLiteral("] ✅ Scan Completed")},
        // An empty map still gives a block, not a line.
        {[] { SL::completed(ServiceArea::performanceScan, DashboardOperationType::scan, DumpFields{}); },
         performanceScan, LogType::info,
         QStringLiteral("📦 [") + performanceScan + QStringLiteral("]\n┌── ✅ Scan Completed\n\n└")
             + QString(30, QChar(0x2500))},
        {[] { SL::completed(ServiceArea::performanceScan, DashboardOperationType::fix,
                            DumpFields{{QStringLiteral("freed"), QVariant()}}); },
         performanceScan, LogType::info,
         QStringLiteral("📦 [") + performanceScan + QStringLiteral("]\n┌── ✅ Fix Completed\n│ freed : nil\n└")
             + QString(30, QChar(0x2500))},
        {[] { SL::log(ServiceArea::securityScan, QStringLiteral("plain")); }, securityScan, LogType::info,
         QStringLiteral("ℹ️ [") + securityScan + QStringLiteral("] plain")},
    };
    for (const Case& testCase : cases) {
        // The capture is made before the write and inside the loop, so it sees only this case.
        // Asserting one record catches a helper that logs twice or not at all.
        LogCapture capture;
        testCase.write();
        const auto records = capture.records();
        ASSERT_EQ(records.size(), 1);
        EXPECT_EQ(records[0].category, testCase.category);
        EXPECT_EQ(records[0].type, testCase.type);
        EXPECT_EQ(records[0].message, testCase.message);
    }
}

} // namespace
