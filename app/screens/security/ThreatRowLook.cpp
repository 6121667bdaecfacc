/*
 * Maps a threat's state and the list it sits in to what its row shows: either an outcome text that
 * closes the row, or an optional failure note with the row's action buttons and their spinner and
 * disabled flags. ThreatRowsModel calls of once for each role it serves, so the result depends
 * only on the two arguments. tooltipTitle reads an action back out of a button's icon name, and
 * isActionable decides what a list page may select.
 */
#include "screens/security/ThreatRowLook.h"

#include "screens/security/SecurityTexts.h"

namespace {

// The icon names follow the action word: "delete" gives security_threat_row_delete and
// security_threat_row_delete_hover. The button spins when the state is its own action's processing
// state. isOtherProcessing starts false and is set by the loop in of.
ThreatRowButton button(const QString& action, ThreatState state, ThreatState processing)
{
    const QString icon = QStringLiteral("security_threat_row_") + action;
    return {action, icon, icon + QStringLiteral("_hover"), state == processing, false};
}

// Deleted closes a row in either list. Quarantined and disinfected close only a row of the threats
// list, and restored closes only a quarantine row. Any other state gets no status text and keeps
// its buttons.
std::optional<QString> statusTextOf(SecurityListKind list, ThreatState state)
{
    if (state == ThreatState::deleted)
        return SecurityTexts::tr("Deleted");
    if (list == SecurityListKind::threats) {
        if (state == ThreatState::quarantined)
            return SecurityTexts::tr("Quarantined");
        if (state == ThreatState::disinfected)
            return SecurityTexts::tr("Disinfected");
    } else if (state == ThreatState::restored) {
        return SecurityTexts::tr("Restored");
    }
    return std::nullopt;
}

} // namespace

ThreatRowLook ThreatRowLook::of(SecurityListKind list, ThreatState state)
{
    ThreatRowLook look;
    look.statusText = statusTextOf(list, state);
    // A row with an outcome text cannot be checked and gets neither buttons nor a failure note.
    look.isCheckboxEnabled = !look.statusText;
    if (look.statusText)
        return look;
    look.failureNote = failureText(state);
    if (list == SecurityListKind::threats) {
        look.buttons = {button(QStringLiteral("quarantine"), state, ThreatState::processingQuarantine),
                        button(QStringLiteral("delete"), state, ThreatState::processingDelete),
                        button(QStringLiteral("disinfect"), state, ThreatState::processingDisinfect)};
    } else {
        look.buttons = {button(QStringLiteral("delete"), state, ThreatState::processingDelete),
                        button(QStringLiteral("restore"), state, ThreatState::processingRestore)};
    }
    // Each button is disabled while any other button of the same row is processing. For example,
    // in processingDelete on the threats list, quarantine and disinfect get isOtherProcessing,
    // while delete itself shows the spinner.
    for (auto& candidate : look.buttons)
        for (const auto& other : look.buttons)
            if (&other != &candidate && other.isProcessing)
                candidate.isOtherProcessing = true;
    return look;
}

QString ThreatRowLook::tooltipTitle(const QString& normalIcon)
{
    if (normalIcon.contains(QLatin1String("quarantine")))
        return SecurityTexts::tr("Quarantine");
    if (normalIcon.contains(QLatin1String("delete")))
        return SecurityTexts::tr("Delete");
    if (normalIcon.contains(QLatin1String("disinfect")))
        return SecurityTexts::tr("Disinfect");
    if (normalIcon.contains(QLatin1String("restore")))
        return SecurityTexts::tr("Restore");
    return {};
}

bool isActionable(SecurityListKind list, ThreatState state)
{
    if (isFailed(state))
        return true;
    return list == SecurityListKind::threats ? state == ThreatState::new_ : state == ThreatState::quarantined;
}
