#pragma once

#include "screens/review/ReviewHost.h"

#include "shared/async/Subscription.h"

#include <vector>

class CleanupSharedViewModel;

// The Cleanup page as the host of its review screens: the findings and the
// fix state of its shared view model, whose cleans say whether they started.
class CleanupReviewHost final : public ReviewHost {
    Q_OBJECT

public:
    CleanupReviewHost(CleanupSharedViewModel& shared, std::function<void()> backOneStep, QObject* parent = nullptr);
    ~CleanupReviewHost() override;

    const CleanupDataProviding& provider() const override;
    bool cleanSelectedJunk(std::vector<JunkFileGroup> groups) override;
    bool cleanSelectedLargeOld(std::vector<FileUrl> urls) override;
    bool cleanSelectedDuplicates(std::vector<FileUrl> urls, std::vector<std::string> setsLosingEveryCopy) override;

private:
    CleanupSharedViewModel& m_shared;
    std::vector<Subscription> m_subscriptions;
};
