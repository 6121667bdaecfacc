#pragma once

#include "shared/model/FileUrl.h"
#include "shared/model/Uuid.h"

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <optional>
#include <string>

// A login item: on Linux, one of the user's XDG autostart entries.
// JSON: {"url": "file:///..."} only; reading makes a fresh `id` and no
// `listItemRef`, so an item read back from stored data cannot be removed
// through the listing that produced it.
struct LoginItem {
    // Fresh whenever a value is made, also when one is read.
    Uuid id = Uuid::random();
    // The item's resolved location: the autostart entry file.
    FileUrl url;
    // The listing's handle of the item, needed for removal: the path of the
    // autostart entry as the listing found it. Absent on decoded items.
    std::optional<std::string> listItemRef;

    bool operator==(const LoginItem&) const = default;
};

template <>
struct std::hash<LoginItem> {
    std::size_t operator()(const LoginItem& item) const noexcept
    {
        std::size_t hash = std::hash<Uuid>()(item.id);
        hash ^= std::hash<FileUrl>()(item.url) + 0x9e3779b97f4a7c15ull + (hash << 6) + (hash >> 2);
        if (item.listItemRef)
            hash ^= std::hash<std::string>()(*item.listItemRef) + 0x9e3779b97f4a7c15ull + (hash << 6) + (hash >> 2);
        return hash;
    }
};

void to_json(nlohmann::json& json, const LoginItem& item);
void from_json(const nlohmann::json& json, LoginItem& item);
