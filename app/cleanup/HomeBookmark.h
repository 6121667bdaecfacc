#pragma once

#include <QByteArray>

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

// The home folder's bookmark as the deletion reads it (the record that
// FileAccessPermissionsService stores): which folder, and whether the path still
// names the same inode. No sandbox exists, so opening its scope always succeeds.
struct ResolvedHomeBookmark {
    std::string path;
    bool isStale = false;
};

class BookmarkResolutionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Throws BookmarkResolutionError for data that is not such a record.
ResolvedHomeBookmark resolveHomeBookmark(const QByteArray& data);
// The record for a folder as it is now (for tests and the headless driver).
QByteArray makeHomeBookmark(const std::string& folder);

using HomeBookmarkResolver = std::function<ResolvedHomeBookmark(const QByteArray&)>;
