#include "shared/model/FileIdentity.h"

#include "shared/model/JsonCoding.h"

void to_json(nlohmann::json& json, const FileIdentity& identity)
{
    json = nlohmann::json{{"device", identity.device},
                          {"inode", identity.inode},
                          {"sizeBytes", identity.sizeBytes},
                          {"modifiedNanoseconds", identity.modifiedNanoseconds}};
}

void from_json(const nlohmann::json& json, FileIdentity& identity)
{
    jsoncoding::expectObject(json);
    FileIdentity decoded;
    decoded.device = jsoncoding::required<std::uint64_t>(json, "device");
    decoded.inode = jsoncoding::required<std::uint64_t>(json, "inode");
    decoded.sizeBytes = jsoncoding::required<std::int64_t>(json, "sizeBytes");
    decoded.modifiedNanoseconds = jsoncoding::required<std::int64_t>(json, "modifiedNanoseconds");
    identity = decoded;
}
