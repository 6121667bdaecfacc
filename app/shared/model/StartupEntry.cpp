/*
 * JSON coding of StartupEntry, with members named as the fields. The eight scalar members are
 * always written and required on read. "loginItem" and "launchAgent" are added only when set and
 * read as absent when missing. Nested values use their own coding, so a decoded loginItem gets a
 * fresh id and no listing handle.
 */
#include "shared/model/StartupEntry.h"

#include "shared/model/JsonCoding.h"

void to_json(nlohmann::json& json, const StartupEntry& entry)
{
    json = nlohmann::json{{"id", entry.id},
                          {"name", entry.name},
                          {"path", entry.path},
                          {"source", entry.source},
                          {"isEnabled", entry.isEnabled},
                          {"firstSeen", entry.firstSeen},
                          {"lastSeen", entry.lastSeen},
                          {"isNew", entry.isNew}};
    jsoncoding::putOptional(json, "loginItem", entry.loginItem);
    jsoncoding::putOptional(json, "launchAgent", entry.launchAgent);
}

void from_json(const nlohmann::json& json, StartupEntry& entry)
{
    jsoncoding::expectObject(json);
    StartupEntry decoded;
    decoded.id = jsoncoding::required<Uuid>(json, "id");
    decoded.name = jsoncoding::required<std::string>(json, "name");
    decoded.path = jsoncoding::required<std::string>(json, "path");
    // Stored as its raw case name; any text outside StartupSource's table fails the read.
    decoded.source = jsoncoding::required<StartupSource>(json, "source");
    decoded.isEnabled = jsoncoding::required<bool>(json, "isEnabled");
    decoded.firstSeen = jsoncoding::required<Date>(json, "firstSeen");
    decoded.lastSeen = jsoncoding::required<Date>(json, "lastSeen");
    decoded.isNew = jsoncoding::required<bool>(json, "isNew");
    decoded.loginItem = jsoncoding::optional<LoginItem>(json, "loginItem");
    decoded.launchAgent = jsoncoding::optional<LaunchAgent>(json, "launchAgent");
    // Moved in last, so a read that throws leaves `entry` unchanged.
    entry = std::move(decoded);
}
