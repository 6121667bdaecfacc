#pragma once

#include "shared/model/ActionStatus.h"
#include "shared/model/DashboardStepId.h"
#include "shared/model/StepResult.h"
#include "shared/model/StepState.h"

class QObject;

// The owner the scan and fix engines report to: the dashboard's and the
// Cleanup page's shared view models. Every call comes on the main thread and
// only while the coordinator still exists; the engines hold it weakly by
// watching coordinatorObject(), so a released coordinator only silences the
// reports. The first report of a run is updateStatus().
class EngineCoordinator {
public:
    virtual ~EngineCoordinator() = default;

    // The QObject whose lifetime is the coordinator's (usually `this`).
    virtual QObject* coordinatorObject() = 0;

    virtual void updateStatus(ActionStatus status) = 0;
    virtual void updateStepState(const DashboardStepId& id, StepState state) = 0;
    virtual void updateStepProgress(const DashboardStepId& id, double progress) = 0;
    virtual void updateOverallProgress(double progress) = 0;
    virtual void storeStepResult(const StepResult& result) = 0;
};
