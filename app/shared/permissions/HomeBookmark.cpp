/*
 * Records a folder as its path plus the device and inode it had when captured, and converts that
 * record to and from JSON. A bookmark is stale when a new capture of its path fails or differs in
 * any field.
 */
#include "shared/permissions/HomeBookmark.h"

#include "platform/FileStatus.h"
#include "shared/model/JsonCoding.h"

#include <cerrno>
#include <cstring>

bool HomeBookmark::capture(const std::string& path, HomeBookmark& bookmark, std::string& error)
{
    const auto status = platform::followedStatus(path);
    if (!status) {
        error = std::strerror(errno);
        return false;
    }
    if (!status->isFolder()) {
        error = "not a folder";
        return false;
    }
    bookmark = HomeBookmark{path, status->device, status->inode};
    return true;
}

bool HomeBookmark::isStale() const
{
    HomeBookmark current;
    std::string error;
    // The whole struct is compared, so a folder replaced at the same path with a different device
    // or inode reads as stale.
    return !capture(path, current, error) || current != *this;
}

void to_json(nlohmann::json& json, const HomeBookmark& bookmark)
{
    json = {{"path", bookmark.path}, {"device", bookmark.device}, {"inode", bookmark.inode}};
}

void from_json(const nlohmann::json& json, HomeBookmark& bookmark)
{
    jsoncoding::expectObject(json);
    bookmark.path = jsoncoding::required<std::string>(json, "path");
    bookmark.device = jsoncoding::required<std::uint64_t>(json, "device");
    bookmark.inode = jsoncoding::required<std::uint64_t>(json, "inode");
}
