/*
 * Bundles the shared scan-history store and a per-service payload store behind one object, and
 * answers two questions from them: the stored cleanup payload, and the stored record's timestamp
 * when it holds a matching area entry. Both queries await the store underneath and pass its empty
 * result straight on as nothing.
 */
#include "engine/storage/DashboardStorageService.h"

#include "engine/storage/DashboardScanHistoryStorage.h"
#include "engine/storage/DashboardTemporaryFixStorage.h"

DashboardStorageService::DashboardStorageService(std::shared_ptr<DashboardScanHistoryStorable> scanHistoryStorage,
                                                 std::shared_ptr<DashboardTemporaryFixStorable> temporaryFixStorage)
    : m_scanHistoryStorage(std::move(scanHistoryStorage))
    , m_temporaryFixStorage(std::move(temporaryFixStorage))
{
}

// Each call makes a new payload store, so two services built here never see each other's payloads,
// while both history stores use the standard file.
std::shared_ptr<DashboardStorageService> DashboardStorageService::makeDefault()
{
    return std::make_shared<DashboardStorageService>(std::make_shared<DashboardScanHistoryStorage>(),
                                                     std::make_shared<DashboardTemporaryFixStorage>());
}

QCoro::Task<void> DashboardStorageService::clearAllFixPayloads()
{
    co_await m_temporaryFixStorage->clearAll();
}

QCoro::Task<std::optional<CleanupFixPayload>> DashboardStorageService::loadCleanupFixPayload()
{
    const std::optional<FixPayloadDraft> stored = co_await m_temporaryFixStorage->payload(DashboardMainStep::cleanup);
    // A stored draft without a cleanup case reads as nothing, not as an empty cleanup payload.
    if (!stored || !stored->cleanup())
        co_return std::nullopt;
    co_return *stored->cleanup();
}

QCoro::Task<std::optional<Date>> DashboardStorageService::lastScanDate(DashboardMainStep step,
                                                                       std::optional<StepState> state)
{
    const std::optional<ScanResult> record = co_await m_scanHistoryStorage->load();
    if (!record)
        co_return std::nullopt;
    // The record has one timestamp for all its entries, so any matching entry gives it. For
    // example, asking for cleanup in state completed when the record holds cleanup only as failed
    // gives nothing. With no state asked, any cleanup entry matches.
    for (const StepResult& entry : record->steps) {
        if (entry.stepId == step && (!state || entry.state == *state))
            co_return record->timestamp;
    }
    co_return std::nullopt;
}
