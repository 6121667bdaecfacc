#pragma once

#include "CardFront.h"
#include "shared/model/CardState.h"

#include "shared/model/DashboardMainStep.h"

#include <QString>

#include <optional>

namespace dashboardcards {

// Everything a result card shows at one moment, worked out from the shared
// dashboard state by the card factory's rules and the card's own.
struct CardPresentation {
    DashboardMainStep area = DashboardMainStep::cleanup;
    QString title;
    CardState state = CardState::idle;
    bool hasBack = false;
    bool hideActionButton = true;
    QString buttonTitle;
    QString backgroundImage;
    QString hoverImage;
    // The card's step progress, clamped into 0…1.
    double progress = 0;
    std::optional<CardFront> front;
    // The heading of the back ("Cleaning Breakdown"); empty without a back.
    QString backTitle;
    // The statistic under the rows (the cleanup card's); none for the others.
    std::optional<CardStat> backStat;

    bool operator==(const CardPresentation&) const = default;
};

} // namespace dashboardcards
