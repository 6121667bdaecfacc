#pragma once

#include "shared/model/DuplicateFileCategory.h"

#include <QString>

#include <optional>
#include <vector>

// The identity of a chip of the duplicates review: every set, or the sets of
// one file kind.
struct DuplicateFilterButtonID {
    // None for "All".
    std::optional<DuplicateFileCategory> category;

    static DuplicateFilterButtonID all() { return {}; }
    static DuplicateFilterButtonID of(DuplicateFileCategory kind) { return {kind}; }
    bool isAll() const { return !category.has_value(); }
    // "All", or "Category(video)" and so on.
    QString description() const;

    bool operator==(const DuplicateFilterButtonID&) const = default;
};

// One chip of the duplicates review's filter row.
struct DuplicateFilterButtonModel {
    DuplicateFilterButtonID id;
    QString icon;
    QString iconActive;
    QString iconClean;
    QString text;
    // Nothing is left to clean under the chip.
    bool isClean = false;

    bool operator==(const DuplicateFilterButtonModel&) const = default;

    // "All", then one chip per file kind in the kinds' order, none clean.
    static const std::vector<DuplicateFilterButtonModel>& defaultFilters();
};
