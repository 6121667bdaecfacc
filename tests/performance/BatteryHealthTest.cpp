/*
 * Checks that BatteryHealthService, reading a fake sysfs tree through SysfsBatteryReader, produces
 * a BatteryHealthReport with the expected whole-degree temperature. Each case builds a fresh
 * temporary class/power_supply/BAT0 folder and writes every attribute file with a trailing
 * newline, as the kernel does. Only the temp value changes from case to case.
 */
#include "performance/BatteryHealthService.h"
#include "platform/SysfsBatteryReader.h"
#include "shared/model/BatteryHealthReport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// The kernel's temperature in tenths of °C reaches the report as the same
// whole degrees, truncated toward 0 °C like every other reading.
TEST(BatteryHealthTest, TheReportShowsTheKernelsWholeDegrees)
{
    struct Case {
        QByteArray sysfs;
        std::int64_t celsius;
    };
    // Dividing the tenths by ten and truncating gives the expected values: "309" is 30.9, so 30;
    // "-5" is -0.5, so 0 and not -1; "-15" is -1.5, so -1.
    const Case cases[] = {{"300", 30}, {"305", 30}, {"309", 30}, {"331", 33}, {"0", 0},
                          {"-5", 0},   {"-10", -1}, {"-15", -1}, {"450", 45}};
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.sysfs.toStdString());
        QTemporaryDir sys;
        const QString folder = sys.filePath(QStringLiteral("class/power_supply/BAT0"));
        QDir().mkpath(folder);
        const std::map<QString, QByteArray> attributes = {
            {"type", "Battery"},         {"cycle_count", "100"}, {"charge_full", "4000000"},
            {"charge_full_design", "5000000"}, {"charge_now", "2000000"}, {"status", "Full"},
            {"temp", testCase.sysfs}};
        for (const auto& [name, value] : attributes) {
            QFile file(folder + u'/' + name);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(value + '\n');
        }

        // The reader is rooted at the temporary directory instead of the real sysfs tree.
        const auto readings = BatteryHealthService(std::make_shared<platform::SysfsBatteryReader>(sys.path())).getBatteryInfo();
        ASSERT_TRUE(readings);
        EXPECT_EQ(BatteryHealthReport::fromReadings(*readings).temperatureCelsius, testCase.celsius);
    }
}

} // namespace
