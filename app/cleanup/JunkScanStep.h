/*
 * Pairs one junk folder's location with the category and group its measured files are tallied
 * under.
 */
#pragma once

#include "shared/model/FileUrl.h"
#include "shared/model/JunkFileCategory.h"
#include "shared/model/JunkFileGroup.h"

// One junk folder to measure.
struct JunkScanStep {
    FileUrl folder;
    JunkFileCategory category = JunkFileCategory::system;
    JunkFileGroup group = JunkFileGroup::systemCaches;
};
