#pragma once

#include "engine/storage/DashboardScanHistoryStorable.h"
#include "engine/storage/DashboardTemporaryFixStorable.h"
#include "shared/model/CleanupFixPayload.h"
#include "shared/model/Date.h"
#include "shared/model/DashboardMainStep.h"
#include "shared/model/StepState.h"

#include <QCoroTask>

#include <memory>
#include <optional>

// The scan history and the temporary fix payloads behind one object. Each
// composition root builds its own (so payloads stay within a section) while
// the history file is shared by all. Main thread.
class DashboardStorageService {
public:
    DashboardStorageService(std::shared_ptr<DashboardScanHistoryStorable> scanHistoryStorage,
                            std::shared_ptr<DashboardTemporaryFixStorable> temporaryFixStorage);

    // The standard stores: the history file and an empty payload store.
    static std::shared_ptr<DashboardStorageService> makeDefault();

    DashboardScanHistoryStorable& scanHistoryStorage() const { return *m_scanHistoryStorage; }
    DashboardTemporaryFixStorable& temporaryFixStorage() const { return *m_temporaryFixStorage; }

    QCoro::Task<void> clearAllFixPayloads();
    // The stored cleanup payload; nothing when none is stored or the payload
    // under the cleanup key belongs to another area.
    QCoro::Task<std::optional<CleanupFixPayload>> loadCleanupFixPayload();
    // The stored record's timestamp when it holds an entry of `step` (in
    // `state`, when one is given).
    QCoro::Task<std::optional<Date>> lastScanDate(DashboardMainStep step, std::optional<StepState> state);

private:
    std::shared_ptr<DashboardScanHistoryStorable> m_scanHistoryStorage;
    std::shared_ptr<DashboardTemporaryFixStorable> m_temporaryFixStorage;
};
