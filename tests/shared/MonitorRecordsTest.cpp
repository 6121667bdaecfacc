/*
 * Pins the JSON form of the monitoring records: startup entries with their login items and launch
 * agents, per-process CPU readings, the performance and security fix payloads, and the fix mode.
 * Each test encodes a value with Json(...), compares it to a fixed literal or decodes it back with
 * decodeJson or decodeJsonText, and then checks which fields round-trip. Identifiers of nested
 * items are not written, so a read produces fresh ones. sampleEntry supplies one fully filled
 * entry that several tests share.
 */
#include "shared/model/GrandScanFixMode.h"
#include "shared/model/JsonCoding.h"
#include "shared/model/PerformanceFixPayload.h"
#include "shared/model/SecurityFixPayload.h"
#include "shared/model/StartupEntry.h"

#include <gtest/gtest.h>

#include <unordered_set>

namespace {

using Json = nlohmann::json;

// The entry's id is fixed so the pinned JSON can name it. Its login item gets a random id and a
// URL built from the entry's path.
StartupEntry sampleEntry()
{
    StartupEntry entry;
    entry.id = *Uuid::fromString("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
    entry.name = "Syncthing";
    entry.path = "/home/ana/.config/autostart/syncthing.desktop";
    entry.source = StartupSource::loginItem;
    entry.firstSeen = Date(787000000.5);
    entry.lastSeen = Date(787000100.25);
    entry.loginItem = LoginItem{Uuid::random(), FileUrl::fromPath(entry.path), entry.path};
    return entry;
}

TEST(MonitorRecordsTest, StartupEntryWritesThePinnedForm)
{
    const auto entry = sampleEntry();
    // isEnabled and isNew are not set in sampleEntry, yet both are written as true. The login item
    // is written only as its URL; its id and path text are left out.
    EXPECT_EQ(Json(entry), Json::parse(R"({
        "id": "E621E1F8-C36C-495A-93FC-0C247A3E6E5F", "name": "Syncthing",
        "path": "/home/ana/.config/autostart/syncthing.desktop", "source": "loginItem",
        "isEnabled": true, "firstSeen": 787000000.5, "lastSeen": 787000100.25, "isNew": true,
        "loginItem": {"url": "file:///home/ana/.config/autostart/syncthing.desktop"}})"));
}

TEST(MonitorRecordsTest, StartupEntryReadsBackWithAFreshLoginItem)
{
    const auto entry = sampleEntry();
    // The decoded login item gets a new id and no listItemRef, because neither is in the JSON.
    // launchAgent stays empty because it was never set.
    const auto back = decodeJson<StartupEntry>(Json(entry));
    ASSERT_TRUE(back.ok()) << back.error().what();
    const auto& decoded = back.value();
    EXPECT_EQ(decoded.id, entry.id);
    EXPECT_EQ(decoded.firstSeen, entry.firstSeen);
    ASSERT_TRUE(decoded.loginItem.has_value());
    EXPECT_EQ(decoded.loginItem->url, entry.loginItem->url);
    EXPECT_NE(decoded.loginItem->id, entry.loginItem->id);
    EXPECT_EQ(decoded.loginItem->listItemRef, std::nullopt);
    EXPECT_EQ(decoded.launchAgent, std::nullopt);

    // Restoring the original login item makes the whole entry equal, which shows every other field
    // round-trips.
    auto same = decoded;
    same.loginItem = entry.loginItem;
    EXPECT_EQ(same, entry);

    // Sources other than login items still read back from stored data.
    auto json = Json(entry);
    // "globalDaemon" is still a readable source, while an unknown raw value such as "daemon" fails
    // the decode, as does an empty id.
    json["source"] = "globalDaemon";
    EXPECT_EQ(decodeJson<StartupEntry>(json).value().source, StartupSource::globalDaemon);
    json["source"] = "daemon";
    EXPECT_FALSE(decodeJson<StartupEntry>(json).ok());
    json = Json(entry);
    json["id"] = "";
    EXPECT_FALSE(decodeJson<StartupEntry>(json).ok());
}

TEST(MonitorRecordsTest, LaunchAgentCodingAndIdentity)
{
    LaunchAgent agent;
    agent.url = FileUrl::fromPath("/home/ana/.config/systemd/user/backup.service");
    agent.label = "backup.service";
    agent.runAtLoad = true;
    const Json json = agent;
    EXPECT_EQ(json, Json::parse(R"({"url": "file:///home/ana/.config/systemd/user/backup.service",
                                    "label": "backup.service", "runAtLoad": true})"));
    const auto back = decodeJson<LaunchAgent>(json).value();
    // Equality includes the id, which each read generates anew, so the read copy differs even
    // though url, label and runAtLoad match.
    EXPECT_NE(back, agent); // a fresh id on every read
    EXPECT_EQ(back.url, agent.url);
    EXPECT_EQ(back.label, agent.label);
    EXPECT_EQ(back.runAtLoad, agent.runAtLoad);

    agent.programArguments = std::vector<std::string>{"/usr/bin/restic", "backup"};
    // programArguments is absent from the first JSON because it was unset; once set, it
    // round-trips.
    EXPECT_EQ(decodeJson<LaunchAgent>(Json(agent)).value().programArguments, agent.programArguments);
    // runAtLoad is required; leaving it out fails the decode.
    EXPECT_FALSE(decodeJsonText<LaunchAgent>(R"({"url": "file:///x", "label": "x"})").ok());
}

TEST(MonitorRecordsTest, ProcessCPUInfoEqualityAndHash)
{
    const ProcessCPUInfo a{7, "make", "ana", 0.0};
    const ProcessCPUInfo negativeZero{7, "make", "ana", -0.0};
    // 0.0 and -0.0 must compare equal and hash alike, so a reading with negative zero finds the
    // same bucket in an unordered set.
    EXPECT_EQ(a, negativeZero);
    EXPECT_EQ(std::hash<ProcessCPUInfo>()(a), std::hash<ProcessCPUInfo>()(negativeZero));
    EXPECT_NE(a, (ProcessCPUInfo{7, "make", "ana", 0.5}));
    EXPECT_EQ(Json(a), Json::parse(R"({"pid": 7, "name": "make", "owner": "ana", "CPUUsage": 0.0})"));
    // 4294967296 is 2^32, so a pid that does not fit 32 bits is rejected.
    EXPECT_FALSE(decodeJsonText<ProcessCPUInfo>(R"({"pid": 4294967296, "name": "", "owner": "", "CPUUsage": 0})")
                     .ok());
}

TEST(MonitorRecordsTest, PerformanceFixPayloadOptionalReports)
{
    // Unknown keys such as "extra" are ignored. Reports that are absent decode as nullopt and are
    // left out when encoding, but startupEntries is required.
    const auto minimal = decodeJsonText<PerformanceFixPayload>(R"({"startupEntries": [], "extra": 1})");
    ASSERT_TRUE(minimal.ok());
    EXPECT_EQ(minimal.value().CPUReport, std::nullopt);
    EXPECT_EQ(minimal.value().diskHealthReport, std::nullopt);
    EXPECT_EQ(minimal.value().batteryHealthReport, std::nullopt);
    EXPECT_EQ(Json(minimal.value()), Json::parse(R"({"startupEntries": []})"));
    EXPECT_FALSE(decodeJsonText<PerformanceFixPayload>("{}").ok());

    // Each optional report is filled here, so the round trip covers all three.
    PerformanceFixPayload full{{sampleEntry()}, CPUReport{}, DiskHealthReport{41, "Verified"},
                               BatteryHealthReport::fromReadings({10, 1000, 100, 100, 0, false, 3000})};
    const auto back = decodeJson<PerformanceFixPayload>(Json(full)).value();
    EXPECT_EQ(back.CPUReport, full.CPUReport);
    EXPECT_EQ(back.diskHealthReport, full.diskHealthReport);
    EXPECT_EQ(back.batteryHealthReport, full.batteryHealthReport);
}

TEST(MonitorRecordsTest, SecurityFixPayloadNotesAreOptional)
{
    SecurityFixPayload payload{true, false, 2, 1, std::nullopt, Date(787000000)};
    // The unset resolutionNotes is left out of the output, not written as null.
    EXPECT_EQ(Json(payload), Json::parse(R"({"antivirusInstalled": true, "threatsResolved": false,
        "fixedThreatsCount": 2, "remainingThreatsCount": 1, "fixedAt": 787000000})"));
    payload.resolutionNotes = "Fixed 2 out of 3 threats";
    EXPECT_EQ(decodeJson<SecurityFixPayload>(Json(payload)).value(), payload);
    auto missing = Json(payload);
    // fixedAt is required; removing it fails the decode.
    missing.erase("fixedAt");
    EXPECT_FALSE(decodeJson<SecurityFixPayload>(missing).ok());
}

TEST(MonitorRecordsTest, GrandScanFixModeRawValues)
{
    // Raw values match case-sensitively: "auto" maps to automatic, while "Auto" and empty text map
    // to nothing. Encoding writes the raw value as a JSON string.
    EXPECT_EQ(fromRawValue<GrandScanFixMode>("auto"), GrandScanFixMode::automatic);
    EXPECT_EQ(fromRawValue<GrandScanFixMode>("manual"), GrandScanFixMode::manual);
    EXPECT_EQ(fromRawValue<GrandScanFixMode>("Auto"), std::nullopt);
    EXPECT_EQ(fromRawValue<GrandScanFixMode>(""), std::nullopt);
    EXPECT_EQ(encodeJsonText(GrandScanFixMode::automatic), "\"auto\"");
    EXPECT_EQ(decodeJsonText<GrandScanFixMode>("\"manual\"").value(), GrandScanFixMode::manual);
}

} // namespace
