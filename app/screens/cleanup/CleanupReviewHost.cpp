#include "CleanupReviewHost.h"

#include "CleanupSharedViewModel.h"

#include <QtQml/qqmlextensionplugin.h>

// The review pages' QML module, linked in with the host that shows them.
Q_IMPORT_QML_PLUGIN(Vuruvizid_ReviewPlugin)

CleanupReviewHost::CleanupReviewHost(CleanupSharedViewModel& shared, std::function<void()> backOneStep,
                                     QObject* parent)
    : ReviewHost(std::move(backOneStep), parent)
    , m_shared(shared)
{
    connect(&m_shared, &CleanupSharedViewModel::scanStatusChanged, this,
            [this] { setStatus(m_shared.scanStatus()); });
    connect(&m_shared, &CleanupSharedViewModel::fixProgressChanged, this,
            [this] { setFixProgress(m_shared.fixProgress()); });
    setStatus(m_shared.scanStatus());
    setFixProgress(m_shared.fixProgress());
}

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

bool CleanupReviewHost::cleanSelectedDuplicates(std::vector<FileUrl> urls)
{
    return m_shared.cleanSelectedDuplicates(std::move(urls));
}
