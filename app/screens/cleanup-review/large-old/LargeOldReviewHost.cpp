/*
 * Links the Cleanup section's shared view model to each large-and-old review page. It creates
 * review models owned by the page and forwards status and progress changes as fixStateChanged. It
 * also sends confirmed selections to cleanSelectedLargeOld and forwards reveal requests.
 */
#include "LargeOldReviewHost.h"

#include "platform/FileManagerReveal.h"
#include "shared/formatting/LinuxWording.h"
#include "screens/cleanup/CleanupSharedViewModel.h"

#include <QCoreApplication>
#include <QtQml/qqmlextensionplugin.h>

// Keeps the module's QML types linked into the application.
Q_IMPORT_QML_PLUGIN(Vuruvizid_CleanupReview_LargeOldPlugin)

LargeOldReviewHost::LargeOldReviewHost(CleanupSharedViewModel& shared, FileManagerReveal& reveal, QObject* parent)
    : QObject(parent)
    , m_shared(shared)
    , m_reveal(reveal)
{
    // isFixing depends on the scan status and fixProgress on the progress, so both changes raise
    // the one notify signal.
    connect(&m_shared, &CleanupSharedViewModel::scanStatusChanged, this, &LargeOldReviewHost::fixStateChanged);
    connect(&m_shared, &CleanupSharedViewModel::fixProgressChanged, this, &LargeOldReviewHost::fixStateChanged);
}

CleanupLargeOldDetailViewModel* LargeOldReviewHost::openReview(QObject* page)
{
    auto* review = new CleanupLargeOldDetailViewModel(m_shared, page);
    // The lambda reads the current status at each change. Because the review is the connection's
    // context, the connection ends when the page deletes the review.
    connect(&m_shared, &CleanupSharedViewModel::scanStatusChanged, review,
            [this, review] { review->providerStatusChanged(m_shared.scanStatus()); });
    return review;
}

bool LargeOldReviewHost::confirmDeletion(CleanupLargeOldDetailViewModel* review)
{
    if (!review)
        return false;
    // handOff receives the call into the shared fix path and returns its result to QML.
    return review->handOff([this](std::vector<FileUrl> urls) { return m_shared.cleanSelectedLargeOld(std::move(urls)); });
}

void LargeOldReviewHost::reveal(const QString& path)
{
    m_reveal.reveal(path);
}

bool LargeOldReviewHost::isFixing() const
{
    return m_shared.scanStatus() == ActionStatus::fixing;
}

double LargeOldReviewHost::fixProgress() const
{
    return m_shared.fixProgress();
}

QString LargeOldReviewHost::showInFolderTitle()
{
    // The translation key is the onLinux result, not the literal.
    return QCoreApplication::translate("CleanupReview", onLinux(QStringLiteral("Show in Finder")).toUtf8().constData());
}
