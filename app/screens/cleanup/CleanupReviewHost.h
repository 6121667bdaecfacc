#pragma once

#include "screens/review/ReviewHost.h"

class CleanupSharedViewModel;

// The review screens as the Cleanup page shows them: its findings, its fix
// state and its three selective cleans. Main thread.
class CleanupReviewHost final : public ReviewHost {
    Q_OBJECT

public:
    CleanupReviewHost(CleanupSharedViewModel& shared, std::function<void()> backOneStep, QObject* parent = nullptr);

    const CleanupDataProviding& provider() const override;
    bool cleanSelectedJunk(std::vector<JunkFileGroup> groups) override;
    bool cleanSelectedLargeOld(std::vector<FileUrl> urls) override;
    bool cleanSelectedDuplicates(std::vector<FileUrl> urls) override;

private:
    CleanupSharedViewModel& m_shared;
};
