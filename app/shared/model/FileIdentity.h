#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>

// A file as a scan measured it. Deleting what the user was shown, and not a
// file that has since been replaced or rewritten under the same name, needs
// all four to agree at deletion time.
struct FileIdentity {
    // The st_dev of stat(2).
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t sizeBytes = 0;
    // The last modification, in nanoseconds since 1970-01-01 UTC.
    std::int64_t modifiedNanoseconds = 0;

    bool operator==(const FileIdentity&) const = default;
};

void to_json(nlohmann::json& json, const FileIdentity& identity);
void from_json(const nlohmann::json& json, FileIdentity& identity);
