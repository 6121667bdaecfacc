#pragma once

#include "shell/navigation/FeatureWillLeaveBox.h"

#include <memory>

// A published will-leave handler; equal only when it holds the same box.
struct FeatureWillLeavePreference {
    std::shared_ptr<FeatureWillLeaveBox> box;
    bool operator==(const FeatureWillLeavePreference& other) const { return box == other.box; }
};
