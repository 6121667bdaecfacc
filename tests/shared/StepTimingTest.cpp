/*
 * Checks duration formatting, timing of coroutine steps with SignpostLogger, step-time
 * accumulation in SignpostLoggerGroup, and per-label percentage tracking in ScanProgressLogger.
 * Each test captures log output with LogCapture. Timings reach the test through a callback that
 * appends to a Report list. Assertions then compare the exact message text and the number of
 * reports.
 */
#include "shared/logging/DurationFormatting.h"
#include "shared/logging/LogCapture.h"
#include "shared/logging/ScanProgressLogger.h"
#include "shared/logging/SignpostLogger.h"
#include "shared/logging/SignpostLoggerGroup.h"

#include "support/QtTestLoop.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// One callback call: the reported name and its seconds.
struct Report {
    QString name;
    double seconds;
};

SignpostLogger makeTimer(QList<Report>* reports)
{
    // The lambda keeps the raw pointer, so the list must outlive the timer; the AppLogger tag is
    // the bracketed prefix of every written line.
    return SignpostLogger(UnifiedLogger(QStringLiteral("test"), QStringLiteral("ScanEngine")),
                          [reports](const QString& name, double seconds) { reports->append({name, seconds}); },
                          AppLogger(QStringLiteral("🔍 Dashboard/ScanEngine")));
}

TEST(FormatDuration, TruncatesAndSplitsMinutes)
{
    // Values are truncated, not rounded: 59.99 gives "59s", and 3725.5 = 62·60 + 5.5 gives "62m
    // 5s", with minutes never split into hours.
    const QList<std::pair<double, QString>> cases = {
        {0, QStringLiteral("0s")},        {0.4, QStringLiteral("0s")},       {59.9, QStringLiteral("59s")},
        {59.99, QStringLiteral("59s")},   {60, QStringLiteral("1m 0s")},     {61.2, QStringLiteral("1m 1s")},
        {3725.5, QStringLiteral("62m 5s")},
    };
    for (const auto& [seconds, expected] : cases)
        EXPECT_EQ(formatDuration(seconds), expected) << seconds;
}

TEST(SignpostLogger, SuccessfulStepWritesOneLineAndReportsItsTime)
{
    LogCapture capture;
    QList<Report> reports;
    const SignpostLogger timer = makeTimer(&reports);

    // runTask drives the coroutine to completion and returns its value; the step takes well under
    // a second, so its time prints as "0s".
    const int result = testsupport::runTask(timer.measure<int>(
        QStringLiteral("Scan_Cleanup"), []() -> QCoro::Task<int> { co_return 7; }));

    EXPECT_EQ(result, 7);
    EXPECT_EQ(capture.messages(),
              QStringList{QStringLiteral("ℹ️ [🔍 Dashboard/ScanEngine] 🕒 Step Scan_Cleanup finished in 0s")});
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports[0].name, QStringLiteral("Scan_Cleanup"));
    // Only a lower bound is checked because the real duration varies.
    EXPECT_GE(reports[0].seconds, 0.0);
}

TEST(SignpostLogger, FailedOrCancelledStepLeavesNoTrace)
{
    struct Cancelled : std::runtime_error {
        Cancelled() : std::runtime_error("cancelled") {}
    };
    LogCapture capture;
    QList<Report> reports;
    const SignpostLogger timer = makeTimer(&reports);

    bool ran = false;
    // The third argument runs before the step and throws, so the step body never runs and its
    // exception reaches the caller unchanged.
    EXPECT_THROW(testsupport::runTask(timer.measure<void>(
                     QStringLiteral("Scan_Security"),
                     [&ran]() -> QCoro::Task<void> {
                         ran = true;
                         co_return;
                     },
                     [] { throw Cancelled(); })),
                 Cancelled);
    EXPECT_FALSE(ran);

    EXPECT_THROW(testsupport::runTask(timer.measure<int>(QStringLiteral("Scan_Performance"),
                                                         []() -> QCoro::Task<int> {
                                                             throw std::logic_error("step broke");
                                                             // The co_return only makes the lambda a coroutine
                                                             // returning Task<int>; the throw above it always
                                                             // fires first.
                                                             co_return 0;
                                                         })),
                 std::logic_error);

    // Neither a cancelled nor a failed step writes a record or calls the callback.
    EXPECT_TRUE(capture.records().isEmpty());
    EXPECT_TRUE(reports.isEmpty());
}

TEST(SignpostLogger, SummaryIsABoxWithTotalFirstAndReportsTheTotal)
{
    LogCapture capture;
    QList<Report> reports;
    // 61.2 formats as "1m 1s" and 59.99 truncates to "59s"; one report named with "_total" carries
    // the total, not the accumulated time.
    makeTimer(&reports).logSummary(QStringLiteral("DashboardScan"), 61.2, 59.99);

    ASSERT_EQ(capture.records().size(), 1);
    EXPECT_EQ(capture.records()[0].message,
              QStringLiteral("📦 [🔍 Dashboard/ScanEngine]\n┌── 🕒 DashboardScan — Total Summary\n"
                             "│ Total Duration        : 1m 1s\n│ Accumulated Step Time : 59s\n└")
                  + QString(41, QChar(0x2500)));
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports[0].name, QStringLiteral("DashboardScan_total"));
    EXPECT_DOUBLE_EQ(reports[0].seconds, 61.2);
}

TEST(SignpostLoggerGroup, AccumulatesStepTimes)
{
    QList<Report> reports;
    SignpostLoggerGroup group(QStringLiteral("DashboardFixProcess"), makeTimer(&reports));
    group.addStepTime(1.5);
    group.addStepTime(2.25);
    // 1.5 + 2.25 are both exact in binary, so the sum is exactly 3.75.
    EXPECT_DOUBLE_EQ(group.accumulated(), 3.75);
    EXPECT_GE(group.elapsed(), 0.0);
}

TEST(ScanProgressLogger, RecordsWholePercentagesPerLabelAndWritesNothing)
{
    LogCapture capture;
    ScanProgressLogger progress(AppLogger(QStringLiteral("📊 Dashboard/sharedViewModel")), 1);

    // Fractions become whole percentages: 0.125 gives 12.5, which rounds to 13, and 0.124 gives
    // 12, so the stored step may go down as well as up.
    const QList<std::pair<double, int>> scanSteps = {{0.125, 13}, {0.124, 12}, {0.131, 13}, {0.136, 14}};
    for (const auto& [fraction, expected] : scanSteps) {
        progress.log(QStringLiteral("Scan"), fraction);
        EXPECT_EQ(progress.lastLoggedStep(QStringLiteral("Scan")), expected) << fraction;
    }
    // A label that was never logged reads as nullopt, and labels are kept apart, so "Fix" reaching
    // 100 leaves "Scan" at 14.
    EXPECT_EQ(progress.lastLoggedStep(QStringLiteral("Fix")), std::nullopt);
    progress.log(QStringLiteral("Fix"), 1.0);
    EXPECT_EQ(progress.lastLoggedStep(QStringLiteral("Fix")), 100);
    EXPECT_EQ(progress.lastLoggedStep(QStringLiteral("Scan")), 14);
    // Despite its name, log only records steps and writes no log line.
    EXPECT_TRUE(capture.records().isEmpty());
}

} // namespace
