#pragma once

#include "ReviewHost.h"

#include "shared/async/Subscription.h"

class DashboardSharedViewModel;

// The dashboard as the host of the review screens: the findings of its last
// smart scan, and a clean that runs as a manual fix of one cleanup sub-step,
// so that the dashboard's status, progress and scan history follow it. The
// dashboard's scoped fix refuses while a scan or a fix runs; the host adds
// a selection and, for junk, findings to clean.
class DashboardReviewHost final : public ReviewHost {
    Q_OBJECT

public:
    DashboardReviewHost(DashboardSharedViewModel& shared, std::function<void()> backOneStep, QObject* parent = nullptr);
    ~DashboardReviewHost() override;

    const CleanupDataProviding& provider() const override;
    bool cleanSelectedJunk(std::vector<JunkFileGroup> groups) override;
    bool cleanSelectedLargeOld(std::vector<FileUrl> urls) override;
    bool cleanSelectedDuplicates(std::vector<FileUrl> urls, std::vector<std::string> setsLosingEveryCopy) override;
    QString duplicatesConfirmMessage() const override;

private:
    DashboardSharedViewModel& m_shared;
    Subscription m_status;
};
