/*
 * Codes FileEntry as a JSON object; unlike a duplicate entry its path is the plain path text, not
 * a URL, and type and identity are written only when present.
 */
#include "shared/model/FileEntry.h"

#include "shared/model/JsonCoding.h"

void to_json(nlohmann::json& json, const FileEntry& entry)
{
    json = nlohmann::json{{"path", entry.path}, {"sizeBytes", entry.sizeBytes}};
    jsoncoding::putOptional(json, "type", entry.type);
    jsoncoding::putOptional(json, "identity", entry.identity);
}

void from_json(const nlohmann::json& json, FileEntry& entry)
{
    jsoncoding::expectObject(json);
    // Decoded into a local so a failed read leaves `entry` unchanged.
    FileEntry decoded;
    decoded.path = jsoncoding::required<std::string>(json, "path");
    decoded.sizeBytes = jsoncoding::required<std::int64_t>(json, "sizeBytes");
    decoded.type = jsoncoding::optional<LargeOldFileType>(json, "type");
    decoded.identity = jsoncoding::optional<FileIdentity>(json, "identity");
    entry = std::move(decoded);
}
