/*
 * Builds small sysfs trees under a FixtureTree root and checks three readers against them: the
 * battery reader, the thermal-state reader and the root-disk resolver. Each test writes the files
 * a reader looks for, points the reader at the fixture root in place of the real /sys, and
 * compares what comes back. The battery and thermal suites are table-driven. Each case lists the
 * supplies or zones to write and the expected result, and gtest names each instance after the
 * case's name. One thermal test also drives the reader's clock by hand, to check how long the
 * reader keeps its listing of zones.
 */
#include "FixtureTree.h"

#include "platform/RootDiskResolver.h"
#include "platform/SysfsBatteryReader.h"
#include "platform/SysfsThermalStateReader.h"

#include <QDir>

#include <gtest/gtest.h>

#include <sys/sysmacros.h>

using namespace platform;

namespace {

using Attributes = std::map<QString, QByteArray>;

// Writes each attribute as its own file under class/power_supply/<name>/. Each file ends in a
// newline, as real sysfs files do, so the reader has to cope with it.
void writeSupply(const FixtureTree& sys, const QString& name, const Attributes& attributes)
{
    for (const auto& [key, value] : attributes)
        sys.write(QStringLiteral("class/power_supply/%1/%2").arg(name, key), value + '\n');
}

// A complete system battery of the charge family, with every attribute needed for all seven
// fields. The cases below take one attribute away or spoil one, to show that any gap gives no
// result.
Attributes chargeBattery()
{
    return {{"type", "Battery"},          {"scope", "System"},     {"cycle_count", "150"},
            {"charge_full", "4500000"},   {"charge_full_design", "5000000"},
            {"charge_now", "3000000"},    {"status", "Discharging"}, {"temp", "331"}};
}

// Takes the map by value, so each case edits its own copy and chargeBattery() stays whole for the
// other cases.
Attributes without(Attributes attributes, const QString& key)
{
    attributes.erase(key);
    return attributes;
}

// Adds or overwrites one attribute in a copy; the cases use it to spoil a number or change the
// scope.
Attributes with(Attributes attributes, const QString& key, const QByteArray& value)
{
    attributes[key] = value;
    return attributes;
}

// One table row: the supplies to write, keyed by folder name, and the values expected, or nullopt
// when the reader should give up.
struct BatteryCase {
    const char* name;
    std::vector<std::pair<QString, Attributes>> supplies;
    std::optional<BatteryValues> expected;
};

class SysfsBatteryReaderTest : public testing::TestWithParam<BatteryCase> {};

TEST_P(SysfsBatteryReaderTest, ReadsAllSevenOrNothing)
{
    FixtureTree sys;
    // The class folder exists even in the noSupplies case, so that case tests an empty listing
    // rather than a missing folder.
    sys.makeFolder(QStringLiteral("class/power_supply"));
    for (const auto& [name, attributes] : GetParam().supplies)
        writeSupply(sys, name, attributes);
    const auto values = SysfsBatteryReader(sys.root()).readBatteryValues();
    // Asserted first, so a mismatch stops the test before expected or values is dereferenced
    // below.
    ASSERT_EQ(values.has_value(), GetParam().expected.has_value());
    if (!values)
        return;
    const BatteryValues& expected = *GetParam().expected;
    // Each field is compared on its own, so a failure names the field that differs.
    EXPECT_EQ(values->cycleCount, expected.cycleCount);
    EXPECT_EQ(values->designCycleCount, expected.designCycleCount);
    EXPECT_EQ(values->rawMaxCapacity, expected.rawMaxCapacity);
    EXPECT_EQ(values->designCapacity, expected.designCapacity);
    EXPECT_EQ(values->currentCapacity, expected.currentCapacity);
    EXPECT_EQ(values->isCharging, expected.isCharging);
    EXPECT_EQ(values->temperature, expected.temperature);
}

// 33.1 °C is 306.25 K; the half decikelvin goes up, away from 0 °C.
const BatteryValues kChargeValues{150, 1000, 4500000, 5000000, 3000000, false, 331 + 2732};

// In the energy case, -5.0 °C is 268.15 K, or 2681.5 decikelvin. The half goes down, away from 0
// °C, giving -50 + 2731 = 2681. designCycleCount is 1000 in both families, though no file gives
// it. The removal cases drop the temperature, the cycle count or the design capacity. Setting
// charge_now to n/a shows that a number that will not parse counts as missing.
INSTANTIATE_TEST_SUITE_P(
    Cases, SysfsBatteryReaderTest,
    testing::Values(
        BatteryCase{"chargeFamily", {{"BAT0", chargeBattery()}}, kChargeValues},
        BatteryCase{"energyFamily",
                    {{"BAT0", {{"type", "Battery"}, {"cycle_count", "7"}, {"energy_full", "40000000"},
                               {"energy_full_design", "50000000"}, {"energy_now", "20000000"},
                               {"status", "Charging"}, {"temp", "-50"}}}},
                    BatteryValues{7, 1000, 40000000, 50000000, 20000000, true, -50 + 2731}},
        BatteryCase{"noSupplies", {}, std::nullopt},
        BatteryCase{"onlyMains", {{"AC", {{"type", "Mains"}, {"online", "1"}}}}, std::nullopt},
        // A wireless mouse's battery is no system battery.
        BatteryCase{"deviceScopeSkipped",
                    {{"hidpp_battery_0", with(chargeBattery(), "scope", "Device")}, {"BAT1", chargeBattery()}},
                    kChargeValues},
        BatteryCase{"noTemperature", {{"BAT0", without(chargeBattery(), "temp")}}, std::nullopt},
        BatteryCase{"noCycleCount", {{"BAT0", without(chargeBattery(), "cycle_count")}}, std::nullopt},
        BatteryCase{"noDesignCapacity", {{"BAT0", without(chargeBattery(), "charge_full_design")}}, std::nullopt},
        BatteryCase{"unreadableNumber", {{"BAT0", with(chargeBattery(), "charge_now", "n/a")}}, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// One zone to write: its temp file and its trip points in order, in millidegrees Celsius as the
// strings stand.
struct Zone {
    QByteArray temperature;
    std::vector<std::pair<QByteArray, QByteArray>> trips; // type, temperature
};

struct ThermalCase {
    const char* name;
    std::vector<Zone> zones;
    std::optional<ThermalState> expected;
};

class SysfsThermalStateReaderTest : public testing::TestWithParam<ThermalCase> {};

// Trip files are numbered from 0 in the order given, so trip_point_0 is the first pair. The
// listing test below relies on this to find the passive trip in trip_point_0_temp.
void writeZone(FixtureTree& sys, int index, const Zone& zone)
{
    const QString folder = QStringLiteral("class/thermal/thermal_zone%1/").arg(index);
    sys.write(folder + QStringLiteral("temp"), zone.temperature + '\n');
    int trip = 0;
    for (const auto& [type, temperature] : zone.trips) {
        sys.write(folder + QStringLiteral("trip_point_%1_type").arg(trip), type + '\n');
        sys.write(folder + QStringLiteral("trip_point_%1_temp").arg(trip++), temperature + '\n');
    }
}

TEST_P(SysfsThermalStateReaderTest, GradesZonesAgainstTheirTrips)
{
    FixtureTree sys;
    sys.makeFolder(QStringLiteral("class/thermal"));
    int index = 0;
    for (const Zone& zone : GetParam().zones)
        writeZone(sys, index++, zone);
    // A cooling device sits beside the zones in class/thermal. Every case expects the same grade
    // with it there, so an entry that is not a zone must not count as one.
    sys.makeFolder(QStringLiteral("class/thermal/cooling_device0"));
    EXPECT_EQ(SysfsThermalStateReader(sys.root()).readThermalState(), GetParam().expected);
}

// Passive, hot and critical trips at 90, 100 and 105 °C.
const std::vector<std::pair<QByteArray, QByteArray>> kLaptopTrips{
    {"passive", "90000"}, {"hot", "100000"}, {"critical", "105000"}};

// 50 °C is nominal, and 80 °C is fair because it is within ten degrees of passive at 90. Reaching
// passive is serious, and reaching hot is critical. With only a critical trip at 98 °C, 99 °C is
// critical, and a zone with no trips stays nominal even at 120 °C. An unreadable temperature drops
// its zone, and among several zones the worst grade is the answer.
INSTANTIATE_TEST_SUITE_P(
    Cases, SysfsThermalStateReaderTest,
    testing::Values(ThermalCase{"noZones", {}, std::nullopt},
                    ThermalCase{"noReadableZone", {{"n/a", kLaptopTrips}}, std::nullopt},
                    ThermalCase{"unreadableZoneIgnored", {{"n/a", kLaptopTrips}, {"80000", kLaptopTrips}},
                                ThermalState::fair},
                    ThermalCase{"cool", {{"50000", kLaptopTrips}}, ThermalState::nominal},
                    ThermalCase{"withinTenDegreesOfPassive", {{"80000", kLaptopTrips}}, ThermalState::fair},
                    ThermalCase{"atPassive", {{"90000", kLaptopTrips}}, ThermalState::serious},
                    ThermalCase{"atHot", {{"100000", kLaptopTrips}}, ThermalState::critical},
                    ThermalCase{"criticalOnly", {{"99000", {{"critical", "98000"}}}}, ThermalState::critical},
                    ThermalCase{"noTrips", {{"120000", {}}}, ThermalState::nominal},
                    ThermalCase{"hottestZoneWins", {{"50000", kLaptopTrips}, {"91000", kLaptopTrips}},
                                ThermalState::serious}),
    [](const auto& info) { return std::string(info.param.name); });

// The zones and their trip files are listed once a minute, not at each
// reading; the temperatures and trips themselves are read each time, and a
// zone that goes is forgotten at the reading that misses it.
TEST(SysfsThermalStateReaderListing, KeepsItsListingAMinuteButNotAGoneZone)
{
    FixtureTree sys;
    sys.makeFolder(QStringLiteral("class/thermal"));
    writeZone(sys, 0, {"80000", kLaptopTrips});
    // The reader takes its time from the lambda below, so the test moves now by hand and nothing
    // really waits.
    SysfsThermalStateReader::Clock::time_point now{};
    const SysfsThermalStateReader reader(sys.root(), [&now] { return now; });
    EXPECT_EQ(reader.readThermalState(), ThermalState::fair);

    // Zone 1 at 91 °C is past passive and would grade serious once the reader sees it.
    writeZone(sys, 1, {"91000", kLaptopTrips});
    now += std::chrono::seconds(30);
    EXPECT_EQ(reader.readThermalState(), ThermalState::fair) << "a zone that came within the minute";
    // Now 90 s have passed since the first listing, past its lifetime, so this reading lists again
    // and finds zone 1.
    now += SysfsThermalStateReader::kListingLifetime;
    EXPECT_EQ(reader.readThermalState(), ThermalState::serious) << "once the listing is a minute old";

    // No new listing is due here, so the drop back to fair comes only from the files read at this
    // reading.
    ASSERT_TRUE(QDir(sys.root() + QStringLiteral("/class/thermal/thermal_zone1")).removeRecursively());
    EXPECT_EQ(reader.readThermalState(), ThermalState::fair) << "the hot zone gone";

    // Lowers zone 0's passive trip to its own 80 °C. Trips are reread at each reading, so the
    // grade rises to serious at once.
    sys.write(QStringLiteral("class/thermal/thermal_zone0/trip_point_0_temp"), "80000\n");
    EXPECT_EQ(reader.readThermalState(), ThermalState::serious) << "a trip moved under the temperature";
}

// The partition's folder sits inside its disk's folder, and dev/block/8:2 links to the partition.
// The resolver is expected to climb from the partition to sda and report the disk's own number,
// 8:0.
TEST(RootDiskResolverTest, PartitionLeadsToItsDisk)
{
    FixtureTree sys;
    sys.write(QStringLiteral("devices/pci0/block/sda/dev"), "8:0\n");
    sys.write(QStringLiteral("devices/pci0/block/sda/sda2/dev"), "8:2\n");
    sys.write(QStringLiteral("devices/pci0/block/sda/sda2/partition"), "2\n");
    sys.link(sys.path(QStringLiteral("devices/pci0/block/sda/sda2")), QStringLiteral("dev/block/8:2"));

    const auto disks = RootDiskResolver(sys.root()).disksOf(makedev(8, 2));
    ASSERT_EQ(disks.size(), 1u);
    EXPECT_EQ(disks[0].name, QStringLiteral("sda"));
    EXPECT_EQ(disks[0].deviceNumber, makedev(8, 0));
}

// dm-0 has no partition file. Its slaves folder links to the partition it is built on, and from
// there the resolver climbs to nvme0n1 as in the test above.
TEST(RootDiskResolverTest, MappedDeviceLeadsToTheDisksBeneath)
{
    FixtureTree sys;
    sys.write(QStringLiteral("devices/pci0/block/nvme0n1/dev"), "259:0\n");
    sys.write(QStringLiteral("devices/pci0/block/nvme0n1/nvme0n1p3/dev"), "259:3\n");
    sys.write(QStringLiteral("devices/pci0/block/nvme0n1/nvme0n1p3/partition"), "3\n");
    sys.write(QStringLiteral("devices/virtual/block/dm-0/dev"), "254:0\n");
    sys.link(sys.path(QStringLiteral("devices/pci0/block/nvme0n1/nvme0n1p3")),
             QStringLiteral("devices/virtual/block/dm-0/slaves/nvme0n1p3"));
    sys.link(sys.path(QStringLiteral("devices/virtual/block/dm-0")), QStringLiteral("dev/block/254:0"));

    const auto disks = RootDiskResolver(sys.root()).disksOf(makedev(254, 0));
    ASSERT_EQ(disks.size(), 1u);
    EXPECT_EQ(disks[0].name, QStringLiteral("nvme0n1"));
}

// dev/block exists but holds no entry for 0:42, so the result is an empty list.
TEST(RootDiskResolverTest, NoBlockDeviceGivesNoDisk)
{
    FixtureTree sys;
    sys.makeFolder(QStringLiteral("dev/block"));
    EXPECT_TRUE(RootDiskResolver(sys.root()).disksOf(makedev(0, 42)).empty());
}

} // namespace
