#pragma once

#include "FilterChip.h"
#include "JunkFilterButtonID.h"

#include <QString>

#include <vector>

// One chip of the junk review: its id, its three icons, its label and
// whether its category has nothing to clean.
struct JunkFilterButtonModel {
    JunkFilterButtonID id = JunkFilterButtonID::all();
    QString icon;
    QString iconActive;
    QString iconClean;
    QString text;
    bool isClean = false;

    bool operator==(const JunkFilterButtonModel&) const = default;

    // The six chips every junk review starts from: All, then the five
    // categories in their order, none clean.
    static const std::vector<JunkFilterButtonModel>& defaultFilters();
    // The chip as the filter panel lists it.
    FilterChip chip() const;
};
