#pragma once

#include "shared/model/Date.h"
#include "shared/model/SecurityViewState.h"

#include <QColor>
#include <QString>

#include <optional>

// The rules of the Security home page, its status circle and its two review
// cards, as plain functions of the view state and the counts.
namespace SecurityHomeLook {

QString title(const SecurityViewState& state);
// The error text itself in the error state (or the default one), the warning
// sentence for threats found, else the state's line.
QString subtitle(const SecurityViewState& state, const std::optional<QString>& errorMessage);
QString actionButtonTitle(const SecurityViewState& state);
// "Malware Database Updated  dd/MM/yyyy", none without a date.
std::optional<QString> databaseUpdateText(const std::optional<Date>& date);

QString circleImageName(const SecurityViewState& state);
QColor glowColor(const SecurityViewState& state);
bool showsRing(const SecurityViewState& state);

// The threats card.
QString threatsIcon(const SecurityViewState& state);
// "Last Scan", then two spaces and the date as M/d/yyyy when there is one.
QString lastScanText(const std::optional<Date>& date);
enum class ThreatsSubtitle { reviewLink, lastScanLine, newThreatsFoundLine };
ThreatsSubtitle threatsSubtitle(const SecurityViewState& state, bool hasLastScanDate);
bool threatsCardOpensOnClick(const SecurityViewState& state, int threatsCount);

// The quarantine card.
QString quarantineIcon(int quarantineCount);
bool quarantineLinkIsActive(const SecurityViewState& state, int quarantineCount);
bool quarantineCardOpensOnClick(const SecurityViewState& state, int quarantineCount);

// Both cards: the hover picture shows only over a card with a count and no scan.
bool showsHoverBackground(const SecurityViewState& state, int count, bool isHovered);

} // namespace SecurityHomeLook
