/*
 * Derives the action card's ring value, headline figure, picture name and last-scan text. Its
 * inputs are the flow status, the cleanup data inside the step result, and an optional disk
 * reading. The cleanup data's totals win; the disk reading is used only when that total is zero or
 * absent. Free space floors at zero when used exceeds total, and ring values are clamped to 0
 * through 1.
 */
#include "CleanupActionCardRules.h"

#include "CleanupTexts.h"

#include "shared/formatting/Formatting.h"
#include "shared/model/CleanupScanData.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace CleanupActionCardRules {

namespace {

const CleanupScanData* cleanupData(const std::optional<StepResult>& stepResult)
{
    // Null when there is no step result or it carries no cleanup data.
    return stepResult ? stepResult->data.cleanup() : nullptr;
}

std::uint64_t unusedBytes(std::uint64_t total, std::uint64_t used)
{
    // Used above total gives 0 rather than wrapping: total 100, used 120 gives 0.
    return used > total ? 0 : total - used;
}

double share(std::uint64_t total, std::uint64_t used)
{
    // Callers guarantee total is non-zero. For example, total 500 GB and used 400 GB gives 0.2.
    return std::min(1.0, double(unusedBytes(total, used)) / double(total));
}

// A ring value that is not a number or infinite draws as an empty ring.
double drawable(double value)
{
    // NaN gives 0, 1.4 gives 1, and -0.2 gives 0.
    return std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 0.0;
}

QString formatted(std::uint64_t bytes)
{
    return formatUnsignedByteCount(bytes, ByteCountStyle::file);
}

} // namespace

double freeShare(const std::optional<StepResult>& stepResult, const std::optional<DiskSpace>& diskSpace)
{
    // Cleanup data with a zero total falls through to the disk reading.
    if (const CleanupScanData* data = cleanupData(stepResult); data && data->totalBytes != 0)
        return share(data->totalBytes, data->usedBytes);
    if (diskSpace && diskSpace->total != 0)
        return share(diskSpace->total, diskSpace->used);
    return 0;
}

double ringProgress(ActionStatus status, const std::optional<StepResult>& stepResult, double scanProgress,
                    double fixProgress, const std::optional<DiskSpace>& diskSpace)
{
    switch (status) {
    case ActionStatus::scanning: return drawable(scanProgress);
    // The ring is empty after a scan and full after a clean. Statuses not listed show the free
    // share.
    case ActionStatus::scanCompleted: return 0;
    case ActionStatus::fixing: return drawable(fixProgress);
    case ActionStatus::fixCompleted: return 1;
    default: return drawable(freeShare(stepResult, diskSpace));
    }
}

Statistic cleanupActionStat(const std::optional<StepResult>& stepResult, ActionStatus status,
                            const std::optional<DiskSpace>& diskSpace)
{
    const CleanupScanData empty;
    const CleanupScanData* found = cleanupData(stepResult);
    const CleanupScanData& data = found ? *found : empty;
    const std::uint64_t cleanupAvailable = unusedBytes(data.totalBytes, data.usedBytes);
    // Example: cleanup total 0 and a disk reading of 1000 total, 600 used gives 400. Cleanup total
    // 0 and no reading gives 0.
    const std::uint64_t available = (data.totalBytes != 0 || !diskSpace)
                                        ? cleanupAvailable
                                        : unusedBytes(diskSpace->total, diskSpace->used);
    // Each key goes through CleanupTexts::shown before display.
    const auto text = [](const char* key) { return CleanupTexts::shown(QString::fromUtf8(key)); };

    switch (status) {
    case ActionStatus::scanCompleted:
        if (data.reclaimableBytes != 0)
            return {text("Average Space to be Reclaimed"), DSColor::Text::Warning, formatted(data.reclaimableBytes)};
        // With nothing reclaimable, the figure is the cleanup data's free space, never the disk
        // reading's.
        return {text("All Cleaned Up"), DSColor::Text::Positive, formatted(cleanupAvailable)};
    case ActionStatus::fixing:
        return {text("Space to be Reclaim"), DSColor::Text::Text90, formatted(data.reclaimableBytes)};
    case ActionStatus::fixCompleted:
        return {text("Has been Reclaimed"), DSColor::Text::Positive, formatted(data.cleanedBytesTotal)};
    default:
        return {text("Available Disk Space"), DSColor::Text::Positive, formatted(available)};
    }
}

QString cleanupActionImageName(const std::optional<StepResult>& stepResult, ActionStatus status)
{
    const QString initial = QStringLiteral("cleanup_action_card_initial");
    const QString healthy = QStringLiteral("cleanup_action_card_healthy");
    switch (status) {
    case ActionStatus::fixCompleted: return healthy;
    case ActionStatus::scanCompleted:
    case ActionStatus::fixing: {
        const CleanupScanData* data = cleanupData(stepResult);
        if (data && data->reclaimableBytes != 0)
            return QStringLiteral("cleanup_action_card_warning");
        // No data, or zero junk, large-and-old and duplicate counts, gives healthy. Counts with
        // zero reclaimable bytes keep the initial picture.
        const bool nothingCounted =
            !data || (data->junkFilesCount == 0 && data->largeAndOldFilesCount == 0 && data->duplicateGroups == 0);
        return nothingCounted ? healthy : initial;
    }
    default: return initial;
    }
}

std::optional<QString> lastScanText(ActionStatus status, const std::optional<Date>& date)
{
    // Any status but idle, or no date, gives no line.
    if (status != ActionStatus::idle || !date)
        return std::nullopt;
    // Converted to local time first, so the shown day follows the local zone.
    const QDate day = date->toQDateTime().toLocalTime().date();
    return CleanupTexts::shown(QStringLiteral("Last Scan date ")) + QLocale().toString(day, QLocale::ShortFormat);
}

ValueAndUnit splitValueAndUnit(const QString& value)
{
    // Empty pieces are dropped before the one split is spent, so leading
    // spaces never make an empty number.
    qsizetype start = 0;
    while (start < value.size() && value.at(start) == QLatin1Char(' '))
        ++start;
    const qsizetype space = value.indexOf(QLatin1Char(' '), start);
    if (start == value.size() || space < 0 || space + 1 == value.size())
        return {value, QString()};
    // Everything after the first space is the unit, so "1 K B" gives "1" and "K B".
    return {value.mid(start, space - start), value.mid(space + 1)};
}

} // namespace CleanupActionCardRules
