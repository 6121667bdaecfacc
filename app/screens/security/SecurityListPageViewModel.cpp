/*
 * Drives one list page, either the threats report or the quarantine, chosen by the
 * SecurityListKind given at construction. It reads its entries from the section's
 * SecurityViewModel, keeps the user's selection as a set of ids, and rebuilds m_rows from both
 * whenever a list changes or the selection moves. Actions run in two steps. handleBulkAction or
 * requestRowAction records the pending action and raises the confirmation; confirm then logs the
 * click, runs the matching SecurityViewModel method and updates the selection. Only entries whose
 * state isActionable for this list can be selected, and the bulk path acts only on those.
 */
#include "screens/security/SecurityListPageViewModel.h"

#include "screens/security/SecurityTexts.h"
#include "screens/security/SecurityViewModel.h"

#include <QVariantMap>

namespace {

QString pageName(SecurityListKind list)
{
    // Every kind other than threats counts as the quarantine page in the click log.
    return list == SecurityListKind::threats ? QStringLiteral("SecurityThreatsDetailPage")
                                             : QStringLiteral("SecurityQuarantineDetailPage");
}

// "delete" → "Delete", "delete" in bulk → "DeleteSelected".
QString capitalised(const QString& actionId)
{
    // Upper-cases only the first character; an empty id stays empty.
    return actionId.left(1).toUpper() + actionId.mid(1);
}

} // namespace

SecurityListPageViewModel::SecurityListPageViewModel(SecurityListKind list, SecurityViewModel* securityViewModel,
                                                     bool isSharedServices, QObject* parent)
    : QObject(parent)
    , m_list(list)
    , m_securityViewModel(securityViewModel)
    , m_isSharedServices(isSharedServices)
    , m_rows(list)
{
    // Either list's signal triggers a refresh, whichever list this page shows; stateChanged only
    // re-emits changed.
    connect(securityViewModel, &SecurityViewModel::allThreatsChanged, this, &SecurityListPageViewModel::refresh);
    connect(securityViewModel, &SecurityViewModel::quarantinedThreatsChanged, this, &SecurityListPageViewModel::refresh);
    connect(securityViewModel, &SecurityViewModel::stateChanged, this, &SecurityListPageViewModel::changed);
    // Builds the rows once, so the page has content before any signal arrives.
    refresh();
}

void SecurityListPageViewModel::refresh()
{
    // The selection is passed along so each row can show whether it is selected.
    m_rows.update(listedThreats(), m_selectedThreatIds);
    emit changed();
}

const std::vector<Threat>& SecurityListPageViewModel::listedThreats() const
{
    return m_list == SecurityListKind::threats ? m_securityViewModel->allThreats().threats
                                               : m_securityViewModel->quarantinedThreats().threats;
}

QString SecurityListPageViewModel::title() const
{
    return m_list == SecurityListKind::threats ? SecurityTexts::tr("Threats Report") : SecurityTexts::tr("Quarantine");
}

QString SecurityListPageViewModel::subtitle() const
{
    return SecurityTexts::tr("Review and choose proper action to threats");
}

int SecurityListPageViewModel::listedCount() const
{
    // Counts every listed entry, actionable or not, unlike threatsCount.
    return static_cast<int>(listedThreats().size());
}

int SecurityListPageViewModel::threatsCount() const
{
    const auto& threats = listedThreats();
    // Only entries actionable for this list count; a list of 5 with 2 not actionable gives 3.
    return static_cast<int>(std::count_if(threats.begin(), threats.end(),
                                          [this](const Threat& threat) { return isActionable(m_list, threat.state); }));
}

QString SecurityListPageViewModel::countText(qint64 count)
{
    // The number and the translated word are joined, never formatted: a
    // translation is text, not a format.
    return QString::number(count) + SecurityTexts::tr(" threats");
}

QString SecurityListPageViewModel::threatsCountText() const
{
    return countText(threatsCount());
}

bool SecurityListPageViewModel::isProcessing() const
{
    // Either a running scan or any operation in progress counts as processing.
    return m_securityViewModel->isScanning() || m_securityViewModel->hasOperationInProgress();
}

bool SecurityListPageViewModel::isAllSelected() const
{
    // By members: a selection that still holds an id that left the list is
    // not "all", whatever its size.
    QSet<QUuid> actionable;
    for (const Threat& threat : listedThreats())
        if (isActionable(m_list, threat.state))
            actionable.insert(threat.id);
    // An empty actionable set is never "all", so a list with nothing to act on shows as not all
    // selected.
    return !actionable.isEmpty() && actionable == m_selectedThreatIds;
}

QStringList SecurityListPageViewModel::actionIds() const
{
    if (m_list == SecurityListKind::threats)
        return {QStringLiteral("quarantine"), QStringLiteral("delete"), QStringLiteral("disinfect")};
    return {QStringLiteral("delete"), QStringLiteral("restore")};
}

QVariantList SecurityListPageViewModel::actions() const
{
    QVariantList entries;
    // Every action carries the same isEnabled value and takes its title from
    // ThreatRowLook::tooltipTitle for its id.
    for (const QString& id : actionIds())
        entries.append(QVariantMap{{QStringLiteral("id"), id},
                                   {QStringLiteral("title"), ThreatRowLook::tooltipTitle(id)},
                                   {QStringLiteral("isEnabled"), isActionEnabled()}});
    return entries;
}

bool SecurityListPageViewModel::shouldNavigateToHome() const
{
    // The threats page never asks to go home, and neither does the quarantine page when
    // isSharedServices is set.
    if (m_list == SecurityListKind::threats || m_isSharedServices)
        return false;
    const auto& threats = m_securityViewModel->allThreats().threats;
    // Otherwise the answer is true only when the threats list holds no entry in state new_; an
    // empty threats list gives true.
    return std::none_of(threats.begin(), threats.end(),
                        [](const Threat& threat) { return threat.state == ThreatState::new_; });
}

int SecurityListPageViewModel::quarantinedCount() const
{
    const auto& entries = m_securityViewModel->quarantinedThreats().threats;
    return static_cast<int>(std::count_if(entries.begin(), entries.end(), [](const Threat& threat) {
        // Entries still being moved into quarantine are counted here too.
        return threat.state == ThreatState::quarantined || threat.state == ThreatState::processingQuarantine;
    }));
}

void SecurityListPageViewModel::toggleSelection(const QString& threatId)
{
    // A string that is not a valid uuid gives a null QUuid, which matches no entry, so the call
    // then does nothing.
    const QUuid id(threatId);
    const auto& threats = listedThreats();
    const auto threat = std::find_if(threats.begin(), threats.end(), [&](const Threat& candidate) { return candidate.id == id; });
    // Unknown ids and non-actionable entries are ignored, so only ids actionable when picked enter
    // the selection.
    if (threat == threats.end() || !isActionable(m_list, threat->state))
        return;
    // remove returns false when the id was not selected, and only then is the id inserted, so each
    // call toggles it.
    if (!m_selectedThreatIds.remove(id))
        m_selectedThreatIds.insert(id);
    refresh();
}

void SecurityListPageViewModel::setAllSelected(bool selected)
{
    // Cleared first, so ids that have left the list do not linger in either case.
    m_selectedThreatIds.clear();
    if (selected)
        for (const Threat& threat : listedThreats())
            if (isActionable(m_list, threat.state))
                m_selectedThreatIds.insert(threat.id);
    refresh();
}

std::optional<SecurityListPageViewModel::Work> SecurityListPageViewModel::workFor(const QString& actionId) const
{
    // The action must belong to this list, so "restore" on the threats page, or "quarantine" or
    // "disinfect" on the quarantine page, gives none.
    if (!actionIds().contains(actionId))
        return std::nullopt;
    if (actionId == QLatin1String("quarantine"))
        return &SecurityViewModel::quarantineThreats;
    if (actionId == QLatin1String("delete"))
        return &SecurityViewModel::deleteThreats;
    if (actionId == QLatin1String("restore"))
        return &SecurityViewModel::restoreThreats;
    // Disinfect is the only id left once the checks above have failed.
    return &SecurityViewModel::disinfectThreats;
}

QString SecurityListPageViewModel::buttonName(const QString& actionId, bool bulk) const
{
    return capitalised(actionId) + (bulk ? QStringLiteral("Selected") : QString());
}

void SecurityListPageViewModel::handleBulkAction(const QString& actionId)
{
    // An unknown action raises no confirmation.
    if (!workFor(actionId))
        return;
    m_confirmingAction = actionId;
    // confirm reads this flag to choose between the selection and the pending id.
    m_confirmingSingle = false;
    emit confirmationChanged();
}

void SecurityListPageViewModel::requestRowAction(const QString& actionId, const QString& threatId)
{
    if (!workFor(actionId))
        return;
    // The id is stored before the confirmation appears; a string that is not a uuid is stored as a
    // null QUuid.
    m_pendingThreatId = QUuid(threatId);
    m_confirmingAction = actionId;
    m_confirmingSingle = true;
    emit confirmationChanged();
}

void SecurityListPageViewModel::confirm()
{
    // Both values are copied first because cancelConfirmation clears the action before the work
    // runs.
    const QString action = m_confirmingAction;
    const bool single = m_confirmingSingle;
    cancelConfirmation();
    // Nothing was being confirmed, for example a second confirm after the first.
    if (action.isEmpty())
        return;
    if (!single) {
        performBulkAction(action);
        return;
    }
    if (!m_pendingThreatId)
        return;
    const QUuid id = *m_pendingThreatId;
    // Cleared before the work runs, so a later confirm cannot repeat it.
    m_pendingThreatId.reset();
    performSingleAction(action, id);
}

void SecurityListPageViewModel::cancelConfirmation()
{
    // Returns without emitting when no confirmation is up.
    if (m_confirmingAction.isEmpty())
        return;
    // The pending id stays until the next row action replaces it.
    m_confirmingAction.clear();
    emit confirmationChanged();
}

void SecurityListPageViewModel::performBulkAction(const QString& actionId)
{
    const auto work = workFor(actionId);
    if (!work || m_selectedThreatIds.isEmpty())
        return;
    // Recomputed against the current list, so ids whose entries left the list or stopped being
    // actionable are dropped. If none remain, nothing is logged or run.
    QSet<QUuid> ids;
    for (const Threat& threat : listedThreats())
        if (m_selectedThreatIds.contains(threat.id) && isActionable(m_list, threat.state))
            ids.insert(threat.id);
    if (ids.isEmpty())
        return;
    // The click is logged only when the work is about to run.
    m_securityViewModel->trackClick(pageName(m_list), buttonName(actionId, true));
    (m_securityViewModel->**work)(ids);
    // The whole selection is cleared, including any ids filtered out above.
    m_selectedThreatIds.clear();
    refresh();
}

void SecurityListPageViewModel::performSingleAction(const QString& actionId, const QUuid& threatId)
{
    const auto work = workFor(actionId);
    if (!work)
        return;
    m_securityViewModel->trackClick(pageName(m_list), buttonName(actionId, false));
    (m_securityViewModel->**work)({threatId});
    // Only this id leaves the selection; other selected rows stay selected.
    m_selectedThreatIds.remove(threatId);
    refresh();
}

void SecurityListPageViewModel::viewQuarantine()
{
    // Does nothing until the section sets the callback.
    if (onViewQuarantineTapped)
        onViewQuarantineTapped();
}
