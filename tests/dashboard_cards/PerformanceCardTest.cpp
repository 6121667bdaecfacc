// The performance card's model and rows as tables: component statuses, the
// front's first-match rule, row icons, titles and texts, the memory row's
// three stages and the battery's readings.
#include "screens/dashboard/cards/BatteryHealthEvaluation.h"
#include "screens/dashboard/cards/PerformanceCardRows.h"

#include "platform/SmartStatusWords.h"

#include <gtest/gtest.h>

using namespace dashboardcards;
using Status = DashboardComponentStatus;

namespace {

// Every status and descriptor in this file is computed against this one fixed instant, so purge
// ages built with addingSeconds are exact in seconds and never depend on the wall clock.
const Date kNow(800'000'000);

// Only the source and the newness are set; every other field of the entry keeps its default, which
// is all the startup rules below look at.
StartupEntry startupEntry(StartupSource source, bool isNew)
{
    StartupEntry entry;
    entry.source = source;
    entry.isNew = isNew;
    return entry;
}

// A machine that reads well: verified disk, good battery, a purge a minute
// ago, no heavy processes, no new startup items.
PerformanceScanData healthyData()
{
    PerformanceScanData data;
    data.diskHealth.SMARTStatus = "Verified";
    // Read by position as in the battery table below: capacity 95 (Good, above 90), 100 cycles
    // (Good, below 500) and 30 °C (Good, below 40), so the battery is Good.
    data.batteryHealth = BatteryHealthReport{"95.0%", 95, 95, 100, 30};
    // 8 GiB total and 800 MiB reclaimable; the reclaimable amount is what the front shows as "800
    // MB" once the memory rule is the one that applies.
    data.ramLoad.total = 8ull << 30;
    data.ramLoad.reclaimable = 800ull << 20;
    // A minute ago is well inside the one-hour limit that the status test pins at 3600 s, so RAM
    // is Good.
    data.ramLoad.lastPurgeDate = kNow.addingSeconds(-60);
    // One login item that is not new keeps the startup component Good; the list is not empty, so
    // the rules are tested against a real entry.
    data.startupItems = {startupEntry(StartupSource::loginItem, false)};
    return data;
}

// Statuses are derived from the data at kNow and then handed with the data to the descriptor, so a
// case changes only the data and the card state; the state defaults to a finished scan.
PerformanceCardFrontDescriptor descriptorOf(const PerformanceScanData& data, CardState state = CardState::scanCompleted)
{
    return PerformanceCardFrontDescriptor::make(data, PerformanceComponentStatuses::of(data, kNow), state);
}

} // namespace

// The text is matched without regard to case ("VERIFIED", "FaTaL"), and any word outside the known
// sets, including "PASSED", the empty string and the placeholder text, reads NotAvailable rather
// than Good or Critical.
TEST(PerformanceCardModel, DiskStatusFromTheSmartText)
{
    struct Case {
        const char* text;
        Status::Value expected;
    } cases[] = {
        {"Verified", Status::Good},         {"VERIFIED", Status::Good},         {"warning", Status::Warning},
        {"Failing", Status::Critical},      {"FaTaL", Status::Critical},        {"Unknown", Status::NotAvailable},
        {"Not Supported", Status::NotAvailable}, {"not applicable", Status::NotAvailable},
        {"Unrecognized", Status::NotAvailable},  {"", Status::NotAvailable},
        {"SMARTStatus__empty", Status::NotAvailable}, {"PASSED", Status::NotAvailable},
    };
    // Each failure prints the input in quotes, so an empty string is still visible in the report.
    for (const Case& c : cases)
        EXPECT_EQ(diskStatus(c.text), c.expected) << '"' << c.text << '"';
    // The Linux readers report in the words the card compares.
    EXPECT_EQ(diskStatus(platform::SmartStatusWords::verified().toStdString()), Status::Good);
    EXPECT_EQ(diskStatus(platform::SmartStatusWords::failing().toStdString()), Status::Critical);
    EXPECT_EQ(diskStatus(platform::SmartStatusWords::notSupported().toStdString()), Status::NotAvailable);
}

TEST(PerformanceCardModel, ComponentStatuses)
{
    PerformanceScanData data = healthyData();
    // Healthy data gives Good on all five components; the braced comparison compares the whole set
    // at once.
    EXPECT_EQ(PerformanceComponentStatuses::of(data, kNow),
              (PerformanceComponentStatuses{Status::Good, Status::Good, Status::Good, Status::Good, Status::Good}));

    struct MemoryCase {
        std::optional<double> secondsAgo;
        Status::Value expected;
    } memory[] = {{3600, Status::Good}, {3601, Status::Warning}, {std::nullopt, Status::NotAvailable}};
    for (const MemoryCase& c : memory) {
        // Each pass either dates the purge relative to kNow or clears it, overwriting the previous
        // pass, so the cases do not build on each other.
        data.ramLoad.lastPurgeDate = c.secondsAgo ? std::optional(kNow.addingSeconds(-*c.secondsAgo)) : std::nullopt;
        EXPECT_EQ(PerformanceComponentStatuses::of(data, kNow).ram, c.expected);
    }

    // Starts again from healthy data because the loop left the purge date cleared, which would
    // otherwise leak a NotAvailable RAM into the checks below.
    data = healthyData();
    // Three heavy processes are enough to make CPU a Warning; the front test shows two suffice
    // too.
    data.CPUReport.heavyProcessCount = 3;
    EXPECT_EQ(PerformanceComponentStatuses::of(data, kNow).cpu, Status::Warning);
    data.startupItems = {};
    EXPECT_EQ(PerformanceComponentStatuses::of(data, kNow).startup, Status::Good) << "an empty list is good";
    data.startupItems = {startupEntry(StartupSource::userLaunchAgent, true)};
    // A new entry from a launch agent counts just as a new login item does; newness, not source,
    // decides the Warning.
    EXPECT_EQ(PerformanceComponentStatuses::of(data, kNow).startup, Status::Warning) << "new of any source";
    data.batteryHealth.reset();
    // Without a battery report the component is NotAvailable, not Critical.
    EXPECT_EQ(PerformanceComponentStatuses::of(data, kNow).battery, Status::NotAvailable);
}

TEST(PerformanceCardModel, FrontDescriptorTakesTheFirstRuleThatApplies)
{
    // Each call copies fresh healthy data and applies one change, so every case in the table
    // starts from the same machine.
    const auto with = [](auto change) {
        PerformanceScanData data = healthyData();
        change(data);
        return data;
    };
    // 512 MiB freed is shown on the front as "512 MB".
    const auto freed = [](PerformanceScanData& d) { d.ramLoad.freed = 512ull << 20; };
    const auto diskWarning = [](PerformanceScanData& d) { d.diskHealth.SMARTStatus = "Warning"; };
    const auto diskFailing = [](PerformanceScanData& d) { d.diskHealth.SMARTStatus = "Failing"; };
    // 85 lies in the Warning band of 80 to 90; the 70 below lies in the Critical band under 80.
    const auto batteryWarning = [](PerformanceScanData& d) { d.batteryHealth->capacityPercent = 85; };
    const auto batteryCritical = [](PerformanceScanData& d) { d.batteryHealth->capacityPercent = 70; };
    const auto heavyCPU = [](PerformanceScanData& d) { d.CPUReport.heavyProcessCount = 2; };
    const auto newStartup = [](PerformanceScanData& d) {
        d.startupItems.push_back(startupEntry(StartupSource::loginItem, true));
    };
    // kNow is copied into the lambda; 7200 s is twice the one-hour limit, so RAM becomes a
    // Warning.
    const auto stalePurge = [kNow = kNow](PerformanceScanData& d) { d.ramLoad.lastPurgeDate = kNow.addingSeconds(-7200); };
    // Read in order, the cases trace the rule chain: a completed fix with memory freed shows the
    // freed amount, then disk warning or failure, then a battery warning, then CPU and startup
    // counts, then reclaimable memory, then all Good. Freed memory without a completed fix, or a
    // completed fix that freed 0, falls through to the CPU rule. A battery that is only Critical,
    // with nothing else wrong, ends at "Not available", and so does the empty data of a failed
    // scan.
    struct Case {
        const char* what;
        PerformanceScanData data;
        CardState state;
        QString title;
        QString icon;
        std::optional<QString> value;
        QString description;
    } cases[] = {
        {"fixed with memory freed", with(freed), CardState::fixCompleted, "Your Computer Is Running Smoothly",
         "performance_healthy", "512 MB", "RAM is Optimized"},
        {"freed but not fixed", with([&](auto& d) { freed(d); heavyCPU(d); }), CardState::scanCompleted,
         "Optimization available", "performance_warning", "2", "Items can be Optimized"},
        {"fixed, freed 0", with([&](auto& d) { d.ramLoad.freed = 0; heavyCPU(d); }), CardState::fixCompleted,
         "Optimization available", "performance_warning", "2", "Items can be Optimized"},
        {"disk warning wins", with([&](auto& d) { diskWarning(d); batteryWarning(d); heavyCPU(d); stalePurge(d); }),
         CardState::scanCompleted, "Optimization available", "performance_warning", std::nullopt, "Status Unavailable"},
        {"disk critical", with([&](auto& d) { diskFailing(d); batteryWarning(d); }), CardState::scanCompleted,
         "Critical", "performance_critical", std::nullopt, "Disk Health is Fatal"},
        {"battery warning over cpu", with([&](auto& d) { batteryWarning(d); heavyCPU(d); }), CardState::scanCompleted,
         "Optimization available", "performance_warning", std::nullopt, "Battery Health is Critical"},
        {"cpu", with(heavyCPU), CardState::scanCompleted, "Optimization available", "performance_warning", "2",
         "Items can be Optimized"},
        {"startup counts new entries and heavy processes", with(newStartup), CardState::scanCompleted,
         "Optimization available", "performance_warning", "1", "Items can be Optimized"},
        {"memory", with(stalePurge), CardState::scanCompleted, "Optimization available", "performance_warning",
         "800 MB", "Can be freed right now"},
        {"all good", healthyData(), CardState::scanCompleted, "Your Computer Is Running Smoothly", "performance_healthy",
         std::nullopt, "Your computer is performing well"},
        {"critical battery, else good", with(batteryCritical), CardState::scanCompleted, "Not available",
         "performance_unknown", std::nullopt, "No performance data available"},
        {"the area's empty data", PerformanceScanData::empty(), CardState::scanFailed, "Not available",
         "performance_unknown", std::nullopt, "No performance data available"},
    };
    // SCOPED_TRACE tags every failing expectation with the case's description, since one loop
    // checks all twelve.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PerformanceCardFrontDescriptor descriptor = descriptorOf(c.data, c.state);
        EXPECT_EQ(descriptor.title, c.title);
        EXPECT_EQ(descriptor.iconName, c.icon);
        EXPECT_EQ(descriptor.value, c.value);
        EXPECT_EQ(descriptor.description, c.description);
    }
}

// On Linux a disk often has no readable SMART status ("Unknown" when no
// source answers) and a desktop has no battery: such components are not
// available, and must not turn a machine that is otherwise fine into "Not
// available". These combinations read "Running Smoothly" now; they read
// "Not available" under the rule that demanded five good components.
TEST(PerformanceCardModel, ComponentsThatCannotBeReadDoNotHideTheVerdict)
{
    // Each flag removes one reading the platform may be unable to give: a SMART text, a battery or
    // a purge date.
    const auto noReading = [](const char* smart, bool battery, bool purged) {
        PerformanceScanData data = healthyData();
        data.diskHealth.SMARTStatus = smart;
        if (!battery)
            data.batteryHealth.reset();
        if (!purged)
            data.ramLoad.lastPurgeDate.reset();
        return data;
    };
    struct Case {
        const char* what;
        PerformanceScanData data;
    } cases[] = {
        {"disk unknown", noReading("Unknown", true, true)},
        {"disk empty", noReading("", true, true)},
        {"disk not supported", noReading("Not Supported", true, true)},
        {"no battery", noReading("Verified", false, true)},
        {"never purged", noReading("Verified", true, false)},
        {"desktop: disk unknown, no battery, never purged", noReading("Unknown", false, false)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto statuses = PerformanceComponentStatuses::of(c.data, kNow);
        // Unknown, empty and unsupported SMART texts must never be read as a failing disk.
        EXPECT_NE(statuses.disk, Status::Critical) << "an unread disk is not a failing one";
        const auto descriptor = descriptorOf(c.data);
        EXPECT_EQ(descriptor.title, "Your Computer Is Running Smoothly");
        EXPECT_EQ(descriptor.description, "Your computer is performing well");
    }
    // A real verdict still shows through an unread disk.
    PerformanceScanData busy = noReading("Unknown", false, false);
    busy.CPUReport.heavyProcessCount = 4;
    EXPECT_EQ(descriptorOf(busy).value, "4");
    EXPECT_EQ(descriptorOf(busy).description, "Items can be Optimized");
}

TEST(PerformanceCardModel, CardModelNeedsPerformanceData)
{
    // The step reports failure, yet the model has data: only the payload's type matters.
    const auto model = PerformanceCardModel::make(StepResult{DashboardMainStep::performance, StepState::failed,
                                                             healthyData()},
                                                  CardState::scanCompleted, kNow);
    EXPECT_TRUE(model.hasData) << "the step state is not consulted";
    // A cleanup payload under the performance step leaves the model without data, so it falls back
    // to the notAvailable descriptor, gives no front and produces no rows.
    const auto other = PerformanceCardModel::make(StepResult{DashboardMainStep::performance, StepState::completed,
                                                             CleanupScanData{}},
                                                  CardState::scanCompleted, kNow);
    EXPECT_FALSE(other.hasData);
    EXPECT_EQ(other.descriptor, PerformanceCardFrontDescriptor::notAvailable());
    EXPECT_FALSE(performancecard::front(other));
    // Even with an empty memory state and no purge callback, a model without data yields no rows.
    EXPECT_TRUE(performancecard::rows(other, ActionStatus::scanCompleted, {}, kNow, {}).empty());
}

TEST(PerformanceCardRows, IconsTitlesAndTexts)
{
    // The icon depends on the row and the status, except that a RAM row that is NotAvailable still
    // uses the healthy icon.
    const PerformanceRowProvider provider;
    struct IconCase {
        PerformanceSubStepId id;
        Status::Value status;
        const char* icon;
        const char* title;
    } icons[] = {
        {PerformanceSubStepId::startupItems, Status::Good, "startup_items_healthy", "Startup Items"},
        {PerformanceSubStepId::ram, Status::NotAvailable, "ram_healthy", "RAM"},
        {PerformanceSubStepId::cpu, Status::Warning, "cpu_warning", "Heavy CPU App"},
        {PerformanceSubStepId::diskHealth, Status::Critical, "disk_critical", "Disk Health"},
        {PerformanceSubStepId::battery, Status::Good, "battery_healthy", "Battery Health"},
    };
    for (const IconCase& c : icons) {
        EXPECT_EQ(provider.iconName(rawId(c.id), c.status), c.icon);
        EXPECT_EQ(provider.title(rawId(c.id)), c.title);
    }

    // Two startup entries, one of them new, plus three heavy processes; the counts in the first
    // two texts come from this data, not from the status passed in.
    PerformanceRowUIContext context;
    context.data = healthyData();
    context.data.startupItems.push_back(startupEntry(StartupSource::userLaunchAgent, true));
    context.data.CPUReport.heavyProcessCount = 3;
    struct TextCase {
        PerformanceSubStepId id;
        Status::Value status;
        StyledText expected;
    } texts[] = {
        {PerformanceSubStepId::startupItems, Status::Good, {"1 Found", DSColor::Text::Text80}},
        {PerformanceSubStepId::cpu, Status::Good, {"3 Found", DSColor::Text::Text80}},
        {PerformanceSubStepId::diskHealth, Status::Critical, {"Critical", DSColor::Text::Warning}},
        {PerformanceSubStepId::diskHealth, Status::Warning, {"Warning", DSColor::Text::Warning}},
        {PerformanceSubStepId::diskHealth, Status::Good, {"Good", DSColor::Text::Positive}},
        {PerformanceSubStepId::diskHealth, Status::NotAvailable, {"Not Available", DSColor::Text::Text80}},
        {PerformanceSubStepId::battery, Status::Critical, {"Critical", DSColor::Text::Critical}},
        {PerformanceSubStepId::battery, Status::NotAvailable, {"Not Available", DSColor::Text::Text80}},
    };
    for (const TextCase& c : texts) {
        // Disk and battery are both set to the case's status, so one table drives both rows. A
        // Critical disk is drawn in the Warning colour, while a Critical battery uses the Critical
        // colour.
        context.statuses.disk = c.status;
        context.statuses.battery = c.status;
        EXPECT_EQ(provider.subtitle(c.id, context), c.expected) << rawValue(c.id);
    }
    // When the only new entry is a launch agent and there are no heavy processes, both rows read
    // Good in the positive colour instead of a count.
    context.data.startupItems = {startupEntry(StartupSource::userLaunchAgent, true)};
    context.data.CPUReport.heavyProcessCount = 0;
    EXPECT_EQ(provider.subtitle(PerformanceSubStepId::startupItems, context), (StyledText{"Good", DSColor::Text::Positive}))
        << "login items only";
    EXPECT_EQ(provider.subtitle(PerformanceSubStepId::cpu, context), (StyledText{"Good", DSColor::Text::Positive}));
}

TEST(PerformanceCardRows, FiveRowsAndTheirLinks)
{
    PerformanceScanData data = healthyData();
    data.CPUReport.heavyProcessCount = 2;
    // Two heavy processes, so the CPU row has something to review once a fix has run.
    const auto model = PerformanceCardModel::make(StepResult{DashboardMainStep::performance, StepState::completed, data},
                                                  CardState::scanCompleted, kNow);
    const MemoryRowState beforePurge;
    const auto scanned = performancecard::rows(model, ActionStatus::scanCompleted, beforePurge, kNow, [] {});
    // Asserted rather than expected, because the checks below index the rows directly.
    ASSERT_EQ(scanned.size(), 5u);
    QStringList ids;
    for (const auto& row : scanned)
        ids << row.id;
    // This order fixes the indices the rest of the suite relies on: 0 CPU, 1 startup, 2 RAM, 3
    // disk, 4 battery.
    EXPECT_EQ(ids, (QStringList{"cpu", "startupItems", "ram", "diskHealth", "battery"}));
    EXPECT_FALSE(scanned[0].actionTitle) << "Review only after a fix";
    EXPECT_FALSE(scanned[4].actionTitle);

    // "Review" and "Details" follow the flow status, whatever the card's state.
    const auto fixed = performancecard::rows(model, ActionStatus::fixCompleted, beforePurge, kNow, [] {});
    EXPECT_EQ(fixed[0].actionTitle, (StyledText{"Review", DSColor::Text::Link}));
    EXPECT_EQ(fixed[1].actionTitle, (StyledText{"Review", DSColor::Text::Link}));
    EXPECT_EQ(fixed[4].actionTitle, (StyledText{"Details", DSColor::Text::Link}));

    // A machine without a battery has no readings to turn the row over to:
    // no "Details" that would do nothing.
    PerformanceScanData desktop = healthyData();
    desktop.batteryHealth.reset();
    const auto desktopModel = PerformanceCardModel::make(
        StepResult{DashboardMainStep::performance, StepState::completed, desktop}, CardState::fixCompleted, kNow);
    // Built for a completed fix, so only the missing battery explains the missing action and back
    // content on row 4.
    const auto desktopRows = performancecard::rows(desktopModel, ActionStatus::fixCompleted, beforePurge, kNow, [] {});
    ASSERT_EQ(desktopRows.size(), 5u);
    EXPECT_FALSE(desktopRows[4].actionTitle);
    EXPECT_FALSE(desktopRows[4].flipBackContent);

    PerformanceScanData quiet = healthyData();
    // With no startup entries and the default CPU report, there is nothing to review, so neither
    // row offers "Review" even after a fix.
    quiet.startupItems.clear();
    const auto quietModel = PerformanceCardModel::make(
        StepResult{DashboardMainStep::performance, StepState::completed, quiet}, CardState::fixCompleted, kNow);
    const auto quietRows = performancecard::rows(quietModel, ActionStatus::fixCompleted, beforePurge, kNow, [] {});
    EXPECT_FALSE(quietRows[0].actionTitle);
    EXPECT_FALSE(quietRows[1].actionTitle);

    // Only the CPU and startup rows lead to another screen; the disk row maps to no destination.
    EXPECT_EQ(performancecard::destination("cpu"), ResultCardDestination::PerformanceCPUOptimizer);
    EXPECT_EQ(performancecard::destination("startupItems"), ResultCardDestination::PerformanceStartupManager);
    EXPECT_EQ(performancecard::destination("diskHealth"), std::nullopt);
}

TEST(PerformanceCardRows, MemoryRowPassesThroughThreeStages)
{
    // The three stages differ only in the memory state: before a purge the row is a Warning that
    // offers "Optimize"; during one it is NotAvailable with progress text and no action; after one
    // it is Good and reports the 300 MiB reclaimed as "300 MB".
    struct Case {
        const char* what;
        MemoryRowState memory;
        Status::Value status;
        std::optional<StyledText> text;
        std::optional<StyledText> action;
    } cases[] = {
        {"before a purge", {false, false, std::nullopt, std::nullopt}, Status::Warning, std::nullopt,
         StyledText{"Optimize", DSColor::Text::Link}},
        {"during a purge", {true, true, std::nullopt, std::nullopt}, Status::NotAvailable,
         StyledText{"Optimizing...", DSColor::Text::Text80}, std::nullopt},
        {"after a purge", {false, false, 300ull << 20, 300ull << 20}, Status::Good,
         StyledText{"Reclaimed 300 MB", DSColor::Text::Text80}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(performancecard::memoryRowStatus(c.memory), c.status);
        EXPECT_EQ(performancecard::memoryRowText(c.memory), c.text);
        EXPECT_EQ(performancecard::memoryRowAction(c.memory), c.action);
    }

    // Only the row that offers the purge runs it when tapped.
    const auto model = PerformanceCardModel::make(
        StepResult{DashboardMainStep::performance, StepState::completed, healthyData()}, CardState::scanCompleted, kNow);
    // The same model is given each memory state, and the RAM row at index 2 is tapped once; only
    // the Warning stage calls the purge callback, once.
    for (const Case& c : cases) {
        int purges = 0;
        auto rows = performancecard::rows(model, ActionStatus::scanCompleted, c.memory, kNow, [&] { ++purges; });
        rows[2].onTap();
        EXPECT_EQ(purges, c.status == Status::Warning ? 1 : 0) << c.what;
    }
}

TEST(PerformanceCardRows, BatteryReadingsAndTheWorstOfThem)
{
    // In each case the worst metric sets the status, the message and the highlight colour. When
    // two metrics tie at the same level, as the worn case's capacity and cycles do at Critical,
    // capacity is kept.
    struct Case {
        const char* what;
        BatteryHealthReport battery;
        std::vector<BatteryColumn> columns;
        WorstBatteryMetric worst;
        QString message;
    } cases[] = {
        {"hot", {"", 0, 85, 300, 52},
         {{"Capacity", "85%", DSColor::Text::Warning}, {"Temperature", "52°C", DSColor::Text::Critical},
          {"Cycle", "300", DSColor::Text::Positive}},
         {BatteryMetric::temperature, Status::Critical},
         "Please stop any intensive tasks\nimmediately and allow your computer\nto cool down in a well-ventilated area."},
        {"worn: the tie keeps capacity", {"", 0, 79, 1200, 30},
         {{"Capacity", "79%", DSColor::Text::Critical}, {"Temperature", "30°C", DSColor::Text::Positive},
          {"Cycle", "1200", DSColor::Text::Critical}},
         {BatteryMetric::capacity, Status::Critical},
         "Consider having it serviced\nto restore maximum battery life."},
        {"cycles", {"", 0, 95, 700, 20},
         {{"Capacity", "95%", DSColor::Text::Positive}, {"Temperature", "20°C", DSColor::Text::Positive},
          {"Cycle", "700", DSColor::Text::Warning}},
         {BatteryMetric::cycleCount, Status::Warning},
         "This is normal, but be aware that\nits capacity will continue to\ndecrease with more use."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(performancecard::batteryColumns(c.battery), c.columns);
        const RowDetails details = performancecard::batteryDetails(c.battery);
        EXPECT_EQ(details.status, c.worst.status);
        EXPECT_EQ(details.message, c.message);
        EXPECT_EQ(details.highlightRole, batteryhealth::color(c.worst.status));
        // The title builder writes the given colour in its ARGB hex form; pure red becomes
        // "#ffff0000".
        EXPECT_TRUE(details.titleBuilder(QColor("#FF0000")).contains("#ffff0000")) << "the band in the highlight colour";
    }

    // The table pins each band edge. Capacity: Critical up to 79, Warning 80 to 90, Good from 91.
    // Cycles: Good below 500, Warning 500 to 999, Critical from 1000. Temperature: Good up to 39,
    // Warning 40 to 50, Critical from 51.
    struct BandCase {
        std::int64_t value;
        Status::Value capacity, cycles, temperature;
    } bands[] = {
        {39, Status::Critical, Status::Good, Status::Good},     {40, Status::Critical, Status::Good, Status::Warning},
        {50, Status::Critical, Status::Good, Status::Warning},  {51, Status::Critical, Status::Good, Status::Critical},
        {79, Status::Critical, Status::Good, Status::Critical}, {80, Status::Warning, Status::Good, Status::Critical},
        {90, Status::Warning, Status::Good, Status::Critical},  {91, Status::Good, Status::Good, Status::Critical},
        {499, Status::Good, Status::Good, Status::Critical},    {500, Status::Good, Status::Warning, Status::Critical},
        {999, Status::Good, Status::Warning, Status::Critical}, {1000, Status::Good, Status::Critical, Status::Critical},
    };
    for (const BandCase& c : bands) {
        EXPECT_EQ(batteryhealth::capacityStatus(c.value), c.capacity) << c.value;
        EXPECT_EQ(batteryhealth::cycleCountStatus(c.value), c.cycles) << c.value;
        EXPECT_EQ(batteryhealth::temperatureStatus(c.value), c.temperature) << c.value;
    }
    // With no readings the overall status is NotAvailable. A lone 600 is a Warning only in the
    // cycle band, so the middle reading is the cycle count, and missing readings do not pull the
    // overall status down.
    EXPECT_EQ(batteryhealth::evaluate({}).overall, Status::NotAvailable);
    EXPECT_EQ(batteryhealth::evaluate({std::nullopt, 600, std::nullopt}).overall, Status::Warning);
    // An unavailable battery is drawn in the Warning colour role.
    EXPECT_EQ(batteryhealth::color(Status::NotAvailable), DSColor::Text::Warning);
    // When the status is NotAvailable, the description is a fixed sentence and the colour passed
    // in does not appear in it.
    EXPECT_EQ(batteryhealth::description(BatteryMetric::cycleCount, Status::NotAvailable, Qt::red),
              "Battery cycle information is not available.");
}
