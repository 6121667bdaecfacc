#pragma once

#include "shared/model/DashboardMainStep.h"
#include "shared/model/FixPayloadDraft.h"

#include <QCoroTask>

#include <optional>

// The fix payload of each area, kept in memory from the end of a scan until
// its fix has used it. At most one payload per area; nothing is written to disk.
class DashboardTemporaryFixStorable {
public:
    virtual ~DashboardTemporaryFixStorable() = default;

    virtual QCoro::Task<void> save(FixPayloadDraft payload, DashboardMainStep step) = 0;
    virtual QCoro::Task<std::optional<FixPayloadDraft>> payload(DashboardMainStep step) = 0;
    virtual QCoro::Task<void> clearAll() = 0;
};
