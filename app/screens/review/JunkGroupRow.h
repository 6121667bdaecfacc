#pragma once

#include <QString>

#include <cstdint>

// One category row of the junk review's All view, as the list shows it.
struct JunkGroupRow {
    QString id;
    QString title;
    QString icon;
    bool isSelected = false;
    std::int64_t totalFiles = 0;
    std::int64_t totalSizeBytes = 0;

    bool operator==(const JunkGroupRow&) const = default;
};
