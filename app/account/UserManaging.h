#pragma once

#include "shared/analytics/TrackingResponse.h"

#include <QCoroTask>
#include <QObject>

#include <optional>

// What the shell needs of the account's user manager: sign-in state, whether
// account data is held, the partner-tracking record, and the operations of
// the start-up chain. Main thread.
class UserManaging {
public:
    virtual ~UserManaging() = default;

    virtual bool isAuthenticated() const = 0;
    virtual bool hasAccountData() const = 0;
    virtual std::optional<TrackingResponse> trackingResponse() const = 0;

    // Loads the stored partner-tracking record or fetches and stores it; never throws.
    virtual QCoro::Task<void> loadPartnerTracking() = 0;
    // Throws when the account data cannot be fetched.
    virtual QCoro::Task<bool> fetchAccountData() = 0;
    virtual QCoro::Task<void> signOut() = 0;
    // Posts the install-complete report for `record`; throws on failure.
    virtual QCoro::Task<void> sendInstallComplete(TrackingResponse record) = 0;
};
