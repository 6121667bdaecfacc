#include "cleanup/HomeBookmark.h"

#include <nlohmann/json.hpp>

#include <sys/stat.h>

ResolvedHomeBookmark resolveHomeBookmark(const QByteArray& data)
{
    const nlohmann::json record = nlohmann::json::parse(data.constData(), data.constData() + data.size(), nullptr, false);
    if (!record.is_object() || !record.contains("path") || !record["path"].is_string())
        throw BookmarkResolutionError("The bookmark data is not a home-folder bookmark.");
    ResolvedHomeBookmark resolved{record["path"].get<std::string>(), false};
    if (resolved.path.empty() || resolved.path.front() != '/')
        throw BookmarkResolutionError("The bookmark does not name an absolute folder.");
    struct stat status {};
    if (::stat(resolved.path.c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
        throw BookmarkResolutionError("The bookmarked folder no longer exists.");
    const auto number = [&](const char* key) -> std::optional<std::uint64_t> {
        if (!record.contains(key) || !record[key].is_number_unsigned())
            return std::nullopt;
        return record[key].get<std::uint64_t>();
    };
    const auto device = number("device");
    const auto inode = number("inode");
    resolved.isStale = !device || !inode || *device != std::uint64_t(status.st_dev) || *inode != std::uint64_t(status.st_ino);
    return resolved;
}

QByteArray makeHomeBookmark(const std::string& folder)
{
    struct stat status {};
    nlohmann::json record = {{"path", folder}};
    if (::stat(folder.c_str(), &status) == 0) {
        record["device"] = std::uint64_t(status.st_dev);
        record["inode"] = std::uint64_t(status.st_ino);
    }
    const std::string text = record.dump();
    return QByteArray(text.data(), qsizetype(text.size()));
}
