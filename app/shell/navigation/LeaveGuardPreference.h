#pragma once

#include "shell/navigation/LeaveGuardBox.h"

#include <memory>
#include <optional>

// A published leave guard; equal only when it holds the same box.
struct LeaveGuardPreference {
    std::shared_ptr<LeaveGuardBox> box;
    bool operator==(const LeaveGuardPreference& other) const { return box == other.box; }
};
