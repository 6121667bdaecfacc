#pragma once

#include "shared/model/ScanResult.h"
#include "shared/model/StepResult.h"

#include <QCoroTask>

#include <optional>

// The record of the last completed scan, shared by every section through one
// file. No operation fails towards its caller: failures are logged and the
// operation completes (a file that cannot be read counts as no history).
// Operations of one store run one at a time, in the order they were called.
class DashboardScanHistoryStorable {
public:
    virtual ~DashboardScanHistoryStorable() = default;

    // Replaces the stored record.
    virtual QCoro::Task<void> save(ScanResult result) = 0;
    virtual QCoro::Task<std::optional<ScanResult>> load() = 0;
    // Removes the file.
    virtual QCoro::Task<void> clear() = 0;
    // Puts one area's result into the stored record (replacing that area's
    // first entry, else appending); without a record nothing is written.
    virtual QCoro::Task<void> updateStep(StepResult result) = 0;
};
