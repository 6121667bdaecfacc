/*
 * Holds one category card's snapshot: the cleanup summary taken from a step result, the card state
 * and the category. The constructor fixes the metric status once from the summary and the
 * category's count. Every text, icon, image and flag is then derived on demand from those values.
 */
#include "CleanupCardModel.h"

#include "CleanupTexts.h"

#include "shared/formatting/Formatting.h"

namespace {

// A result without cleanup data counts the same as no result.
std::optional<CleanupScanData> cleanupData(const std::optional<StepResult>& result)
{
    if (!result)
        return std::nullopt;
    if (const CleanupScanData* data = result->data.cleanup())
        return *data;
    return std::nullopt;
}

QString typeWord(CleanupUiSubStepId type)
{
    switch (type) {
    case CleanupUiSubStepId::junkFiles: return QStringLiteral("junk");
    case CleanupUiSubStepId::largeAndOldFiles: return QStringLiteral("largeAndOld");
    case CleanupUiSubStepId::duplicateFiles: return QStringLiteral("duplicates");
    }
    return {};
}

QString statusWord(CleanupMetricStatus status)
{
    switch (status) {
    case CleanupMetricStatus::clean: return QStringLiteral("healthy");
    case CleanupMetricStatus::needsReview: return QStringLiteral("warning");
    case CleanupMetricStatus::initial: return QStringLiteral("initial");
    }
    return {};
}

QString invitation(CleanupUiSubStepId type)
{
    switch (type) {
    case CleanupUiSubStepId::junkFiles:
        return QStringLiteral("Remove Junk Files now to free up space\nand keep your device running\nat peak performance!");
    case CleanupUiSubStepId::largeAndOldFiles:
        return QStringLiteral("Review Large & Old Files to free up space\nand keep your Mac\noptimized.");
    case CleanupUiSubStepId::duplicateFiles:
        return QStringLiteral("Remove Duplicates to free space instantly\nand keep your library neat and organized!");
    }
    return {};
}

} // namespace

CleanupCardModel::CleanupCardModel(CleanupUiSubStepId type, const std::optional<StepResult>& stepResult,
                                   CardState uiState)
    : scanData(cleanupData(stepResult))
    , uiState(uiState)
    , type(type)
{
    // No summary gives initial; a count above 0 gives needsReview; 0 (or a negative count) gives
    // clean.
    if (!scanData)
        status = CleanupMetricStatus::initial;
    else
        status = count() > 0 ? CleanupMetricStatus::needsReview : CleanupMetricStatus::clean;
}

std::int64_t CleanupCardModel::count() const
{
    if (!scanData)
        return 0;
    switch (type) {
    case CleanupUiSubStepId::junkFiles: return scanData->junkFilesCount;
    case CleanupUiSubStepId::largeAndOldFiles: return scanData->largeAndOldFilesCount;
    // Duplicates are counted in groups, not files.
    case CleanupUiSubStepId::duplicateFiles: return scanData->duplicateGroups;
    }
    return 0;
}

std::uint64_t CleanupCardModel::bytes() const
{
    if (!scanData)
        return 0;
    switch (type) {
    case CleanupUiSubStepId::junkFiles: return scanData->junkBytes;
    case CleanupUiSubStepId::largeAndOldFiles: return scanData->largeAndOldBytes;
    case CleanupUiSubStepId::duplicateFiles: return scanData->duplicateBytes;
    }
    return 0;
}

std::int64_t CleanupCardModel::cleanedCount() const
{
    if (!scanData)
        return 0;
    switch (type) {
    case CleanupUiSubStepId::junkFiles: return scanData->junkFilesCleaned;
    case CleanupUiSubStepId::largeAndOldFiles: return scanData->largeAndOldFilesCleaned;
    case CleanupUiSubStepId::duplicateFiles: return scanData->duplicateCleaned;
    }
    return 0;
}

QString CleanupCardModel::title() const
{
    switch (type) {
    case CleanupUiSubStepId::junkFiles: return CleanupTexts::shown(QStringLiteral("Junk Files"));
    case CleanupUiSubStepId::largeAndOldFiles: return CleanupTexts::shown(QStringLiteral("Large & Old Files"));
    case CleanupUiSubStepId::duplicateFiles: return CleanupTexts::shown(QStringLiteral("Duplicate Files"));
    }
    return {};
}

QString CleanupCardModel::statusText() const
{
    switch (status) {
    case CleanupMetricStatus::clean: return CleanupTexts::shown(QStringLiteral("Cleaned Successfully"));
    case CleanupMetricStatus::needsReview: return CleanupTexts::shown(QStringLiteral("Review Recommended"));
    case CleanupMetricStatus::initial: return CleanupTexts::shown(invitation(type));
    }
    return {};
}

QString CleanupCardModel::subtitle() const
{
    const QString clean = CleanupTexts::shown(QStringLiteral("Clean"));
    // True once at least one item of this category was cleaned; always false without a summary.
    const bool somethingCleaned = scanData && cleanedCount() >= 1;
    switch (uiState) {
    case CardState::scanCompleted:
        // After a scan a clean category shows the short "Clean"; the other statuses show their own
        // text.
        return status == CleanupMetricStatus::clean ? clean : statusText();
    case CardState::fixCompleted:
        // The junk card never says "Clean" after a clean: its verdict then
        // reads "Cleaned Successfully" anyway.
        if (type != CleanupUiSubStepId::junkFiles && status == CleanupMetricStatus::clean)
            return clean;
        // For example, a junk card with 0 found and 5 cleaned reads "Cleaned Successfully", and
        // one with 2 found and 0 cleaned reads "Review Recommended".
        return somethingCleaned ? CleanupTexts::shown(QStringLiteral("Cleaned Successfully")) : statusText();
    default:
        // Idle and in-progress states show the status text, which is the invitation while there is
        // no summary.
        return statusText();
    }
}

DSColor::Text CleanupCardModel::subtitleColor() const
{
    return status == CleanupMetricStatus::clean ? DSColor::Text::Positive : DSColor::Text::Subheader;
}

QString CleanupCardModel::iconName() const
{
    return QStringLiteral("cleanup_") + typeWord(type) + QLatin1Char('_') + statusWord(status);
}

QString CleanupCardModel::valueText() const
{
    // "0 GB" follows from the count alone, even when the byte total is non-zero.
    if (!scanData)
        return CleanupTexts::shown(QStringLiteral("Searching…"));
    if (count() == 0)
        return CleanupTexts::shown(QStringLiteral("0 GB"));
    return formatUnsignedByteCount(bytes(), ByteCountStyle::file);
}

QString CleanupCardModel::backgroundImageName() const
{
    // Junk and duplicate cards share the duplicate background.
    return type == CleanupUiSubStepId::largeAndOldFiles ? QStringLiteral("cleanup_card_largeAndOld_bg")
                                                        : QStringLiteral("cleanup_card_duplicate_bg");
}

QString CleanupCardModel::hoverImageName() const
{
    return type == CleanupUiSubStepId::largeAndOldFiles ? QStringLiteral("cleanup_card_largeAndOld_hover")
                                                        : QStringLiteral("cleanup_card_duplicate_hover");
}

bool CleanupCardModel::isTappable() const
{
    // Only a category that needs review, after a scan or a clean, can be opened.
    return status == CleanupMetricStatus::needsReview
           && (uiState == CardState::scanCompleted || uiState == CardState::fixCompleted);
}

CleanupCardModel::Layout CleanupCardModel::layout() const
{
    switch (uiState) {
    case CardState::idle:
    case CardState::scanInProgress: return Layout::subtitleBeside;
    case CardState::scanCompleted:
    case CardState::fixInProgress:
    case CardState::fixCompleted: return Layout::subtitleAndValue;
    // Any other card state shows the title alone.
    default: return Layout::titleOnly;
    }
}
