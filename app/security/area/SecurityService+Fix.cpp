/*
 * Carries out the fix and the per-threat quarantine, delete, restore and disinfect actions. Each
 * action marks its threats as processing, hands their scan-result objects to the malware scanner,
 * then maps each answer back to a threat id and sets a final state. That state goes through
 * updateThreatStates, which keeps the all-threats list and the quarantine list in step. The public
 * action methods run their inner work and then call failLeftovers, so an id left in a processing
 * state ends as failed. Actions that touch the quarantine store finish by reloading the quarantine
 * list.
 */
#include "security/area/SecurityService.h"

#include "engine/logging/DashboardLogger.h"

namespace {

// A threat awaits a fix when it was never handled (new) or its state is one isFailed accepts, so a
// failed action is tried again by the next fix.
bool awaitsFix(ThreatState state)
{
    return state == ThreatState::new_ || isFailed(state);
}

// The state a threat takes after the fix's clean pass, and whether it counts
// as fixed.
std::pair<ThreatState, bool> stateAfterFix(std::optional<MalwareObjectStatus> actionResult)
{
    // A missing action result counts as scanFailed and falls to the default case:
    // failedQuarantine, not fixed. Only moved, deleted and disinfected count as fixed.
    switch (actionResult.value_or(MalwareObjectStatus::scanFailed)) {
    case MalwareObjectStatus::moved:
        return {ThreatState::quarantined, true};
    case MalwareObjectStatus::deleted:
        return {ThreatState::deleted, true};
    case MalwareObjectStatus::disinfected:
        return {ThreatState::disinfected, true};
    default:
        return {ThreatState::failedQuarantine, false};
    }
}

template<typename List>
bool setStates(List& list, const QSet<QUuid>& ids, ThreatState state)
{
    // Reports whether any listed threat actually changed state. For example, setting quarantined
    // on a threat that is already quarantined leaves changed false for it. Ids not in the list are
    // skipped, and only the first threat with an id is set.
    bool changed = false;
    for (const QUuid& id : ids) {
        auto threat = std::find_if(list.threats.begin(), list.threats.end(),
                                   [&id](const Threat& candidate) { return candidate.id == id; });
        if (threat == list.threats.end())
            continue;
        changed = changed || threat->state != state;
        threat->state = state;
    }
    return changed;
}

} // namespace

// Quarantines every threat waiting for a fix in one clean pass and reports the counts. The payload
// and mode arguments are not read.
QCoro::Task<SecurityService::Outcome> SecurityService::fix(SecurityFixPayload, GrandScanFixMode)
{
    DashboardLogger::ServiceLogger::started(ServiceArea::securityFix, DashboardOperationType::fix);

    MalwareScanResults items;
    std::int64_t attempted = 0;
    for (const Threat& threat : m_allThreats.value().threats) {
        if (!awaitsFix(threat.state))
            continue;
        // A threat is counted here even when it has no scan result. Such a threat is left out of
        // the pass, but it keeps fixed below attempted and so keeps the all-fixed flag false.
        ++attempted;
        if (const ScanResultPointer result = scanResultFor(threat.id)) {
            result->setAction(MalwareScanAction::quarantineMove);
            items.push_back(result);
        }
    }

    // An exception from the clean pass ends the fix before any list is changed.
    const MalwareScanResults handled = co_await m_malwareScanner->clean(items);
    auto findingGone = statesOfGoneThreats(handled);
    const std::map<QByteArray, ThreatState> goneStates = co_await findingGone;

    // The list is read after the awaits, so state changes made while the clean pass ran are kept
    // in the copy that is written back.
    ThreatsUIModel threats = m_allThreats.value();
    std::int64_t fixed = 0;
    for (const auto& result : handled) {
        // Answers are matched to threats by object identity. An answer whose object is no longer
        // mapped, or whose threat has left the list, is skipped and not counted.
        const auto id = threatIdOf(result);
        if (!id)
            continue;
        auto threat = std::find_if(threats.threats.begin(), threats.threats.end(),
                                   [&](const Threat& candidate) { return candidate.id == *id; });
        if (threat == threats.threats.end())
            continue;
        auto [state, countsAsFixed] = stateAfterFix(result->actionResult());
        // A threat the pass found already gone takes the state worked out for it and counts as
        // fixed. For example, a file someone else moved to quarantine becomes quarantined.
        if (const auto gone = goneStates.find(result->nativePath()); gone != goneStates.end()) {
            state = gone->second;
            countsAsFixed = true;
        }
        threat->state = state;
        fixed += countsAsFixed ? 1 : 0;
    }

    std::int64_t stillDetected = 0;
    std::int64_t quarantined = 0;
    for (const Threat& threat : threats.threats) {
        // Counted over the whole list after the pass, so threats outside this pass still count if
        // they are new or failed.
        stillDetected += awaitsFix(threat.state) ? 1 : 0;
        quarantined += threat.state == ThreatState::quarantined ? 1 : 0;
    }
    const auto listed = static_cast<std::int64_t>(threats.threats.size());
    m_allThreats.set(std::move(threats));
    if (quarantined > 0) {
        // What now sits in quarantine is what the cards and the quarantine
        // page count and list.
        auto refreshing = refreshQuarantinedThreats();
        co_await refreshing;
    }
    m_totalProgress.set(1.0);
    DashboardLogger::ServiceLogger::completed(ServiceArea::securityFix, DashboardOperationType::fix);

    StepResult result{DashboardMainStep::security, StepState::completed, SecurityScanData{stillDetected, quarantined}};
    // Remaining is every listed threat that was not fixed. For example, 5 listed, 4 awaiting and 3
    // fixed gives a remaining count of 2, the message "Fixed 3 out of 4 threats", and an all-fixed
    // flag of false.
    SecurityFixPayload payload{true, fixed == attempted, fixed, listed - fixed,
                               "Fixed " + std::to_string(fixed) + " out of " + std::to_string(attempted) + " threats",
                               Date::now()};
    co_return Outcome{std::move(result), std::move(payload)};
}

QCoro::Task<std::map<QByteArray, ThreatState>> SecurityService::statesOfGoneThreats(MalwareScanResults handled)
{
    // A threat the clean pass found gone was fixed by someone else (another
    // run of the fix, the user): it is no longer detected where it was, and it
    // is quarantined when the quarantine holds it, else gone for good.
    std::map<QByteArray, ThreatState> states;
    for (const auto& result : handled) {
        // Only results the pass flagged as gone and did not itself fix are kept. Each starts as
        // deleted until the quarantine listing shows its path.
        if (result->wasGoneAtClean() && !stateAfterFix(result->actionResult()).second)
            states.emplace(result->nativePath(), ThreatState::deleted);
    }
    // With nothing gone, the quarantine store is not queried.
    if (states.empty())
        co_return states;
    try {
        auto listing = m_malwareScanner->getQuarantineRecords();
        const MalwareQuarantineRecords records = co_await listing;
        for (const auto& record : records) {
            if (const auto gone = states.find(record->nativePath); gone != states.end())
                gone->second = ThreatState::quarantined;
        }
    } catch (const std::exception& error) {
        // A failed listing is logged, and every gone threat stays deleted.
        DashboardLogger::ServiceLogger::failed(ServiceArea::securityFix, DashboardOperationType::fix, error);
    }
    for (const auto& [path, state] : states)
        DashboardLogger::ServiceLogger::log(ServiceArea::securityFix,
                                            QStringLiteral("🔎 Threat already gone from %1: now %2")
                                                .arg(QString::fromUtf8(path), QString::fromUtf8(rawValue(state))));
    co_return states;
}

void SecurityService::cancelFix()
{
    // The clean pass of a fix is left to finish: stopping it halfway would
    // leave files neither in place nor in quarantine as the user last saw them.
    m_fixTask.cancel();
    DashboardLogger::ServiceLogger::cancelled(ServiceArea::securityFix, DashboardOperationType::fix,
                                              QStringLiteral("User cancelled fix"));
}

void SecurityService::updateThreatStates(const QSet<QUuid>& ids, ThreatState state)
{
    // The all-threats list is written back even when nothing changed. The quarantine list is
    // replaced only when setStates reports a change.
    ThreatsUIModel threats = m_allThreats.value();
    setStates(threats, ids, state);
    m_allThreats.set(std::move(threats));

    QuarantineUIModel quarantined = m_quarantinedThreats.value();
    if (setStates(quarantined, ids, state))
        m_quarantinedThreats.set(std::move(quarantined));
}

bool SecurityService::isQuarantined(const QUuid& id) const
{
    // Looks in the all-threats list first, then in the quarantine list. In each list only the
    // first threat with the id is checked, and only a quarantined state counts.
    const auto firstWithId = [&id](const auto& threats) -> const Threat* {
        for (const Threat& threat : threats)
            if (threat.id == id)
                return &threat;
        return nullptr;
    };
    if (const Threat* threat = firstWithId(m_allThreats.value().threats); threat && threat->state == ThreatState::quarantined)
        return true;
    const Threat* threat = firstWithId(m_quarantinedThreats.value().threats);
    return threat && threat->state == ThreatState::quarantined;
}

MalwareScanResults SecurityService::itemsWithAction(const QSet<QUuid>& ids, MalwareScanAction action) const
{
    // Sets the action on the stored scan-result objects themselves, so the action stays on them
    // after this call. Ids with no scan result are left out.
    MalwareScanResults items;
    for (const QUuid& id : ids) {
        if (const ScanResultPointer result = scanResultFor(id)) {
            result->setAction(action);
            items.push_back(result);
        }
    }
    return items;
}

MalwareQuarantineRecords SecurityService::recordsOfThreats(const MalwareQuarantineRecords& records,
                                                           const QSet<QUuid>& ids) const
{
    // Records are matched by native path, so any record sharing a selected threat's path is
    // picked. Ids without a scan result select nothing.
    QSet<QByteArray> paths;
    for (const QUuid& id : ids)
        if (const ScanResultPointer result = scanResultFor(id))
            paths.insert(result->nativePath());
    MalwareQuarantineRecords selected;
    for (const auto& record : records)
        if (paths.contains(record->nativePath))
            selected.push_back(record);
    return selected;
}

QCoro::Task<void> SecurityService::quarantineThreats(QSet<QUuid> ids)
{
    auto work = quarantineThreatsNow(ids);
    co_await work;
    // Runs once the inner work returns and turns ids still marked processing into failed.
    failLeftovers(ids, ThreatState::processingQuarantine, ThreatState::failedQuarantine);
}

QCoro::Task<void> SecurityService::quarantineThreatsNow(QSet<QUuid> ids)
{
    updateThreatStates(ids, ThreatState::processingQuarantine);
    const MalwareScanResults items = itemsWithAction(ids, MalwareScanAction::quarantineMove);
    MalwareScanResults handled;
    try {
        // A clean pass that throws marks every requested id failed and skips the quarantine
        // reload.
        handled = co_await m_malwareScanner->clean(items);
    } catch (const std::exception&) {
        updateThreatStates(ids, ThreatState::failedQuarantine);
        co_return;
    }
    for (const auto& result : handled) {
        if (const auto id = threatIdOf(result)) {
            // Only a moved answer counts as quarantined; any other status, or none, is a failure.
            const bool moved = result->actionResult() == MalwareObjectStatus::moved;
            updateThreatStates({*id}, moved ? ThreatState::quarantined : ThreatState::failedQuarantine);
        }
    }
    co_await refreshQuarantinedThreats();
}

QCoro::Task<void> SecurityService::deleteThreats(QSet<QUuid> ids)
{
    auto work = deleteThreatsNow(ids);
    co_await work;
    failLeftovers(ids, ThreatState::processingDelete, ThreatState::failedDelete);
}

QCoro::Task<void> SecurityService::deleteThreatsNow(QSet<QUuid> ids)
{
    QSet<QUuid> inQuarantine;
    QSet<QUuid> inPlace;
    // Each id is routed by where its threat sits now: quarantined ones are deleted from the store,
    // the rest are deleted in place. The store is handled first.
    for (const QUuid& id : ids)
        (isQuarantined(id) ? inQuarantine : inPlace).insert(id);
    if (!inQuarantine.isEmpty())
        co_await deleteQuarantinedThreats(inQuarantine);
    if (!inPlace.isEmpty())
        co_await deleteThreatsInPlace(inPlace);
}

QCoro::Task<void> SecurityService::deleteQuarantinedThreats(QSet<QUuid> ids)
{
    updateThreatStates(ids, ThreatState::processingDelete);
    MalwareQuarantineRecords deleted;
    try {
        const MalwareQuarantineRecords records = co_await m_malwareScanner->getQuarantineRecords();
        deleted = co_await m_malwareScanner->deleteQuarantineRecords(recordsOfThreats(records, ids));
    } catch (const std::exception&) {
        updateThreatStates(ids, ThreatState::failedDelete);
        co_return;
    }
    // Deleted means gone from the store. A threat whose record was not found
    // (nothing was deleted), whose record the store refused, or whose record
    // is still listed afterwards, failed.
    QSet<QByteArray> gone;
    QSet<QByteArray> kept;
    for (const auto& record : deleted)
        (record->actionSucceeded.value_or(false) ? gone : kept).insert(record->nativePath);
    try {
        // For example, a record answered as succeeded but still listed ends up in both sets, so
        // its id fails.
        for (const auto& record : co_await m_malwareScanner->getQuarantineRecords())
            kept.insert(record->nativePath);
    } catch (const std::exception&) {
        // The store's own answers above stand.
    }
    QSet<QUuid> failed;
    for (const QUuid& id : ids) {
        const ScanResultPointer result = scanResultFor(id);
        if (!result || !gone.contains(result->nativePath()) || kept.contains(result->nativePath()))
            failed.insert(id);
    }
    // For example, with ids A and B where only A's path is in gone and not in kept, A ends deleted
    // and B ends failedDelete.
    updateThreatStates(ids - failed, ThreatState::deleted);
    updateThreatStates(failed, ThreatState::failedDelete);
    co_await refreshQuarantinedThreats();
}

// Deletes the files where they lie. Only a deleted answer counts as success, and the quarantine
// list is not reloaded afterwards.
QCoro::Task<void> SecurityService::deleteThreatsInPlace(QSet<QUuid> ids)
{
    updateThreatStates(ids, ThreatState::processingDelete);
    const MalwareScanResults items = itemsWithAction(ids, MalwareScanAction::deleteObject);
    MalwareScanResults handled;
    try {
        handled = co_await m_malwareScanner->clean(items);
    } catch (const std::exception&) {
        updateThreatStates(ids, ThreatState::failedDelete);
        co_return;
    }
    for (const auto& result : handled) {
        if (const auto id = threatIdOf(result)) {
            const bool deleted = result->actionResult() == MalwareObjectStatus::deleted;
            updateThreatStates({*id}, deleted ? ThreatState::deleted : ThreatState::failedDelete);
        }
    }
}

QCoro::Task<void> SecurityService::restoreThreats(QSet<QUuid> ids)
{
    auto work = restoreThreatsNow(ids);
    co_await work;
    failLeftovers(ids, ThreatState::processingRestore, ThreatState::failedRestore);
}

QCoro::Task<void> SecurityService::restoreThreatsNow(QSet<QUuid> ids)
{
    updateThreatStates(ids, ThreatState::processingRestore);
    MalwareQuarantineRecords restored;
    try {
        const MalwareQuarantineRecords records = co_await m_malwareScanner->getQuarantineRecords();
        restored = co_await m_malwareScanner->restoreQuarantineRecords(recordsOfThreats(records, ids));
    } catch (const std::exception&) {
        updateThreatStates(ids, ThreatState::failedRestore);
        co_return;
    }
    QSet<QByteArray> answeredPaths;
    for (const auto& record : restored) {
        answeredPaths.insert(record->nativePath);
        // Answers map back by path to the first registered id. This may differ from the requested
        // id when several ids share a path. A requested id passed over this way has an answered
        // path, so it stays processing until failLeftovers marks it failedRestore.
        const auto id = firstThreatIdWithPath(record->nativePath);
        if (!id)
            continue;
        updateThreatStates({*id}, record->actionSucceeded.value_or(false) ? ThreatState::restored
                                                                           : ThreatState::failedRestore);
    }
    // A threat whose record had already left the quarantine got no answer: it
    // was not restored, and must not stay "processing" for ever.
    QSet<QUuid> unanswered;
    for (const QUuid& id : ids)
        if (const ScanResultPointer result = scanResultFor(id); !result || !answeredPaths.contains(result->nativePath()))
            unanswered.insert(id);
    updateThreatStates(unanswered, ThreatState::failedRestore);
    co_await refreshQuarantinedThreats();
}

QCoro::Task<void> SecurityService::disinfectThreats(QSet<QUuid> ids)
{
    auto work = disinfectThreatsNow(ids);
    co_await work;
    failLeftovers(ids, ThreatState::processingDisinfect, ThreatState::failedDisinfect);
}

QCoro::Task<void> SecurityService::disinfectThreatsNow(QSet<QUuid> ids)
{
    updateThreatStates(ids, ThreatState::processingDisinfect);
    const MalwareScanResults items = itemsWithAction(ids, MalwareScanAction::disinfect);
    MalwareScanResults handled;
    try {
        handled = co_await m_malwareScanner->clean(items);
    } catch (const std::exception&) {
        updateThreatStates(ids, ThreatState::failedDisinfect);
        co_return;
    }
    for (const auto& result : handled) {
        if (const auto id = threatIdOf(result)) {
            // A disinfected object comes back clean; "disinfected" here means
            // the engine could not finish the job.
            const bool clean = result->actionResult() == MalwareObjectStatus::clean;
            updateThreatStates({*id}, clean ? ThreatState::disinfected : ThreatState::failedDisinfect);
        }
    }
}

void SecurityService::failLeftovers(const QSet<QUuid>& ids, ThreatState processing, ThreatState failed)
{
    // An id the engine gave no answer for (no scan object behind it, or left
    // out of the pass's answer) would otherwise stay "processing" for ever:
    // the action did not happen, so it failed.
    QSet<QUuid> leftovers;
    // Both lists are searched because a threat may be shown in either one. An id found processing
    // in either list is collected only once.
    const auto collect = [&](const std::vector<Threat>& threats) {
        for (const Threat& threat : threats)
            if (ids.contains(threat.id) && threat.state == processing)
                leftovers.insert(threat.id);
    };
    collect(m_allThreats.value().threats);
    collect(m_quarantinedThreats.value().threats);
    if (!leftovers.isEmpty())
        updateThreatStates(leftovers, failed);
}
