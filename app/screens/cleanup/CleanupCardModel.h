#pragma once

#include "shared/model/CardState.h"

#include "design/DSColor.h"
#include "shared/model/CleanupMetricStatus.h"
#include "shared/model/CleanupScanData.h"
#include "shared/model/CleanupUiSubStepId.h"
#include "shared/model/StepResult.h"

#include <QString>

#include <cstdint>
#include <optional>

// One category card of the Cleanup page (junk files, large and old files,
// duplicates): an immutable snapshot of the category's figures and the flow's
// card state, from which every text, colour and picture of the card follows.
struct CleanupCardModel {
    // Where the card lays out its subtitle.
    enum class Layout {
        // Badge and title only (a failed or cancelled run).
        titleOnly,
        // The subtitle beside the title (before and during a scan).
        subtitleBeside,
        // The subtitle over the amount, on the right (after a scan, during and after a clean).
        subtitleAndValue,
    };

    // The cleanup counters of the latest cleanup result; none without a result
    // or when its data is not the cleanup case.
    std::optional<CleanupScanData> scanData;
    CleanupMetricStatus status = CleanupMetricStatus::initial;
    CardState uiState = CardState::idle;
    CleanupUiSubStepId type = CleanupUiSubStepId::junkFiles;

    CleanupCardModel(CleanupUiSubStepId type, const std::optional<StepResult>& stepResult, CardState uiState);

    QString title() const;
    QString subtitle() const;
    DSColor::Text subtitleColor() const;
    // "cleanup_junk_warning" and the like.
    QString iconName() const;
    // The amount found: "Searching…" without data, "0 GB" with nothing found.
    QString valueText() const;
    QString backgroundImageName() const;
    QString hoverImageName() const;
    // Whether a click opens the category's review: only a category that needs
    // review, after a scan or a clean.
    bool isTappable() const;
    Layout layout() const;

    bool operator==(const CleanupCardModel&) const = default;

private:
    // The category's invitation, verdict or "Cleaned Successfully".
    QString statusText() const;
    std::int64_t count() const;
    std::uint64_t bytes() const;
    std::int64_t cleanedCount() const;
};
