#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <string>

// One file removed while emptying a folder.
struct DeletedFileEntry {
    std::string path;
    // Its size read just before removal (0 when unreadable).
    std::uint64_t sizeBytes = 0;
};

void to_json(nlohmann::json& json, const DeletedFileEntry& entry);
