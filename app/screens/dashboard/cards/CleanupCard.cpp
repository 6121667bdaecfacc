/*
 * Builds the Cleanup result card. CleanupCardModel::make turns the area's step result and the
 * card's UI state into a model with the scan figures and a reclaimable grade. The cleanupcard
 * functions read that model for the front face, the three back rows, the back statistic and each
 * row's destination. CleanupRowProvider maps a row id string back to an icon and a title. Row ids
 * are the raw values of CleanupUiSubStepId, and rows() and the provider both get them from
 * rawId().
 */
#include "CleanupCard.h"

#include "shared/formatting/Formatting.h"

namespace dashboardcards {

namespace {

// One GiB in bytes, the unit of the reclaimable thresholds.
constexpr std::uint64_t kGiB = 1024ull * 1024 * 1024;

QString fileBytes(std::uint64_t bytes)
{
    return formatUnsignedByteCount(bytes, ByteCountStyle::file);
}

// Built from data() and size(), so no terminating null is needed.
QString rawId(CleanupUiSubStepId id)
{
    return QString::fromUtf8(rawValue(id).data(), qsizetype(rawValue(id).size()));
}

// Counts both during a fix and after it.
bool isFixing(CardState state)
{
    return state == CardState::fixInProgress || state == CardState::fixCompleted;
}

// A row that counts what it found: its size, or "Clean" when it found nothing.
std::optional<StyledText> countedSubtitle(std::int64_t count, std::uint64_t bytes)
{
    // The count decides, not the size: a row with items worth 0 bytes shows the formatted zero
    // size, not "Clean".
    if (count != 0)
        return StyledText{fileBytes(bytes), DSColor::Text::Text80};
    return StyledText{cardText("Clean"), DSColor::Text::Positive};
}

std::optional<StyledText> reviewLink(CardState state, std::int64_t count)
{
    // A link appears only after a completed fix, and only on a row that found at least one item.
    if (state == CardState::fixCompleted && count >= 1)
        return StyledText{cardText("Review"), DSColor::Text::Link};
    return std::nullopt;
}

DashboardComponentStatus::Value foundStatus(std::int64_t count)
{
    // Zero or a negative count reads Good.
    return count > 0 ? DashboardComponentStatus::Warning : DashboardComponentStatus::Good;
}

} // namespace

// Any other step, or data without cleanup figures, is not applicable. The thresholds work like
// this: 12 GiB is high; exactly 10 GiB is only average, because the high test is strictly greater;
// 500 MiB is low; 0 bytes is clean.
ReclaimableStatus reclaimableStatus(DashboardMainStep step, const ScanStepData* data)
{
    if (step != DashboardMainStep::cleanup || !data || !data->cleanup())
        return ReclaimableStatus::notApplicable;
    const std::uint64_t bytes = data->cleanup()->reclaimableBytes;
    if (bytes > 10 * kGiB)
        return ReclaimableStatus::high;
    if (bytes >= kGiB)
        return ReclaimableStatus::average;
    if (bytes >= 1)
        return ReclaimableStatus::low;
    return ReclaimableStatus::clean;
}

CleanupCardModel CleanupCardModel::make(const std::optional<StepResult>& result, CardState uiState)
{
    CleanupCardModel model;
    // scanData stays empty without a result or with another area's data; front(), rows() and
    // backStat() then show nothing.
    if (result && result->data.cleanup())
        model.scanData = *result->data.cleanup();
    model.status = reclaimableStatus(DashboardMainStep::cleanup, result ? &result->data : nullptr);
    // A failed scan records the area's empty data: all zeros, which would
    // read "Clean". It found nothing because it did not run to its end.
    if (result && result->state == StepState::failed)
        model.status = ReclaimableStatus::notApplicable;
    model.uiState = uiState;
    return model;
}

QString CleanupRowProvider::iconName(const QString& id, DashboardComponentStatus::Value status) const
{
    // Unrecognised ids share the junk prefix with the junk row. For example, (duplicates id, Good)
    // gives "duplicates_healthy", and NotAvailable gives the "_disabled" icon.
    QString prefix = QStringLiteral("junk");
    if (id == rawId(CleanupUiSubStepId::largeAndOldFiles))
        prefix = QStringLiteral("large");
    else if (id == rawId(CleanupUiSubStepId::duplicateFiles))
        prefix = QStringLiteral("duplicates");
    switch (status) {
    case DashboardComponentStatus::Critical: return prefix + QStringLiteral("_critical");
    case DashboardComponentStatus::Warning: return prefix + QStringLiteral("_warning");
    case DashboardComponentStatus::Good: return prefix + QStringLiteral("_healthy");
    case DashboardComponentStatus::NotAvailable: break;
    }
    return prefix + QStringLiteral("_disabled");
}

QString CleanupRowProvider::title(const QString& id) const
{
    if (id == rawId(CleanupUiSubStepId::largeAndOldFiles))
        return cardText("Large & Old Files");
    if (id == rawId(CleanupUiSubStepId::duplicateFiles))
        return cardText("Duplicate Files");
    return cardText("Junk Files");
}

namespace cleanupcard {

QString title()
{
    return cardText("Cleanup");
}

// Without scan data there is no face at all. A not-applicable grade still gets a face, with a
// warning grade and an empty figure.
std::optional<CardFront> front(const CleanupCardModel& model)
{
    if (!model.scanData)
        return std::nullopt;
    const CleanupScanData& data = *model.scanData;
    CardFront face;
    face.title = title();
    const auto grade = [&face](const char* text, DSColor::Text colour, const char* icon) {
        face.statusText = cardText(text);
        face.statusColor = colour;
        face.iconName = QString::fromLatin1(icon);
    };
    switch (model.status) {
    case ReclaimableStatus::high: grade("High Space to be Reclaimed", DSColor::Text::Critical, "cleanup_critical"); break;
    case ReclaimableStatus::average: grade("Average Space to be Reclaimed", DSColor::Text::Warning, "cleanup_warning"); break;
    case ReclaimableStatus::low: grade("Low Space to be Reclaimed", DSColor::Text::Warning, "cleanup_warning"); break;
    case ReclaimableStatus::clean: grade("Clean", DSColor::Text::Positive, "cleanup_healthy"); break;
    case ReclaimableStatus::notApplicable:
        grade("No Cleanup Data Available", DSColor::Text::Warning, "cleanup_unknown");
        break;
    }
    // Once any junk was cleaned, the status line reads this whatever the grade, while the colour
    // and icon keep the grade's.
    if (data.junkFilesCleaned >= 1)
        face.statusText = cardText("Junk Files Cleaned");

    if (model.status == ReclaimableStatus::notApplicable) {
        // Nothing was measured: no figure, and no verdict on the computer.
        face.statValue = QString();
        return face;
    }
    if (data.reclaimableItems == 0) {
        face.statValue = QString();
    } else {
        // After a completed fix the figure is what was cleaned; otherwise it is what can be
        // reclaimed. A zero total shows an empty figure rather than a zero size.
        const std::uint64_t bytes = model.uiState == CardState::fixCompleted ? data.cleanedBytesTotal : data.reclaimableBytes;
        face.statValue = bytes == 0 ? QString() : fileBytes(bytes);
    }

    // Nothing reclaimable reads "Well" in every state. A clean grade reads "Well" only until a fix
    // completes. For example, 3 items, fixCompleted and clean gives "Reclaimed".
    const bool performsWell = data.reclaimableItems == 0
        || (model.uiState != CardState::fixCompleted && model.status == ReclaimableStatus::clean);
    if (performsWell) {
        face.description = cardText("Your Mac Is Performing ");
        face.highlightedWord = cardText("Well");
        face.highlightedColor = DSColor::Text::Positive;
    } else if (model.uiState == CardState::fixCompleted) {
        face.description = cardText("Reclaimed");
    } else {
        face.description = cardText("Can be Reclaimed");
    }
    return face;
}

std::vector<SubstepRowModel> rows(const CleanupCardModel& model)
{
    if (!model.scanData)
        return {};
    const CleanupScanData& data = *model.scanData;
    const CardState state = model.uiState;

    SubstepRowModel junk;
    junk.id = rawId(CleanupUiSubStepId::junkFiles);
    // Only the junk row turns good during and after a fix; the other two keep their found status.
    junk.status = isFixing(state) ? DashboardComponentStatus::Good : foundStatus(data.junkFilesCount);
    junk.subtitle = countedSubtitle(data.junkFilesCount, data.junkBytes);
    junk.actionTitle = reviewLink(state, data.junkFilesCount);

    SubstepRowModel largeOld;
    largeOld.id = rawId(CleanupUiSubStepId::largeAndOldFiles);
    largeOld.status = foundStatus(data.largeAndOldFilesCount);
    largeOld.subtitle = countedSubtitle(data.largeAndOldFilesCount, data.largeAndOldBytes);
    largeOld.actionTitle = reviewLink(state, data.largeAndOldFilesCount);

    SubstepRowModel duplicates;
    duplicates.id = rawId(CleanupUiSubStepId::duplicateFiles);
    duplicates.status = foundStatus(data.duplicateGroups);
    duplicates.subtitle = countedSubtitle(data.duplicateGroups, data.duplicateBytes);
    duplicates.actionTitle = reviewLink(state, data.duplicateGroups);

    return {junk, largeOld, duplicates};
}

CardStat backStat(const CleanupCardModel& model)
{
    if (!model.scanData)
        return {std::nullopt, QStringLiteral(" ")};
    const CleanupScanData& data = *model.scanData;
    // A nonzero size or a nonzero count shows the figure, so items worth 0 bytes still print a
    // zero size. During or after a fix the text says "Manually".
    if (data.reclaimableBytes != 0 || data.reclaimableItems != 0) {
        const char* description = isFixing(model.uiState) ? "Can be Reclaimed Manually" : "Can be Reclaimed";
        return {fileBytes(data.reclaimableBytes), cardText(description)};
    }
    return {std::nullopt, cardText("No Space to Reclaim")};
}

ResultCardDestination::Value destination(CleanupUiSubStepId row)
{
    switch (row) {
    case CleanupUiSubStepId::junkFiles: return ResultCardDestination::CleanupJunkFiles;
    case CleanupUiSubStepId::largeAndOldFiles: return ResultCardDestination::CleanupLargeAndOldFiles;
    case CleanupUiSubStepId::duplicateFiles: return ResultCardDestination::CleanupDuplicates;
    }
    // Reached only for a row value outside the enumerators.
    return ResultCardDestination::CleanupJunkFiles;
}

} // namespace cleanupcard

} // namespace dashboardcards
