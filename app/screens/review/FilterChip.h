#pragma once

#include <QString>

// One chip of a review's filter panel, as its review model lists it. `id`
// is the chip's identity in its text form ("All", "Category(system)"); the
// icons are asset names of the review's pictures.
struct FilterChip {
    QString id;
    QString text;
    QString icon;
    QString iconActive;
    QString iconClean;
    // The owner's verdict that nothing is left to clean under the chip.
    bool isClean = false;

    bool operator==(const FilterChip&) const = default;
};
