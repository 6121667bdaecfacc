/*
 * Pins the dashboard step model: enum case order and raw values, step identifiers as text, titles
 * and hash keys, and the mapping from action status to fix status. It also pins the JSON form of
 * ScanResult. Each step's data is written as one member named by the area, wrapping its payload
 * under "_0". Decoding is checked for exact values, error kinds and coding paths, unknown members
 * and case counts. Two stress tests check damaged input: random text edits with a fixed seed, and
 * replacing every value by each JSON kind. Damaged input must be read exactly or fail as an error
 * value.
 */
#include "shared/model/ActionStatus.h"
#include "shared/model/CleanupSubStepId.h"
#include "shared/model/CleanupUiSubStepId.h"
#include "shared/model/DashboardStep.h"
#include "shared/model/DashboardStepId.h"
#include "shared/model/JsonCoding.h"
#include "shared/model/PerformanceSubStepId.h"
#include "shared/model/ScanResult.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <random>
#include <unordered_set>

namespace {

using Json = nlohmann::json;

// allCases lists cases in declaration order. Raw values match exactly: a capitalised name or an
// empty string gives no case.
TEST(DashboardStepModelTest, EnumerationsListTheirCasesInOrderAndReadOnlyExactNames)
{
    EXPECT_EQ(allCases<DashboardMainStep>(),
              (std::array{DashboardMainStep::cleanup, DashboardMainStep::performance, DashboardMainStep::security}));
    EXPECT_EQ(allCases<PerformanceSubStepId>(),
              (std::array{PerformanceSubStepId::startupItems, PerformanceSubStepId::ram, PerformanceSubStepId::cpu,
                          PerformanceSubStepId::diskHealth, PerformanceSubStepId::battery}));
    EXPECT_EQ(allCases<CleanupSubStepId>().front(), CleanupSubStepId::diskSpace);
    EXPECT_EQ(allCases<CleanupUiSubStepId>().size(), 3u);

    EXPECT_EQ(rawValue(StepState::notAvailable), "notAvailable");
    EXPECT_EQ(fromRawValue<StepState>("inProgress"), StepState::inProgress);
    EXPECT_EQ(fromRawValue<DashboardMainStep>("Cleanup"), std::nullopt);
    EXPECT_EQ(fromRawValue<DashboardOperationType>(""), std::nullopt);

    EXPECT_EQ(decodeJsonText<StepState>("\"skipped\"").value(), StepState::skipped);
    const auto wrongCase = decodeJsonText<StepState>("\"Skipped\"");
    ASSERT_FALSE(wrongCase.ok());
    // A string that names no case is reported as dataCorrupted.
    EXPECT_EQ(wrongCase.error().kind(), DecodingError::Kind::dataCorrupted);
    EXPECT_FALSE(decodeJsonText<StepState>("2").ok()); // never the integer form
    EXPECT_EQ(encodeJsonText(CleanupSubStepId::largeAndOldFiles), "\"largeAndOldFiles\"");
}

TEST(DashboardStepModelTest, StepIdentifierTextFormsAndTitles)
{
    struct Case {
        DashboardOperationType type;
        DashboardMainStep step;
        const char* description;
        const char* title;
    };
    // description() joins the capitalised type and step with an underscore. title() puts
    // "Scanning" for scan and "Optimizing" for fix before the step title.
    const Case cases[] = {
        {DashboardOperationType::scan, DashboardMainStep::cleanup, "Scan_Cleanup", "Scanning Cleanup"},
        {DashboardOperationType::fix, DashboardMainStep::cleanup, "Fix_Cleanup", "Optimizing Cleanup"},
        {DashboardOperationType::scan, DashboardMainStep::performance, "Scan_Performance", "Scanning Performance"},
        {DashboardOperationType::fix, DashboardMainStep::performance, "Fix_Performance", "Optimizing Performance"},
        {DashboardOperationType::scan, DashboardMainStep::security, "Scan_Security", "Scanning Security"},
        {DashboardOperationType::fix, DashboardMainStep::security, "Fix_Security", "Optimizing Security"},
    };
    for (const auto& c : cases) {
        const DashboardStepId id{c.type, c.step};
        EXPECT_EQ(id.description(), c.description);
        EXPECT_EQ(title(id), QString::fromUtf8(c.title));
    }
    EXPECT_EQ(title(DashboardMainStep::performance), "Performance");
    // A camel-case raw value is capitalised as one word.
    EXPECT_EQ(stepDescription(DashboardOperationType::scan, CleanupSubStepId::largeAndOldFiles),
              "Scan_Largeandoldfiles");
}

TEST(DashboardStepModelTest, StepIdentifiersAreKeysByBothFields)
{
    const DashboardStepId a{DashboardOperationType::fix, DashboardMainStep::performance};
    const DashboardStepId b{DashboardOperationType::fix, DashboardMainStep::performance};
    const DashboardStepId c{DashboardOperationType::scan, DashboardMainStep::performance};
    EXPECT_EQ(a, b);
    // Equal identifiers must hash equally for use as unordered_set keys.
    EXPECT_EQ(std::hash<DashboardStepId>()(a), std::hash<DashboardStepId>()(b));
    EXPECT_NE(a, c);
    std::unordered_set<DashboardStepId> keys;
    for (const auto type : {DashboardOperationType::scan, DashboardOperationType::fix})
        for (const auto step : allCases<DashboardMainStep>())
            keys.insert({type, step});
    // Two operation types times three main steps give six distinct keys.
    EXPECT_EQ(keys.size(), 6u);

    EXPECT_EQ(Json(a), Json::parse(R"({"type": "fix", "step": "performance"})"));
    EXPECT_EQ(decodeJson<DashboardStepId>(Json(a)).value(), a);

    // A step row built from an id alone starts idle with zero progress.
    const DashboardStep row{a};
    EXPECT_EQ(row.state, StepState::idle);
    EXPECT_EQ(row.progress, 0.0);
}

TEST(DashboardStepModelTest, FixStatusExistsOnlyFromACompletedScanOn)
{
    // Statuses before a completed scan have no fix status; from scanCompleted on, each maps to the
    // fix status of the same name.
    const std::pair<ActionStatus, std::optional<FixStatus>> cases[] = {
        {ActionStatus::idle, std::nullopt},
        {ActionStatus::scanning, std::nullopt},
        {ActionStatus::scanFailed, std::nullopt},
        {ActionStatus::scanCanceled, std::nullopt},
        {ActionStatus::scanCompleted, FixStatus::scanCompleted},
        {ActionStatus::fixing, FixStatus::fixing},
        {ActionStatus::fixCompleted, FixStatus::fixCompleted},
        {ActionStatus::fixFailed, FixStatus::fixFailed},
        {ActionStatus::fixCanceled, FixStatus::fixCanceled},
    };
    for (const auto& [status, expected] : cases)
        EXPECT_EQ(fixStatus(status), expected);
}

// usedBytes is 2^64 - 1 (18446744073709551615) and junkFilesCount is -3. These check that the
// largest unsigned value and negative counts survive writing and reading unchanged. The
// timestamp's .25 checks that fractional seconds are kept. The performance step starts from
// PerformanceScanData::empty(), so its defaults appear in the pinned text.
ScanResult sampleScanResult()
{
    CleanupScanData cleanup;
    cleanup.usedBytes = 18446744073709551615ull;
    cleanup.totalBytes = 1;
    cleanup.junkFilesCount = -3;
    PerformanceScanData performance = PerformanceScanData::empty();
    performance.CPUReport.heavyCPUProcesses.push_back({42, "make", "ana", 101.5});
    performance.CPUReport.heavyProcessCount = 1;
    return ScanResult{Date(787000000.25),
                      {StepResult{DashboardMainStep::cleanup, StepState::completed, cleanup},
                       StepResult{DashboardMainStep::performance, StepState::failed, performance},
                       StepResult{DashboardMainStep::security, StepState::completed, SecurityScanData{2, 1}}}};
}

// The history file written by earlier versions must keep reading, so the
// written form is pinned member by member.
constexpr const char* sampleScanResultJson = R"({
  "timestamp": 787000000.25,
  "steps": [
    {"stepId": "cleanup", "state": "completed", "data": {"cleanup": {"_0": {
      "usedBytes": 18446744073709551615, "totalBytes": 1, "junkBytes": 0, "junkFilesCount": -3,
      "junkFilesCleaned": 0, "largeAndOldBytes": 0, "largeAndOldFilesCount": 0,
      "largeAndOldFilesCleaned": 0, "duplicateBytes": 0, "duplicateGroups": 0, "duplicateCleaned": 0,
      "reclaimableBytes": 0, "reclaimableItems": 0, "cleanedBytesTotal": 0, "cleanedTotalFiles": 0}}}},
    {"stepId": "performance", "state": "failed", "data": {"performance": {"_0": {
      "startupItems": [],
      "CPUReport": {"user": 0, "system": 0, "idle": 100, "nice": 0, "used": 0, "heavyProcessCount": 1,
                    "heavyCPUProcesses": [{"pid": 42, "name": "make", "owner": "ana", "CPUUsage": 101.5}]},
      "ramLoad": {"free": 0, "active": 0, "inactive": 0, "wired": 0, "compressed": 0, "total": 0, "used": 0,
                  "swapUsed": 0, "pressure": 0, "reclaimable": 0},
      "diskHealth": {"temperatureCelsius": 0, "SMARTStatus": "SMARTStatus__empty"}}}}},
    {"stepId": "security", "state": "completed", "data": {"security": {"_0": {
      "detectedThreats": 2, "quarantined": 1}}}}
  ]
})";

TEST(DashboardStepModelTest, ScanResultWritesThePinnedFormAndReadsItBack)
{
    const auto result = sampleScanResult();
    EXPECT_EQ(Json(result), Json::parse(sampleScanResultJson));

    const auto back = decodeJsonText<ScanResult>(sampleScanResultJson);
    ASSERT_TRUE(back.ok()) << back.error().what();
    EXPECT_EQ(back.value(), result);
    // Also round-trips through encoded text, not just through a JSON value.
    EXPECT_EQ(decodeJsonText<ScanResult>(encodeJsonText(result)).value(), result);
}

TEST(DashboardStepModelTest, ReadingIgnoresUnknownMembersAndAcceptsEmptySteps)
{
    // The unknown "version" member is ignored, and an empty step list is accepted.
    const auto empty = decodeJsonText<ScanResult>(R"({"timestamp": 0, "steps": [], "version": 7})");
    ASSERT_TRUE(empty.ok());
    EXPECT_EQ(empty.value().timestamp.toQDateTime().toString(Qt::ISODate), "2001-01-01T00:00:00Z");
    EXPECT_TRUE(empty.value().steps.empty());

    // A case member plus any other member reads as that case; members beside "_0" are ignored.
    const auto withExtra = decodeJsonText<ScanStepData>(
        R"({"cleanup": {"_0": )" + Json(CleanupScanData{}).dump() + R"(, "_1": 5}, "note": "x"})");
    ASSERT_TRUE(withExtra.ok()) << withExtra.error().what();
    EXPECT_NE(withExtra.value().cleanup(), nullptr);
}

// Only members named for an area count as case members. So an empty object, one holding only
// "note", and one with two areas all fail as typeMismatch with the same description.
TEST(DashboardStepModelTest, ScanStepDataNeedsExactlyOneCaseMember)
{
    const auto security = Json(SecurityScanData{1, 0}).dump();
    for (const std::string& text :
         {std::string("{}"), std::string(R"({"note": 1})"),
          R"({"cleanup": {"_0": {}}, "security": {"_0": )" + security + "}}"}) {
        const auto result = decodeJsonText<ScanStepData>(text);
        ASSERT_FALSE(result.ok()) << text;
        EXPECT_EQ(result.error().kind(), DecodingError::Kind::typeMismatch);
        EXPECT_EQ(result.error().description(), "Invalid number of keys found, expected one.");
    }

    // Inside a step result the error's path is the data member's own.
    const auto nested = decodeJsonText<StepResult>(R"({"stepId": "security", "state": "idle", "data": {}})");
    ASSERT_FALSE(nested.ok());
    EXPECT_EQ(nested.error().codingPathText(), "data");

    // An area member without "_0" fails as keyNotFound.
    const auto missingPayload = decodeJsonText<ScanStepData>(R"({"security": {}})");
    ASSERT_FALSE(missingPayload.ok());
    EXPECT_EQ(missingPayload.error().kind(), DecodingError::Kind::keyNotFound);

    // The security payload lacks quarantined; the error path runs through the area and "_0".
    const auto badPayload = decodeJsonText<ScanStepData>(R"({"security": {"_0": {"detectedThreats": 1}}})");
    ASSERT_FALSE(badPayload.ok());
    EXPECT_EQ(badPayload.error().codingPathText(), "security._0");
}

TEST(DashboardStepModelTest, AStepResultOfSecurityWritesOneCaseMember)
{
    const StepResult result{DashboardMainStep::security, StepState::completed, SecurityScanData{3, 4}};
    const Json json = result;
    ASSERT_EQ(json.at("data").size(), 1u);
    ASSERT_EQ(json.at("data").at("security").size(), 1u);
    EXPECT_TRUE(json.at("data").at("security").contains("_0"));
    EXPECT_EQ(decodeJson<StepResult>(json).value(), result);
}

TEST(DashboardStepModelTest, ADamagedStepFailsTheWholeScanResult)
{
    auto json = Json(sampleScanResult());
    // A raw value in the wrong case deep in the third step fails the whole decode. The path names
    // the array index in "Index 2" form.
    json["steps"][2]["state"] = "Completed";
    const auto result = decodeJson<ScanResult>(json);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().codingPathText(), "steps.Index 2.state");
    EXPECT_EQ(result.error().kind(), DecodingError::Kind::dataCorrupted);
}

// Damaged history files: every mutation either reads as a whole record or
// gives an error value; nothing escapes as an exception or a crash.
TEST(DashboardStepModelTest, MutatedHistoryTextReadsWhollyOrFailsCleanly)
{
    const std::string golden = Json(sampleScanResult()).dump();
    // A fixed seed makes every run apply the same edits, so a failure can be reproduced.
    std::mt19937 random(20011);
    // "0-9" is three literal characters, not a range. sizeof minus 1 leaves out the terminating
    // NUL when picking a character.
    const char replacements[] = "{}[]\":,0-9eE.+-ntf\\\x80\xff ";
    int failures = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string text = golden;
        // One to four edits per round: replace one character, erase one to eight, or insert one.
        // Erasing past the end stops at the end of the string.
        const int edits = 1 + static_cast<int>(random() % 4);
        for (int edit = 0; edit < edits; ++edit) {
            const auto position = random() % text.size();
            switch (random() % 3) {
            case 0: text[position] = replacements[random() % (sizeof replacements - 1)]; break;
            case 1: text.erase(position, 1 + random() % 8); break;
            default: text.insert(position, 1, replacements[random() % (sizeof replacements - 1)]); break;
            }
            // Refilling an empty text keeps the next modulo by text.size() from dividing by zero.
            if (text.empty())
                text = "{";
        }
        const auto result = decodeJsonText<ScanResult>(text);
        if (!result.ok())
            ++failures;
    }
    // At least one mutation must be rejected, so the edits are shown to reach the decoder. Any
    // exception escaping decodeJsonText would fail the test on its own.
    EXPECT_GT(failures, 0);
}

// Records a pointer for every node in pre-order, the root first, descending through object keys
// and array indexes.
void collectPointers(const Json& value, const Json::json_pointer& at, std::vector<Json::json_pointer>& out)
{
    out.push_back(at);
    if (value.is_object())
        for (const auto& [key, member] : value.items())
            collectPointers(member, at / key, out);
    else if (value.is_array())
        for (std::size_t i = 0; i < value.size(); ++i)
            collectPointers(value[i], at / i, out);
}

// Every value of the document replaced, one at a time, by values of other
// kinds: what is accepted must be represented exactly (no silent rounding of
// 1.5 into an integer, no wrapped unsigned values), the rest fails cleanly.
TEST(DashboardStepModelTest, ValuesOfTheWrongKindAnywhereReadExactlyOrFail)
{
    const Json golden = sampleScanResult();
    // One value of each JSON kind, plus 2^64 - 1, which only fits unsigned members.
    const Json replacements[] = {nullptr, true, -1, 1.5, "x", Json::array(), Json::object(),
                                 18446744073709551615ull};
    std::vector<Json::json_pointer> pointers;
    collectPointers(golden, Json::json_pointer(), pointers);
    int accepted = 0;
    for (const auto& pointer : pointers) {
        // The empty pointer is the whole document; replacing it would test only the top-level
        // kind.
        if (pointer.empty())
            continue;
        for (const auto& replacement : replacements) {
            auto damaged = golden;
            damaged[pointer] = replacement;
            const auto result = decodeJson<ScanResult>(damaged);
            if (!result.ok())
                continue;
            ++accepted;
            // An accepted value must write back exactly as read, so 1.5 may not be rounded into an
            // integer member and -1 may not wrap into an unsigned one.
            EXPECT_EQ(Json(result.value()), damaged) << pointer.to_string() << " = " << replacement.dump();
        }
    }
    // Some replacements must be accepted, or the comparison above never runs.
    EXPECT_GT(accepted, 0);
}

TEST(DashboardStepModelTest, EmptyDataOfEachArea)
{
    // emptyData gives each area its default payload, and step() reports the area it was built for.
    EXPECT_EQ(*ScanStepData::emptyData(DashboardMainStep::cleanup).cleanup(), CleanupScanData{});
    EXPECT_EQ(*ScanStepData::emptyData(DashboardMainStep::security).security(), SecurityScanData{});
    EXPECT_EQ(*ScanStepData::emptyData(DashboardMainStep::performance).performance(), PerformanceScanData::empty());
    EXPECT_EQ(ScanStepData::emptyData(DashboardMainStep::performance).step(), DashboardMainStep::performance);
}

} // namespace
