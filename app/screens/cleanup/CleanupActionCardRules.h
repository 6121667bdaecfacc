#pragma once

#include "design/DSColor.h"
#include "shared/model/ActionStatus.h"
#include "shared/model/Date.h"
#include "shared/model/DiskSpace.h"
#include "shared/model/StepResult.h"

#include <QString>

#include <optional>

// The rules of the Cleanup page's action card: what its ring, picture,
// headline figure and last-scan line show for the flow's status, the latest
// cleanup result and the start-up volume's space. Plain functions.
namespace CleanupActionCardRules {

// The headline figure under the ring.
struct Statistic {
    QString description;
    DSColor::Text colorRole = DSColor::Text::Positive;
    // A formatted byte count such as "12.3 GB".
    QString value;
    bool operator==(const Statistic&) const = default;
};

// A formatted figure split for drawing: "12.3 GB" is the number 12.3 and the unit GB.
struct ValueAndUnit {
    QString number;
    QString unit;
    bool operator==(const ValueAndUnit&) const = default;
};

// What the ring shows, 0 to 1: the running operation's progress, 0 after a
// scan, full after a clean, else the free share of the disk. A value that is
// not finite, anywhere, draws as 0.
double ringProgress(ActionStatus status, const std::optional<StepResult>& stepResult, double scanProgress,
                    double fixProgress, const std::optional<DiskSpace>& diskSpace);
// The free share of the disk: from the cleanup result when it knows the
// total, else from the disk reading, else 0.
double freeShare(const std::optional<StepResult>& stepResult, const std::optional<DiskSpace>& diskSpace);

Statistic cleanupActionStat(const std::optional<StepResult>& stepResult, ActionStatus status,
                            const std::optional<DiskSpace>& diskSpace);
// "cleanup_action_card_initial", "…_healthy" or "…_warning".
QString cleanupActionImageName(const std::optional<StepResult>& stepResult, ActionStatus status);
// "Last Scan date " and the date, only while idle with a date.
std::optional<QString> lastScanText(ActionStatus status, const std::optional<Date>& date);
// Split at spaces, at most once, empty pieces dropped; anything but two
// pieces keeps the whole text as the number and an empty unit.
ValueAndUnit splitValueAndUnit(const QString& value);

} // namespace CleanupActionCardRules
