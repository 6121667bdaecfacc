#pragma once

#include "shared/model/ThreatState.h"

#include <QString>

#include <optional>
#include <vector>

// Which list a row belongs to: the threats found, or the quarantine.
enum class SecurityListKind { threats, quarantine };

// One icon button of a row's action panel.
struct ThreatRowButton {
    QString action;      // "quarantine", "delete", "disinfect" or "restore"
    QString normalIcon;
    QString hoverIcon;
    bool isProcessing = false;      // this action runs for the row: the spinner shows
    bool isOtherProcessing = false; // another action of the row runs: disabled

    bool operator==(const ThreatRowButton&) const = default;
};

// What a row shows for its threat's state: the outcome that closes the item in
// its list, or the remaining buttons after the failure note of a failed state.
struct ThreatRowLook {
    std::optional<QString> statusText;
    bool isCheckboxEnabled = true;
    std::optional<QString> failureNote;
    std::vector<ThreatRowButton> buttons;

    static ThreatRowLook of(SecurityListKind list, ThreatState state);
    // "Quarantine", "Delete", "Disinfect", "Restore" by the icon's name, the
    // first word found in that order; empty for any other name.
    static QString tooltipTitle(const QString& normalIcon);
};

// Whether a list page can select and act on an item in `state`: a new threat or
// a quarantined entry, and in either list an item whose last action failed.
bool isActionable(SecurityListKind list, ThreatState state);
