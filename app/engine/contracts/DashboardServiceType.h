#pragma once

#include "engine/contracts/ServiceOutcome.h"
#include "shared/async/PublishedValue.h"
#include "shared/model/GrandScanFixMode.h"

#include <QCoroTask>

// The operations every area service offers the scan and fix engines.
//
// All of them are called on the main thread. scan() and fix() may suspend and
// do their work elsewhere (runInThreadPool), resuming on the main thread; they
// report failure by throwing, and a cancelled operation ends by throwing
// CancellationError or by returning early. Coroutine parameters are taken by
// value so that nothing dangles across a suspension.
//
// progressPublisher(): the area's total progress, 0 to 1, of whatever the
// service is doing. The engines rely on it delivering the current value first
// on subscription and every change after it, on the main thread.
template<typename PayloadType>
class DashboardServiceType {
public:
    using Payload = PayloadType;
    using Outcome = ServiceOutcome<Payload>;

    virtual ~DashboardServiceType() = default;

    virtual QCoro::Task<Outcome> scan() = 0;
    virtual QCoro::Task<Outcome> fix(Payload payload, GrandScanFixMode mode) = 0;
    virtual Publisher<double> progressPublisher() const = 0;
};
