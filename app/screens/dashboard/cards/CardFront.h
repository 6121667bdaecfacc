#pragma once

#include "CardTexts.h"

#include <QString>

#include <optional>

namespace dashboardcards {

// What the front of a result card shows under its title: a status line with
// its colour and picture, and a statistic (a figure over a description with
// an optional word in its own colour). Absent (std::nullopt) where a card has
// nothing to show, and then the face is empty.
struct CardFront {
    QString title;
    QString statusText;
    DSColor::Text statusColor = DSColor::Text::Warning;
    QString iconName;
    std::optional<QString> statValue;
    QString description;
    // Shown right after the description, also when empty.
    std::optional<QString> highlightedWord;
    std::optional<DSColor::Text> highlightedColor;

    bool operator==(const CardFront&) const = default;
};

// The statistic of a card back: a figure (possibly none) over a description.
struct CardStat {
    std::optional<QString> value;
    QString description;

    bool operator==(const CardStat&) const = default;
};

// A figure split at its first space into number and unit ("1.2 GB" → "1.2",
// "GB"); anything that is not exactly two pieces stays whole, with no unit.
struct ValueAndUnit {
    QString number;
    QString unit;

    bool operator==(const ValueAndUnit&) const = default;
};
ValueAndUnit splitValueAndUnit(const QString& value);

// Whether a statistic's figure line is drawn: a value with more than white space.
bool showsValueLine(const std::optional<QString>& value);

} // namespace dashboardcards
