#include "shared/permissions/HomeBookmark.h"

#include "shared/model/JsonCoding.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

bool HomeBookmark::capture(const std::string& path, HomeBookmark& bookmark, std::string& error)
{
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        error = std::strerror(errno);
        return false;
    }
    if (!S_ISDIR(status.st_mode)) {
        error = "not a folder";
        return false;
    }
    bookmark = HomeBookmark{path, static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
    return true;
}

bool HomeBookmark::isStale() const
{
    HomeBookmark current;
    std::string error;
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
