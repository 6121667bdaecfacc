#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <string>

// Our stand-in for a security-scoped bookmark of the home folder: which
// folder it was and which file-system object it was then. It is stale once
// the path names another object (the folder was replaced or is gone).
struct HomeBookmark {
    std::string path;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;

    bool operator==(const HomeBookmark&) const = default;

    // The folder at `path` as it is now; false with `error` when it cannot be read.
    static bool capture(const std::string& path, HomeBookmark& bookmark, std::string& error);
    bool isStale() const;
};

void to_json(nlohmann::json& json, const HomeBookmark& bookmark);
void from_json(const nlohmann::json& json, HomeBookmark& bookmark);
