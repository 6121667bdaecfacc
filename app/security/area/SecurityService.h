#pragma once

#include "engine/contracts/DashboardSecurityServiceType.h"
#include "security/area/MalwareScanning.h"
#include "shared/async/PublishedValue.h"
#include "shared/async/TaskHandle.h"
#include "shared/model/Threat.h"

#include <QSet>

#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// The Security area's service. The dashboard's engines drive it like the other
// areas; the Security screens read its two threat lists, its progress and its
// set-up error, start scans and run the four threat actions. All the malware
// work goes through the application's one malware scanner, shared by every
// instance of this service.
//
// Main thread only. Scans, fixes, actions and quarantine refreshes may
// interleave at their suspension points; each publishes a whole list, so the
// last writer wins.
class SecurityService : public DashboardSecurityServiceType,
                        public std::enable_shared_from_this<SecurityService> {
public:
    // Builds the service and starts its set-up: the engine's initialisation
    // when needed, then the quarantine list. The set-up keeps the service alive
    // until it ends.
    static std::shared_ptr<SecurityService> make(std::shared_ptr<MalwareScanning> malwareScanner);

    // --- the engine's area-service contract ---
    QCoro::Task<Outcome> scan() override;
    QCoro::Task<Outcome> fix(SecurityFixPayload payload, GrandScanFixMode mode) override;
    Publisher<double> progressPublisher() const override { return m_totalProgress; }
    void cancelScan() override;
    void cancelFix() override;
    bool scanDownloadsOnly() const override { return m_scanDownloadsOnly; }
    void setScanDownloadsOnly(bool downloadsOnly) override { m_scanDownloadsOnly = downloadsOnly; }

    // --- threat actions of the Security screens; the outcome is in the states ---
    QCoro::Task<void> quarantineThreats(QSet<QUuid> ids);
    QCoro::Task<void> deleteThreats(QSet<QUuid> ids);
    QCoro::Task<void> restoreThreats(QSet<QUuid> ids);
    QCoro::Task<void> disinfectThreats(QSet<QUuid> ids);
    // Rebuilds the quarantine list from the engine; an error keeps the old list.
    QCoro::Task<void> refreshQuarantinedThreats();

    // --- published state ---
    Publisher<ThreatsUIModel> allThreats() const { return m_allThreats; }
    Publisher<QuarantineUIModel> quarantinedThreats() const { return m_quarantinedThreats; }
    Publisher<std::optional<QString>> initializationError() const { return m_initializationError; }
    Publisher<double> totalProgress() const { return m_totalProgress; }

    // Runs after the set-up task has ended (for tests and the headless driver).
    bool isSetUpFinished() const { return m_setUpFinished; }

private:
    explicit SecurityService(std::shared_ptr<MalwareScanning> malwareScanner);

    using ScanResultPointer = std::shared_ptr<MalwareScanResult>;

    QCoro::Task<void> setUp();
    Threat makeQuarantinedThreat(const MalwareQuarantineRecord& record);

    // Every threat id ever issued, with the engine object behind it.
    ScanResultPointer scanResultFor(const QUuid& id) const;
    std::optional<QUuid> threatIdOf(const ScanResultPointer& result) const;
    // Paths are matched as bytes, exactly as the engine and the store keep them.
    std::optional<QUuid> firstThreatIdWithPath(const QByteArray& nativePath) const;

    void updateThreatStates(const QSet<QUuid>& ids, ThreatState state);
    bool isQuarantined(const QUuid& id) const;
    MalwareScanResults itemsWithAction(const QSet<QUuid>& ids, MalwareScanAction action) const;
    MalwareQuarantineRecords recordsOfThreats(const MalwareQuarantineRecords& records, const QSet<QUuid>& ids) const;

    // The state of each threat (by path) that the fix's clean pass found gone.
    QCoro::Task<std::map<QByteArray, ThreatState>> statesOfGoneThreats(MalwareScanResults handled);
    QCoro::Task<void> quarantineThreatsNow(QSet<QUuid> ids);
    QCoro::Task<void> deleteThreatsNow(QSet<QUuid> ids);
    QCoro::Task<void> restoreThreatsNow(QSet<QUuid> ids);
    QCoro::Task<void> disinfectThreatsNow(QSet<QUuid> ids);
    // Gives every id of `ids` still in `processing` the `failed` state.
    void failLeftovers(const QSet<QUuid>& ids, ThreatState processing, ThreatState failed);
    QCoro::Task<void> deleteQuarantinedThreats(QSet<QUuid> ids);
    QCoro::Task<void> deleteThreatsInPlace(QSet<QUuid> ids);

    std::shared_ptr<MalwareScanning> m_malwareScanner;
    TaskHandle m_scanTask;
    TaskHandle m_fixTask;
    bool m_scanDownloadsOnly = false;
    bool m_setUpFinished = false;

    PublishedValue<double> m_totalProgress{0.0, PublishedRepeats::Skip};
    PublishedValue<ThreatsUIModel> m_allThreats;
    PublishedValue<QuarantineUIModel> m_quarantinedThreats;
    PublishedValue<std::optional<QString>> m_initializationError{std::nullopt};

    std::vector<std::pair<QUuid, ScanResultPointer>> m_threatIdToScanResult;
};
