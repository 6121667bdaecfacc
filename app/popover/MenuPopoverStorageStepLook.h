#pragma once

#include "design/DSColor.h"
#include "popover/MenuPopoverStorageModel.h"

#include <QString>

#include <vector>

// The storage steps card's rules: what each step shows and what a click does.
namespace MenuPopoverStorageStepLook {

enum class Presentation { card, row };
enum class OpenAction { review, home };
enum class LinkAction { none, fix, review };

struct Status {
    QString text;            // empty while a link takes the place
    DSColor::Text colorRole = DSColor::Text::SubheaderDark;
    bool trailing = false;   // the row's "Clean" sits at the trailing edge
    bool operator==(const Status&) const = default;
};

struct Link {
    QString title;
    LinkAction action = LinkAction::none;
    bool operator==(const Link&) const = default;
};

struct SizeParts {
    QString number;
    QString unit;
    bool operator==(const SizeParts&) const = default;
};

// Locked while scanning or fixing, and before its first scan while the module scans.
bool isInteractionLocked(StorageStepState::Value state, StorageModuleState::Value module);
bool isReclaimable(const StorageStepModel& step);
OpenAction openAction(const StorageStepModel& step);
Status status(StorageStepState::Value state, Presentation presentation);
// The link shown in state dirty: "Clean now" (junk, fix), "Review" (large
// and old, duplicates), "Clean" (trash row, fix). None in other states.
Link link(StorageStepID id, StorageStepState::Value state);
// Asset names: the spinner while working, the done picture after, else the step's own.
QString iconName(StorageStepID id, StorageStepState::Value state);
bool isSpinning(StorageStepState::Value state);
bool isDone(StorageStepState::Value state);
// Card: never while the step is done; row: whenever unlocked.
bool hoverHighlight(bool hovered, StorageStepState::Value state, bool locked, Presentation presentation);
// The formatted size split once at its first U+0020; a text without one is
// both number and unit… here it is the number alone, so nothing shows twice.
SizeParts splitSize(int64_t bytes);
// Sum of every step's payload (the trash included); none adds nothing.
int64_t totalReclaimable(const std::vector<StorageStepModel>& steps);

} // namespace MenuPopoverStorageStepLook
