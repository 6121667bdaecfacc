#pragma once

#include "engine/storage/DashboardTemporaryFixStorable.h"
#include "shared/logging/AppLogger.h"

#include <map>

// The in-memory payload store. It lives on the main thread and never suspends,
// so its operations cannot interleave. It does not check that a payload's case
// matches the area it is saved under; the fix engine does.
class DashboardTemporaryFixStorage final : public DashboardTemporaryFixStorable {
public:
    explicit DashboardTemporaryFixStorage(AppLogger logger);
    // With the dashboard's temporary-fix-storage logger.
    DashboardTemporaryFixStorage();

    QCoro::Task<void> save(FixPayloadDraft payload, DashboardMainStep step) override;
    QCoro::Task<std::optional<FixPayloadDraft>> payload(DashboardMainStep step) override;
    QCoro::Task<void> clearAll() override;

private:
    std::map<DashboardMainStep, FixPayloadDraft> m_payloads;
    AppLogger m_logger;
};
