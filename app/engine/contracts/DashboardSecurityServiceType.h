#pragma once

#include "engine/contracts/DashboardCancelableServiceType.h"
#include "engine/contracts/DashboardServiceType.h"
#include "shared/model/SecurityFixPayload.h"

// The Security area's service. While scanDownloadsOnly is true its scan covers
// only the user's download folder; the scan engine sets it before every
// security scan and never sets it back.
class DashboardSecurityServiceType : public DashboardServiceType<SecurityFixPayload>,
                                     public DashboardCancelableServiceType {
public:
    virtual bool scanDownloadsOnly() const = 0;
    virtual void setScanDownloadsOnly(bool downloadsOnly) = 0;
};
