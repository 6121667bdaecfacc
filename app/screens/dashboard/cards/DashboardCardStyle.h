#pragma once

#include "shared/model/CardState.h"

#include <QColor>

namespace dashboardcards {

// How a card in a state looks, and whether it takes the pointer at all.
struct DashboardCardStyle {
    QColor borderColor;
    QColor backgroundColor;
    double contentOpacity = 1.0;
    bool isInteractive = false;

    bool operator==(const DashboardCardStyle&) const = default;
};

DashboardCardStyle style(CardState state);

} // namespace dashboardcards
