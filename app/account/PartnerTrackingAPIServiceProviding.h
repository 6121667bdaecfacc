#pragma once

#include "shared/analytics/TrackingResponse.h"
#include "shared/model/Date.h"

#include <QCoroTask>

// What the user manager and the start-up chain ask of the partner-tracking
// client. Main thread.
class PartnerTrackingAPIServiceProviding {
public:
    virtual ~PartnerTrackingAPIServiceProviding() = default;

    // The installation's campaign record, completed with the defaults. Throws
    // TrackingServiceError, DecodingError or NetworkTransportError.
    virtual QCoro::Task<TrackingResponse> fetchTrackingData(Date downloadedDate) = 0;
    // Throws TrackingServiceError or NetworkTransportError.
    virtual QCoro::Task<void> sendInstallComplete(TrackingResponse record) = 0;
};
