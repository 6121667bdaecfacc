/*
 * Creates the security service, loads the quarantine list at start-up, runs scans, and turns their
 * results and the quarantine store's records into threat entries. Every threat gets a fresh UUID
 * paired with its scan-result object in m_threatIdToScanResult. This ordered list only grows, and
 * all id, object and path lookups walk it from the front. A scan replaces the all-threats list,
 * while the quarantine list is rebuilt from the store, reusing a listed threat whose object has
 * the record's path.
 */
#include "security/area/SecurityService.h"

#include "engine/logging/DashboardLogger.h"
#include "security/area/SecurityError.h"
#include "security/area/SecurityScannerConfiguration.h"

namespace {

const QString unknownThreatName = QStringLiteral("Unknown Threat");

void logScan(const QString& message)
{
    DashboardLogger::ServiceLogger::log(ServiceArea::securityScan, message);
}

// The engine's status value of an object moved to quarantine.
constexpr int32_t movedScanStatus = 6;

} // namespace

std::shared_ptr<SecurityService> SecurityService::make(std::shared_ptr<MalwareScanning> malwareScanner)
{
    std::shared_ptr<SecurityService> service(new SecurityService(std::move(malwareScanner)));
    // Fire and forget: the task holds the service until it ends.
    [](std::shared_ptr<SecurityService> self) -> QCoro::Task<void> {
        // The shared pointer is a coroutine parameter, so it lives in the coroutine frame until
        // set-up ends.
        co_await self->setUp();
    }(service);
    return service;
}

SecurityService::SecurityService(std::shared_ptr<MalwareScanning> malwareScanner)
    : m_malwareScanner(std::move(malwareScanner))
{
}

QCoro::Task<void> SecurityService::setUp()
{
    logScan(QStringLiteral("🔄 Loading quarantine records on startup"));
    // Initialization runs only when the scanner is not yet initialized. A failure stores the
    // message for the user, marks set-up finished and skips loading the quarantine list.
    if (!m_malwareScanner->isInitialized()) {
        logScan(QStringLiteral("🔧 Initializing malware scanner service"));
        try {
            co_await m_malwareScanner->initialize();
            logScan(QStringLiteral("✅ Malware scanner initialized"));
            // Cleared only after this set-up's own initialization succeeds. An already initialized
            // scanner leaves the stored error as it was.
            m_initializationError.set(std::nullopt);
        } catch (const std::exception& error) {
            DashboardLogger::ServiceLogger::failed(ServiceArea::securityScan, DashboardOperationType::scan, error);
            m_initializationError.set(initializationErrorMessage(error));
            m_setUpFinished = true;
            co_return;
        }
    }
    co_await refreshQuarantinedThreats();
    logScan(QStringLiteral("✅ Loaded %1 quarantine records").arg(m_quarantinedThreats.value().threats.size()));
    m_setUpFinished = true;
}

QCoro::Task<SecurityService::Outcome> SecurityService::scan()
{
    DashboardLogger::ServiceLogger::started(ServiceArea::securityScan, DashboardOperationType::scan);
    // Unlike in set-up, a failed initialization here is not caught, and its exception ends the
    // scan.
    if (!m_malwareScanner->isInitialized())
        co_await m_malwareScanner->initialize();

    const QStringList paths = m_scanDownloadsOnly ? SecurityScannerConfiguration::downloadsOnlyPaths()
                                                  : SecurityScannerConfiguration::fullScanPaths();
    const MalwareScanResults results = co_await m_malwareScanner->scan(paths);

    ThreatsUIModel found;
    for (const auto& result : results) {
        // Each result gets a new id even if an earlier scan found the same file, and the earlier
        // pairs stay in the list.
        const QUuid id = QUuid::createUuid();
        m_threatIdToScanResult.emplace_back(id, result);
        found.threats.push_back(Threat{id, result->threatName().value_or(unknownThreatName), result->objectPath(),
                                       Date::now(), ThreatState::new_});
    }
    const auto count = static_cast<std::int64_t>(found.threats.size());
    m_allThreats.set(std::move(found));
    m_totalProgress.set(1.0);
    SecurityScanData summary{count, 0};
    // unscannedPaths is read after the scan, once for the summary and again for the log line.
    for (const QString& path : m_malwareScanner->unscannedPaths())
        summary.unscannedPaths.push_back(path.toStdString());
    if (!summary.unscannedPaths.empty())
        logScan(QStringLiteral("⚠️ Not scanned, could not be read: %1").arg(m_malwareScanner->unscannedPaths().join(u", ")));
    DashboardLogger::ServiceLogger::completed(ServiceArea::securityScan, DashboardOperationType::scan);

    StepResult result{DashboardMainStep::security, StepState::completed, std::move(summary)};
    // A scan reports nothing fixed yet, so every found threat counts as remaining. For example, 3
    // found gives 0 fixed and 3 remaining.
    SecurityFixPayload payload{true, false, 0, count, std::nullopt, Date::now()};
    co_return Outcome{std::move(result), std::move(payload)};
}

void SecurityService::cancelScan()
{
    m_scanTask.cancel();
    m_malwareScanner->cancelScan();
    DashboardLogger::ServiceLogger::cancelled(ServiceArea::securityScan, DashboardOperationType::scan,
                                              QStringLiteral("User cancelled scan"));
}

QCoro::Task<void> SecurityService::refreshQuarantinedThreats()
{
    logScan(QStringLiteral("📋 Fetching quarantine records from malware scanner"));
    MalwareQuarantineRecords records;
    try {
        // On a failed listing the error is logged, and the quarantine list keeps its previous
        // contents.
        records = co_await m_malwareScanner->getQuarantineRecords();
    } catch (const std::exception& error) {
        DashboardLogger::ServiceLogger::failed(ServiceArea::securityScan, DashboardOperationType::scan, error);
        co_return;
    }
    logScan(QStringLiteral("📋 Retrieved %1 quarantine records from service").arg(records.size()));

    QuarantineUIModel quarantined;
    for (const auto& record : records)
        quarantined.threats.push_back(makeQuarantinedThreat(*record));
    logScan(QStringLiteral("✅ Updating quarantinedThreats with %1 threats").arg(quarantined.threats.size()));
    m_quarantinedThreats.set(std::move(quarantined));
    logScan(QStringLiteral("✅ quarantinedThreats.threats.count = %1").arg(m_quarantinedThreats.value().threats.size()));
}

Threat SecurityService::makeQuarantinedThreat(const MalwareQuarantineRecord& record)
{
    logScan(QStringLiteral("📦 Processing quarantine record: ") + record.path);
    // A record whose path matches an existing scan result is shown as that threat, with its id and
    // current state, so actions on either list reach the same entry.
    for (const Threat& threat : m_allThreats.value().threats) {
        const ScanResultPointer result = scanResultFor(threat.id);
        if (result && result->nativePath() == record.nativePath) {
            logScan(QStringLiteral("✅ Found existing threat for ") + record.path);
            return threat;
        }
    }

    const QUuid id = QUuid::createUuid();
    // An unknown record gets its own scan-result object built from the record and marked as moved,
    // so restore and delete can find it by id and by path.
    auto result = std::make_shared<MalwareScanResult>(record.path, std::nullopt, movedScanStatus, record.threatName, 0, 0,
                                                      record.nativePath);
    result->setActionResult(MalwareObjectStatus::moved);
    m_threatIdToScanResult.emplace_back(id, result);
    logScan(QStringLiteral("🆕 Created new threat entry for ") + record.path);
    return Threat{id, record.threatName.value_or(unknownThreatName), record.path, record.quarantineTime,
                  ThreatState::quarantined};
}

// Returns the first object paired with the id, or null when the id was never registered.
SecurityService::ScanResultPointer SecurityService::scanResultFor(const QUuid& id) const
{
    for (const auto& [entryId, result] : m_threatIdToScanResult)
        if (entryId == id)
            return result;
    return nullptr;
}

std::optional<QUuid> SecurityService::threatIdOf(const ScanResultPointer& result) const
{
    // By the object's identity: the clean pass hands back the very objects.
    for (const auto& [entryId, entry] : m_threatIdToScanResult)
        if (entry == result)
            return entryId;
    return std::nullopt;
}

// Walks the pairs in insertion order, so when several scans found the same path, the oldest id
// wins.
std::optional<QUuid> SecurityService::firstThreatIdWithPath(const QByteArray& nativePath) const
{
    for (const auto& [entryId, entry] : m_threatIdToScanResult)
        if (entry->nativePath() == nativePath)
            return entryId;
    return std::nullopt;
}
