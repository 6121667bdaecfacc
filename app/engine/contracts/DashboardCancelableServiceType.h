#pragma once

// Cancelling an area service's running scan or fix (main thread, synchronous).
// After it, the running operation ends soon, by throwing CancellationError or
// by returning; a call while nothing runs does no harm. Services keep their
// running work in a TaskHandle (shared/async) and cancel it here.
class DashboardCancelableServiceType {
public:
    virtual ~DashboardCancelableServiceType() = default;

    virtual void cancelScan() = 0;
    virtual void cancelFix() = 0;
};
