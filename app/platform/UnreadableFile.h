#pragma once

#include <QString>

namespace platform {

// A file a listing found but could not read, and why, so that the caller can
// say so instead of leaving it out silently.
struct UnreadableFile {
    QString path;
    QString reason;

    bool operator==(const UnreadableFile&) const = default;
};

} // namespace platform
