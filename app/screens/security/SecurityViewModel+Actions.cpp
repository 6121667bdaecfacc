/*
 * Runs the four threat actions through the security service. Each public call logs and starts a
 * detached task, which awaits the service's work, re-reads the service's lists and reports to
 * analytics how many of the given threats ended in that action's failed state. Actions over two or
 * more threats also count themselves in m_operationsInFlight while they run.
 */
#include "screens/security/SecurityViewModel.h"

#include "engine/logging/DashboardLogger.h"
#include "engine/viewmodel/AnalyticsEventSending.h"
#include "shared/async/DetachedTask.h"

#include <QPointer>

namespace {

struct ActionMembers {
    QString logText;
    ThreatState failedState;
    bool searchesQuarantine;
    QString eventMessage;
    QString featureName;
};

} // namespace

// Looked up by the integer value of the ThreatAction. 0, 1 and 2 give the quarantine, delete and
// restore members, and any other value gives the disinfect ones.
static ActionMembers membersOf(int action)
{
    switch (action) {
    case 0:
        return {QStringLiteral("📦 Quarantining "), ThreatState::failedQuarantine, false,
                QStringLiteral(" threat(s) failed to quarantine"), QStringLiteral("Quarantine")};
    case 1:
        return {QStringLiteral("\U0001F5D1 Deleting "), ThreatState::failedDelete, true,
                QStringLiteral(" threat(s) failed to delete"), QStringLiteral("DeleteThreat")};
    case 2:
        return {QStringLiteral("\u21A9\uFE0F Restoring "), ThreatState::failedRestore, true,
                QStringLiteral(" threat(s) failed to restore"), QStringLiteral("RestoreThreat")};
    default:
        return {QStringLiteral("💊 Disinfecting "), ThreatState::failedDisinfect, false,
                QStringLiteral(" threat(s) failed to disinfect"), QStringLiteral("DisinfectThreat")};
    }
}

void SecurityViewModel::quarantineThreats(const QSet<QUuid>& ids)
{
    startThreatAction(ThreatAction::quarantine, ids);
}

void SecurityViewModel::deleteThreats(const QSet<QUuid>& ids)
{
    startThreatAction(ThreatAction::remove, ids);
}

void SecurityViewModel::restoreThreats(const QSet<QUuid>& ids)
{
    startThreatAction(ThreatAction::restore, ids);
}

void SecurityViewModel::disinfectThreats(const QSet<QUuid>& ids)
{
    startThreatAction(ThreatAction::disinfect, ids);
}

void SecurityViewModel::startThreatAction(ThreatAction action, const QSet<QUuid>& ids)
{
    const ActionMembers members = membersOf(static_cast<int>(action));
    DashboardLogger::viewModel().info(members.logText + QString::number(ids.size()) + QStringLiteral(" threats"));
    startDetached(runThreatAction(action, ids));
}

QCoro::Task<void> SecurityViewModel::runThreatAction(ThreatAction action, QSet<QUuid> ids)
{
    // The task outlives this call. The guard tells whether the view model was destroyed while the
    // work ran, and the shared pointer keeps the service alive until then.
    const QPointer<SecurityViewModel> self(this);
    const std::shared_ptr<SecurityService> service = m_securityService;
    // Each action over two or more threats counts itself in, so the flag stays
    // set until the last of overlapping actions ends.
    const bool counted = ids.size() >= 2;
    if (counted) {
        ++m_operationsInFlight;
        emit stateChanged();
    }

    QCoro::Task<void> work = [&]() {
        switch (action) {
        case ThreatAction::quarantine: return service->quarantineThreats(ids);
        case ThreatAction::remove: return service->deleteThreats(ids);
        case ThreatAction::restore: return service->restoreThreats(ids);
        case ThreatAction::disinfect: break;
        }
        return service->disinfectThreats(ids);
    }();
    co_await work;
    if (!self)
        co_return;

    // The lists the service has now, not the copies still on their way here:
    // a failure must never be counted from a list that has not settled.
    syncThreatsFromService();
    const int failures = countFailures(action, ids);
    // With no failure or no analytics sender, nothing is sent. Otherwise one error event goes out,
    // with the count before the action's text, as in "2 threat(s) failed to delete".
    if (failures > 0 && m_context.analyticsManager) {
        const ActionMembers members = membersOf(static_cast<int>(action));
        m_context.analyticsManager->trackError(QStringLiteral("SecurityAction"), std::nullopt,
                                                QString::number(failures) + members.eventMessage, members.featureName);
    }
    if (counted) {
        --m_operationsInFlight;
        emit stateChanged();
    }
}

// Counts the given ids whose threat is in the action's failed state. Deleting {a, b, c}, with a
// failedDelete in the all-threats list and c failedDelete in the quarantine list, gives 2;
// quarantine and disinfect search only the first list.
int SecurityViewModel::countFailures(ThreatAction action, const QSet<QUuid>& ids) const
{
    const ActionMembers members = membersOf(static_cast<int>(action));
    const auto count = [&](const std::vector<Threat>& threats) {
        return static_cast<int>(std::count_if(threats.begin(), threats.end(), [&](const Threat& threat) {
            return ids.contains(threat.id) && threat.state == members.failedState;
        }));
    };
    int failures = count(m_allThreats.threats);
    if (members.searchesQuarantine)
        failures += count(m_quarantinedThreats.threats);
    return failures;
}
