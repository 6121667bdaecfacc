/*
 * Turns the review screens' clean requests into manual fixes of a single cleanup sub-step on the
 * dashboard's shared view model, and mirrors that model's scan status and fix progress into the
 * base host. The constructor subscribes to the status publisher, keeping the subscription in
 * m_status, and copies the current progress before connecting to its change signal. Each clean
 * method refuses an empty selection and otherwise returns startFix's answer. Each passes a
 * deletion selection with only its own slot filled.
 */
#include "DashboardReviewHost.h"

#include "engine/viewmodel/DashboardSharedViewModel.h"

#include <QCoreApplication>

DashboardReviewHost::DashboardReviewHost(DashboardSharedViewModel& shared, std::function<void()> backOneStep,
                                         QObject* parent)
    : ReviewHost(std::move(backOneStep), parent)
    , m_shared(shared)
{
    m_status = shared.scanStatusPublisher().subscribe([this](const ActionStatus& status) { setStatus(status); });
    // Read once now, because the signal connected below only reports later changes; without this
    // the host would start at a default progress.
    setFixProgress(shared.fixProgress());
    connect(&shared, &DashboardSharedViewModel::fixProgressChanged, this,
            [this] { setFixProgress(m_shared.fixProgress()); });
}

DashboardReviewHost::~DashboardReviewHost() = default;

const CleanupDataProviding& DashboardReviewHost::provider() const
{
    return m_shared;
}

bool DashboardReviewHost::cleanSelectedJunk(std::vector<JunkFileGroup> groups)
{
    // Junk also needs the dashboard to still hold junk findings; when it holds none, false is
    // returned and startFix is never called.
    if (groups.empty() || m_shared.junkGroups().empty())
        return false;
    return m_shared.startFix(GrandScanFixMode::manual, CleanupFixScope::only({CleanupSubStepId::junkFiles}),
                             CleanupDeletionSelection{std::move(groups), {}, {}, {}});
}

bool DashboardReviewHost::cleanSelectedLargeOld(std::vector<FileUrl> urls)
{
    if (urls.empty())
        return false;
    return m_shared.startFix(GrandScanFixMode::manual, CleanupFixScope::only({CleanupSubStepId::largeAndOldFiles}),
                             CleanupDeletionSelection{{}, std::move(urls), {}, {}});
}

bool DashboardReviewHost::cleanSelectedDuplicates(std::vector<FileUrl> urls,
                                                  std::vector<std::string> setsLosingEveryCopy)
{
    if (urls.empty())
        return false;
    // The ids of the sets that would lose every copy go in the fourth slot, beside the urls in the
    // third.
    return m_shared.startFix(GrandScanFixMode::manual, CleanupFixScope::only({CleanupSubStepId::duplicateFiles}),
                             CleanupDeletionSelection{{}, {}, std::move(urls), std::move(setsLosingEveryCopy)});
}

QString DashboardReviewHost::duplicatesConfirmMessage() const
{
    return QCoreApplication::translate("CleanupReview", "Are you sure you want to clean the selected files? This action "
                                                        "is permanent and the files cannot be recovered from the Trash.");
}
