#pragma once

#include "JunkFilterButtonID.h"

#include <QString>

#include <cstdint>

// The junk review's texts that depend on figures or on the active filter.
namespace JunkReviewTexts {

// The count in decimal and " files", whatever the count.
QString filesText(std::int64_t count);
// The size in the file count style.
QString sizeText(std::int64_t bytes);

} // namespace JunkReviewTexts

// The empty state of a category without junk: its picture and sentence.
struct CleanupJunkEmptyCategoryViewModel {
    JunkFilterButtonID activeFilter = JunkFilterButtonID::all();

    // "No Junk Files found", or "No " + the category's title + " Files found".
    QString title() const;
    // Asset name of the picture.
    QString picture() const;
};
