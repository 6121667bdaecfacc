#pragma once

#include "shared/model/LargeAndOldFileCategory.h"

#include <QString>

#include <optional>
#include <vector>

// The identity of a chip of the large-and-old review: every category, or one.
struct LargeOldFilterButtonID {
    // None for "All".
    std::optional<LargeAndOldFileCategory> category;

    static LargeOldFilterButtonID all() { return {}; }
    static LargeOldFilterButtonID of(LargeAndOldFileCategory kind) { return {kind}; }
    bool isAll() const { return !category.has_value(); }
    // "All", or "Category(video)" and so on.
    QString description() const;

    bool operator==(const LargeOldFilterButtonID&) const = default;
};

// One chip of the large-and-old review's filter row.
struct LargeOldFilterButtonModel {
    LargeOldFilterButtonID id;
    QString icon;
    QString iconActive;
    QString iconClean;
    QString text;
    // Nothing is left to clean under the chip.
    bool isClean = false;

    bool operator==(const LargeOldFilterButtonModel&) const = default;

    // "All", then one chip per category in the categories' order, none clean.
    static const std::vector<LargeOldFilterButtonModel>& defaultFilters();
};

// What a category of the review says about itself.
struct LargeOldCategoryDisplayInfo {
    QString title;
    QString description;
    QString icon;
};
LargeOldCategoryDisplayInfo displayInfo(LargeAndOldFileCategory category);

// The categories in their order.
const std::vector<LargeAndOldFileCategory>& largeAndOldCategories();
