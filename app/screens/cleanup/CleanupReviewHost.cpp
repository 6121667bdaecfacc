/*
 * Adapts the Cleanup page's shared view model to the review screens' host interface. It forwards
 * each clean to the shared view model and returns whether that clean started. It also mirrors the
 * shared status and fix progress into the host.
 */
#include "CleanupReviewHost.h"

#include "CleanupSharedViewModel.h"

#include <QtQml/qqmlextensionplugin.h>

// Imports the statically linked QML plugin so the review QML types resolve when this host's pages
// load.
Q_IMPORT_QML_PLUGIN(Vuruvizid_ReviewPlugin)

CleanupReviewHost::CleanupReviewHost(CleanupSharedViewModel& shared, std::function<void()> backOneStep,
                                     QObject* parent)
    : ReviewHost(std::move(backOneStep), parent)
    , m_shared(shared)
{
    // The subscriptions are kept in the member vector for the host's lifetime. Each published
    // status or fix-progress value reaches the base host's setters.
    m_subscriptions.push_back(shared.scanStatusPublisher().subscribe([this](const ActionStatus& status) { setStatus(status); }));
    m_subscriptions.push_back(shared.fixProgressPublisher().subscribe([this](const double& progress) { setFixProgress(progress); }));
}

CleanupReviewHost::~CleanupReviewHost() = default;

const CleanupDataProviding& CleanupReviewHost::provider() const
{
    return m_shared;
}

bool CleanupReviewHost::cleanSelectedJunk(std::vector<JunkFileGroup> groups)
{
    return m_shared.cleanSelectedJunk(std::move(groups));
}

bool CleanupReviewHost::cleanSelectedLargeOld(std::vector<FileUrl> urls)
{
    return m_shared.cleanSelectedLargeOld(std::move(urls));
}

bool CleanupReviewHost::cleanSelectedDuplicates(std::vector<FileUrl> urls, std::vector<std::string> setsLosingEveryCopy)
{
    return m_shared.cleanSelectedDuplicates(std::move(urls), std::move(setsLosingEveryCopy));
}
