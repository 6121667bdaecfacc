#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>

// A file as a scan measured it. Deleting what the user was shown, and not a
// file that has since been replaced or rewritten under the same name, needs
// all five to agree at deletion time.
struct FileIdentity {
    // The st_dev of stat(2).
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t sizeBytes = 0;
    // The last modification, in nanoseconds since 1970-01-01 UTC.
    std::int64_t modifiedNanoseconds = 0;
    // The last status change (ctime), likewise. A file rewritten with its
    // modification time put back (touch -r), or made anew on a reused inode
    // with the same size and time, still shows a new one: no user can set it
    // back. 0 in a record coded before it was kept: such a record matches no
    // file (see isComplete()).
    std::int64_t changedNanoseconds = 0;

    bool operator==(const FileIdentity&) const = default;
    // Whether the record can tell a rewritten file from the one measured.
    bool isComplete() const { return changedNanoseconds != 0; }
};

void to_json(nlohmann::json& json, const FileIdentity& identity);
void from_json(const nlohmann::json& json, FileIdentity& identity);
