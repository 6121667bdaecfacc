/*
 * Codes DuplicateFileEntry as a JSON object whose path is the URL string and whose identity key
 * appears only when one is held.
 */
#include "shared/model/DuplicateFileEntry.h"

#include "shared/model/JsonCoding.h"

void to_json(nlohmann::json& json, const DuplicateFileEntry& entry)
{
    json = nlohmann::json{{"path", entry.path}, {"sizeBytes", entry.sizeBytes}, {"keep", entry.keep}};
    jsoncoding::putOptional(json, "identity", entry.identity);
}

void from_json(const nlohmann::json& json, DuplicateFileEntry& entry)
{
    jsoncoding::expectObject(json);
    // Decoded into a local first; a string under "path" that is not an accepted file URL throws
    // dataCorrupted and leaves `entry` as it was.
    DuplicateFileEntry decoded;
    decoded.path = jsoncoding::required<FileUrl>(json, "path");
    decoded.sizeBytes = jsoncoding::required<std::int64_t>(json, "sizeBytes");
    decoded.keep = jsoncoding::required<bool>(json, "keep");
    decoded.identity = jsoncoding::optional<FileIdentity>(json, "identity");
    entry = std::move(decoded);
}
