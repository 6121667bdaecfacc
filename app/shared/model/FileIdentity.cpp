/*
 * Codes FileIdentity as a JSON object of its five numbers, leaving out the status-change time when
 * it is 0.
 */
#include "shared/model/FileIdentity.h"

#include "shared/model/JsonCoding.h"

void to_json(nlohmann::json& json, const FileIdentity& identity)
{
    json = nlohmann::json{{"device", identity.device},
                          {"inode", identity.inode},
                          {"sizeBytes", identity.sizeBytes},
                          {"modifiedNanoseconds", identity.modifiedNanoseconds}};
    // Writing it only when non-zero still round-trips: an omitted key is read back as 0, giving
    // the same record.
    if (identity.isComplete())
        json["changedNanoseconds"] = identity.changedNanoseconds;
}

void from_json(const nlohmann::json& json, FileIdentity& identity)
{
    jsoncoding::expectObject(json);
    FileIdentity decoded;
    decoded.device = jsoncoding::required<std::uint64_t>(json, "device");
    decoded.inode = jsoncoding::required<std::uint64_t>(json, "inode");
    decoded.sizeBytes = jsoncoding::required<std::int64_t>(json, "sizeBytes");
    decoded.modifiedNanoseconds = jsoncoding::required<std::int64_t>(json, "modifiedNanoseconds");
    // Absent from records coded before it was kept: left 0, which matches no file.
    decoded.changedNanoseconds = jsoncoding::optional<std::int64_t>(json, "changedNanoseconds").value_or(0);
    // Read into a local and assigned whole, so a throw from any required key leaves `identity`
    // untouched.
    identity = decoded;
}
