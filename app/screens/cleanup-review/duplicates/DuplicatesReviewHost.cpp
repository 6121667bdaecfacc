/*
 * Links the Cleanup section's shared view model to each duplicates review page. It creates review
 * models owned by the page and forwards scan-status and fix-progress changes as one
 * fixStateChanged. It also passes a confirmed selection to cleanSelectedDuplicates and forwards
 * reveal requests.
 */
#include "DuplicatesReviewHost.h"

#include "platform/FileManagerReveal.h"
#include "shared/formatting/LinuxWording.h"
#include "screens/cleanup/CleanupSharedViewModel.h"

#include <QCoreApplication>
#include <QtQml/qqmlextensionplugin.h>

// Keeps the module's QML types linked into the application.
Q_IMPORT_QML_PLUGIN(Vuruvizid_CleanupReview_DuplicatesPlugin)

DuplicatesReviewHost::DuplicatesReviewHost(CleanupSharedViewModel& shared, FileManagerReveal& reveal, QObject* parent)
    : QObject(parent)
    , m_shared(shared)
    , m_reveal(reveal)
{
    // isFixing reads the scan status and fixProgress reads the progress, so both signals feed one
    // notify signal.
    connect(&m_shared, &CleanupSharedViewModel::scanStatusChanged, this, &DuplicatesReviewHost::fixStateChanged);
    connect(&m_shared, &CleanupSharedViewModel::fixProgressChanged, this, &DuplicatesReviewHost::fixStateChanged);
}

CleanupDuplicatesDetailViewModel* DuplicatesReviewHost::openReview(QObject* page)
{
    // The page owns the review and deletes it. Because the review is the connection's context, the
    // connection below ends with it too.
    auto* review = new CleanupDuplicatesDetailViewModel(m_shared, false, page);
    connect(&m_shared, &CleanupSharedViewModel::scanStatusChanged, review,
            [this, review] { review->providerStatusChanged(m_shared.scanStatus()); });
    return review;
}

bool DuplicatesReviewHost::confirmDeletion(CleanupDuplicatesDetailViewModel* review)
{
    if (!review)
        return false;
    // The result of cleanSelectedDuplicates goes back through handOff to QML.
    return review->handOff([this](std::vector<FileUrl> urls) { return m_shared.cleanSelectedDuplicates(std::move(urls)); });
}

void DuplicatesReviewHost::reveal(const QString& path)
{
    m_reveal.reveal(path);
}

bool DuplicatesReviewHost::isFixing() const
{
    return m_shared.scanStatus() == ActionStatus::fixing;
}

double DuplicatesReviewHost::fixProgress() const
{
    return m_shared.fixProgress();
}

QString DuplicatesReviewHost::showInFolderTitle()
{
    // The translation key is the onLinux result, not the literal.
    return QCoreApplication::translate("CleanupReview", onLinux(QStringLiteral("Show in Finder")).toUtf8().constData());
}
