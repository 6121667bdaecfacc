#pragma once

#include "shared/model/FixStatus.h"

#include <optional>

// The status of a whole scan-and-fix flow, held by each coordinator; never stored.
enum class ActionStatus {
    idle,
    scanning,
    scanFailed,
    scanCompleted,
    scanCanceled,
    fixing,
    fixCompleted,
    fixFailed,
    fixCanceled
};

// The fix-phase status of a flow status; nothing before a scan has completed.
constexpr std::optional<FixStatus> fixStatus(ActionStatus status)
{
    switch (status) {
    case ActionStatus::scanCompleted: return FixStatus::scanCompleted;
    case ActionStatus::fixing: return FixStatus::fixing;
    case ActionStatus::fixCompleted: return FixStatus::fixCompleted;
    case ActionStatus::fixFailed: return FixStatus::fixFailed;
    case ActionStatus::fixCanceled: return FixStatus::fixCanceled;
    case ActionStatus::idle:
    case ActionStatus::scanning:
    case ActionStatus::scanFailed:
    case ActionStatus::scanCanceled: return std::nullopt;
    }
    return std::nullopt;
}
