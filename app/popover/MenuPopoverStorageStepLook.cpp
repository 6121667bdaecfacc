/*
 * Decides what each storage step shows from its state, its id and the module state: lock, status,
 * link, icon, hover highlight and size parts. Each function depends on its arguments alone and
 * holds no state. The step list model and the page view model call them whenever they read a
 * value.
 */
#include "popover/MenuPopoverStorageStepLook.h"
#include "popover/MenuPopoverText.h"

#include "shared/formatting/Formatting.h"

#include <QCoreApplication>

namespace MenuPopoverStorageStepLook {
bool isInteractionLocked(StorageStepState::Value state, StorageModuleState::Value module)
{
    if (state == StorageStepState::Scanning || state == StorageStepState::Fixing)
        return true;
    // Steps already scanned stay usable during a rescan unless they are scanning or fixing
    // themselves.
    return state == StorageStepState::Initial && module == StorageModuleState::ScanInProgress;
}

bool isReclaimable(const StorageStepModel& step)
{
    // A payload of zero or fewer bytes is not reclaimable, so openAction sends that step to the
    // Cleanup home.
    return step.payload && step.payload->reclaimableBytes > 0;
}

OpenAction openAction(const StorageStepModel& step)
{
    return isReclaimable(step) ? OpenAction::review : OpenAction::home;
}

Status status(StorageStepState::Value state, Presentation presentation)
{
    // Only the two completed states use the presentation: their "Clean" is trailing in a row, not
    // in a card.
    const bool row = presentation == Presentation::row;
    switch (state) {
    case StorageStepState::Initial:
        return {popoverText("Scan needed"), DSColor::Text::SubheaderDark, false};
    case StorageStepState::Dirty:
        // Dirty has no text because its link takes that place. The color given is the link's.
        return {QString(), DSColor::Text::Link, false};
    case StorageStepState::Scanning:
        return {popoverText("Scanning..."), DSColor::Text::SubheaderDark, false};
    case StorageStepState::ScanCompleted:
    case StorageStepState::FixCompleted:
        return {popoverText("Clean"), DSColor::Text::Positive, row};
    case StorageStepState::ScanFailed:
    case StorageStepState::FixFailed:
        return {popoverText("Failed"), DSColor::Text::Critical, false};
    case StorageStepState::Fixing:
        return {popoverText("Removing..."), DSColor::Text::SubheaderDark, false};
    }
    return {};
}

Link link(StorageStepID id, StorageStepState::Value state)
{
    // Every state but dirty gets LinkAction::none and an empty title.
    if (state != StorageStepState::Dirty)
        return {};
    switch (id) {
    case StorageStepID::junkFiles:
        return {popoverText("Clean now"), LinkAction::fix};
    case StorageStepID::largeAndOld:
    case StorageStepID::duplicates:
        return {popoverText("Review"), LinkAction::review};
    case StorageStepID::trashBin:
        return {popoverText("Clean"), LinkAction::fix};
    }
    return {};
}

bool isSpinning(StorageStepState::Value state)
{
    return state == StorageStepState::Scanning || state == StorageStepState::Fixing;
}

bool isDone(StorageStepState::Value state)
{
    return state == StorageStepState::ScanCompleted || state == StorageStepState::FixCompleted;
}

QString iconName(StorageStepID id, StorageStepState::Value state)
{
    if (isSpinning(state))
        return QStringLiteral("menu_popover_storage_icon_progress");
    // Indexed by the enum's value, so this order must match StorageStepID: junk, large and old,
    // duplicates, trash.
    static const char* const plain[] = {"menu_popover_storage_icon_junk", "menu_popover_storage_icon_large_old",
                                        "menu_popover_storage_icon_duplicates", "menu_popover_storage_icon_trash"};
    const QString name = QString::fromLatin1(plain[size_t(id)]);
    // Done states add "_clean" to the step's own name. Initial, dirty and failed states use the
    // name plain.
    return isDone(state) ? name + QStringLiteral("_clean") : name;
}

bool hoverHighlight(bool hovered, StorageStepState::Value state, bool locked, Presentation presentation)
{
    if (!hovered || locked)
        return false;
    return presentation == Presentation::row || !isDone(state);
}

SizeParts splitSize(int64_t bytes)
{
    const QString text = formatByteCount(bytes, ByteCountStyle::file);
    // "1.2 GB" gives number "1.2" and unit "GB". The unit is everything after the first space,
    // trimmed.
    const QStringList parts = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // An empty formatted text gives an empty number and unit.
    if (parts.isEmpty())
        return {};
    if (parts.size() == 1)
        return {parts.first(), QString()};
    return {parts.first(), text.mid(text.indexOf(QLatin1Char(' ')) + 1).trimmed()};
}

int64_t totalReclaimable(const std::vector<StorageStepModel>& steps)
{
    int64_t total = 0;
    for (const StorageStepModel& step : steps) {
        // Payload bytes are summed as they are, negatives included.
        if (step.payload)
            total += step.payload->reclaimableBytes;
    }
    return total;
}

} // namespace MenuPopoverStorageStepLook
