#pragma once

#include <QString>

#include <cstdint>

// One folder row of the category the junk review shows.
struct JunkSubgroupRow {
    QString id;
    QString title;
    QString description;
    QString icon;
    bool isSelected = false;
    std::int64_t fileCount = 0;
    std::int64_t totalSizeBytes = 0;

    bool operator==(const JunkSubgroupRow&) const = default;
};
