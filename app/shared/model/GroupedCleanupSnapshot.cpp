/*
 * Codes the grouped cleanup snapshot and its nested group types as JSON objects. Each writer puts
 * the members under their own names, the snapshot's lists nesting the group writers, which nest
 * the entry writers; nlohmann reaches these functions for the elements of each vector. Each reader
 * first checks for an object, fills a local value key by key and assigns it only at the end, so a
 * throw from any nested read leaves the target unchanged.
 */
#include "shared/model/GroupedCleanupSnapshot.h"

#include "shared/model/JsonCoding.h"

using Group = GroupedCleanupSnapshot::Group;
using Subgroup = GroupedCleanupSnapshot::Group::Subgroup;
using DuplicateGroup = GroupedCleanupSnapshot::DuplicateGroup;

void to_json(nlohmann::json& json, const Subgroup& subgroup)
{
    json = nlohmann::json{
        {"id", subgroup.id}, {"count", subgroup.count}, {"totalSizeBytes", subgroup.totalSizeBytes}};
}

void from_json(const nlohmann::json& json, Subgroup& subgroup)
{
    jsoncoding::expectObject(json);
    Subgroup decoded;
    decoded.id = jsoncoding::required<std::string>(json, "id");
    decoded.count = jsoncoding::required<std::int64_t>(json, "count");
    decoded.totalSizeBytes = jsoncoding::required<std::int64_t>(json, "totalSizeBytes");
    subgroup = std::move(decoded);
}

void to_json(nlohmann::json& json, const Group& group)
{
    json = nlohmann::json{{"id", group.id},
                          {"files", group.files},
                          {"count", group.count},
                          {"totalSizeBytes", group.totalSizeBytes}};
    // Left out when absent; a missing key reads back as absent.
    jsoncoding::putOptional(json, "subgroups", group.subgroups);
}

void from_json(const nlohmann::json& json, Group& group)
{
    jsoncoding::expectObject(json);
    Group decoded;
    decoded.id = jsoncoding::required<std::string>(json, "id");
    decoded.files = jsoncoding::required<std::vector<FileEntry>>(json, "files");
    decoded.count = jsoncoding::required<std::int64_t>(json, "count");
    decoded.totalSizeBytes = jsoncoding::required<std::int64_t>(json, "totalSizeBytes");
    decoded.subgroups = jsoncoding::optional<std::vector<Subgroup>>(json, "subgroups");
    group = std::move(decoded);
}

void to_json(nlohmann::json& json, const DuplicateGroup& group)
{
    // The category goes out as its raw text, such as "video".
    json = nlohmann::json{{"id", group.id},
                          {"category", group.category},
                          {"count", group.count},
                          {"totalSizeBytes", group.totalSizeBytes},
                          {"files", group.files}};
    // Left out when absent, as "subgroups" is for a group.
    jsoncoding::putOptional(json, "firstCopy", group.firstCopy);
}

void from_json(const nlohmann::json& json, DuplicateGroup& group)
{
    jsoncoding::expectObject(json);
    DuplicateGroup decoded;
    decoded.id = jsoncoding::required<std::string>(json, "id");
    decoded.category = jsoncoding::required<DuplicateFileCategory>(json, "category");
    decoded.count = jsoncoding::required<std::int64_t>(json, "count");
    decoded.totalSizeBytes = jsoncoding::required<std::int64_t>(json, "totalSizeBytes");
    decoded.files = jsoncoding::required<std::vector<DuplicateFileEntry>>(json, "files");
    decoded.firstCopy = jsoncoding::optional<DuplicateFileEntry>(json, "firstCopy");
    group = std::move(decoded);
}

void to_json(nlohmann::json& json, const GroupedCleanupSnapshot& snapshot)
{
    // nlohmann::json keeps object keys sorted, so the written order is alphabetical, not the one
    // listed here.
    json = nlohmann::json{{"junk", snapshot.junk},
                          {"large", snapshot.large},
                          {"old", snapshot.old},
                          {"duplicates", snapshot.duplicates}};
}

void from_json(const nlohmann::json& json, GroupedCleanupSnapshot& snapshot)
{
    jsoncoding::expectObject(json);
    GroupedCleanupSnapshot decoded;
    decoded.junk = jsoncoding::required<std::vector<Group>>(json, "junk");
    decoded.large = jsoncoding::required<std::vector<Group>>(json, "large");
    decoded.old = jsoncoding::required<std::vector<Group>>(json, "old");
    decoded.duplicates = jsoncoding::required<std::vector<Group>>(json, "duplicates");
    snapshot = std::move(decoded);
}
