/*
 * Checks the update feed's manifest JSON before any of its names or sizes are used. parse checks
 * the text size and the format field first, then each file entry's name, size and hex SHA-256,
 * filling the Manifest as it goes. It stops at the first problem, writes a message to error and
 * returns false, so on failure the Manifest may hold partial content. isSafeFileName limits names
 * to letters, digits, '.', '_' and '-', so no accepted name can hold a path separator.
 */
#include "Manifest.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstring>
#include <set>

namespace kwsdk {

bool Manifest::isSafeFileName(const std::string& name)
{
    // Rejecting a leading dot rules out ".", ".." and hidden names, and the length cap is
    // maxNameLength (128); a name such as "a/b" then fails the character test below.
    if (name.empty() || name.size() > maxNameLength || name[0] == '.')
        return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_'
            || c == '-';
    });
}

bool Manifest::parse(const std::string& text, Manifest& manifest, std::string& error)
{
    if (text.size() > maxBytes) {
        error = "manifest larger than " + std::to_string(maxBytes) + " bytes";
        return false;
    }
    // With exceptions disabled, malformed text gives a discarded value instead of throwing, and a
    // discarded value is not an object, so it ends in the format error below.
    const auto json = nlohmann::json::parse(text, nullptr, false);
    if (!json.is_object() || json.value("format", 0) != 1) {
        error = "manifest is not a format 1 JSON object";
        return false;
    }
    // at() throws on a missing key and get<>() on a wrong type (a string or negative size, for
    // instance); the catch turns either into the error text.
    try {
        manifest.version = json.at("version").get<int32_t>();
        const auto& files = json.at("files");
        if (!files.is_array() || files.size() > maxFiles) {
            error = "manifest file list missing or too long";
            return false;
        }
        std::set<std::string> seen;
        manifest.files.clear();
        for (const auto& entry : files) {
            ManifestFile file;
            file.name = entry.at("name").get<std::string>();
            file.size = entry.at("size").get<uint64_t>();
            std::string digest;
            // seen.insert(...).second is false for a name already listed, so two "main.kwdb"
            // entries fail the whole manifest rather than one replacing the other.
            if (!isSafeFileName(file.name) || !seen.insert(file.name).second) {
                error = "manifest names an unsafe or repeated file";
                return false;
            }
            if (file.size > maxFileBytes) {
                error = "manifest file " + file.name + " is too large";
                return false;
            }
            // Only 64 hex digits decode to the 32 bytes a SHA-256 digest needs; 62 digits would
            // give 31 bytes and be rejected.
            if (!fromHex(entry.at("sha256").get<std::string>(), digest) || digest.size() != 32) {
                error = "manifest file " + file.name + " has no valid SHA-256";
                return false;
            }
            std::memcpy(file.sha256.data(), digest.data(), 32);
            manifest.files.push_back(std::move(file));
        }
    } catch (const nlohmann::json::exception& exception) {
        error = std::string("manifest field missing or of the wrong type: ") + exception.what();
        return false;
    }
    return true;
}

} // namespace kwsdk
