#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <stdexcept>

// Thrown when the home folder's bookmark cannot be made.
class BookmarkError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Makes, stores and checks the home folder's bookmark without asking the user.
class DiskAccessAuthorizing {
public:
    virtual ~DiskAccessAuthorizing() = default;

    // The home folder; a missing, stale or foreign bookmark is made anew.
    // Throws BookmarkError when that fails (nothing is stored then).
    virtual QString ensureHomeBookmark() = 0;
    // The stored bookmark data, read by the cleanup before it deletes.
    virtual std::optional<QByteArray> storedBookmarkData() const = 0;
};
