/*
 * Builds the Cleanup section's services and shared view model, and answers the main window's leave
 * checks. The constructor passes the storage, access manager and Cleanup service into the shared
 * view model. The review host and both junk review routes wrap that view model, and every panel
 * model made later points at the same one. When the user leaves, evaluateLeave first decides
 * whether to ask, using the shared status and whether anything was found. onWillLeave then cancels
 * both engines, waits a bounded time for them to wind down, and resets the state.
 */
#include "CleanupViewModel.h"

#include "CleanupActionViewModel.h"
#include "CleanupCardActionViewModel.h"
#include "CleanupReviewHost.h"
#include "CleanupSharedViewModel.h"
#include "CleanupTexts.h"

#include "engine/logging/DashboardLogger.h"
#include "engine/storage/DashboardScanHistoryStorage.h"
#include "engine/storage/DashboardStorageService.h"
#include "engine/storage/DashboardTemporaryFixStorage.h"
#include "screens/review/JunkReviewRoute.h"
#include "shared/model/CleanupUiSubStepId.h"
#include "shared/permissions/AccessPermissionsManager.h"

#include <QCoroTimer>
#include <QDeadlineTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <chrono>

Q_IMPORT_QML_PLUGIN(Vuruvizid_CleanupPlugin)

CleanupViewModel::CleanupViewModel(std::shared_ptr<DiskAccessAuthorizing> fileAccessPermissionsService,
                                   std::shared_ptr<const FileSystemServiceProviding> fileSystemService,
                                   std::shared_ptr<AnalyticsEventSending> analyticsManager,
                                   CleanupServiceEnvironment environment, QObject* parent)
    : QObject(parent)
{
    // The section's own storage over the history file every section shares.
    m_storageService = std::make_shared<DashboardStorageService>(
        std::make_shared<DashboardScanHistoryStorage>(
            DashboardLogger::historyStorage(), QString::fromLatin1(DashboardScanHistoryStorage::defaultFileName)),
        std::make_shared<DashboardTemporaryFixStorage>(DashboardLogger::temporaryFixStorage()));
    // The access manager and the Cleanup service share one permissions service. The manager is
    // handed by raw pointer to every action view model that makeActionViewModel builds.
    m_accessManager = std::make_unique<AccessPermissionsManager>(fileAccessPermissionsService);
    m_cleanupService = std::make_shared<CleanupService>(fileSystemService, fileAccessPermissionsService,
                                                        std::move(environment));
    // The shared view model is a QObject child of this object, so Qt deletes it along with it.
    // m_sharedViewModel is a QPointer, which becomes null once that object is gone.
    m_sharedViewModel = new CleanupSharedViewModel(m_storageService, m_cleanupService, std::move(fileSystemService),
                                                   std::move(analyticsManager), this);
    // m_backOneStep is read when back is triggered, not when the host is built, so a navigation
    // installed later through setBackOneStep still takes effect. Without one, back does nothing.
    m_reviewHost = new CleanupReviewHost(*m_sharedViewModel, [this] {
        if (m_backOneStep)
            m_backOneStep();
    }, this);
    // Both routes share one host: the first opens the junk review on every category, the second
    // opens it filtered to the Trash category.
    m_junkReviewRoute = new JunkReviewRoute(m_reviewHost, JunkFilterButtonID::all(), this);
    m_junkTrashReviewRoute =
        new JunkReviewRoute(m_reviewHost, JunkFilterButtonID::category(JunkFileCategory::trash), this);
}

ReviewHost* CleanupViewModel::reviewHost() const
{
    return m_reviewHost;
}

CleanupViewModel::~CleanupViewModel()
{
    // A run winding down no longer reaches the shared view model.
    if (m_sharedViewModel) {
        // In this destructor body the child is still alive, because QObject's own destructor
        // deletes children afterwards. That lets both engines be cancelled here.
        m_sharedViewModel->scanEngine().cancelScan();
        m_sharedViewModel->fixEngine().cancelFix();
    }
}

std::optional<QString> CleanupViewModel::leaveConfirmationMessage() const
{
    const CleanupSharedViewModel& shared = *m_sharedViewModel;
    // A completed scan or fix counts as having no results only when all three lists are empty:
    // junk findings, large/old groups and duplicate groups.
    const bool withoutResults =
        shared.scanResults().empty() && shared.largeOldGroups().empty() && shared.duplicateGroups().empty();
    // Example: scanning always asks. scanCompleted with two duplicate groups asks about discarding
    // them. Idle, failed and cancelled statuses reach default and leave without asking.
    switch (shared.scanStatus()) {
    case ActionStatus::scanning:
        return CleanupTexts::shown(QStringLiteral("A Cleanup scan is in progress. Leave this page?"));
    case ActionStatus::scanCompleted:
        if (withoutResults)
            return std::nullopt;
        return CleanupTexts::shown(QStringLiteral("Scan results are ready. Leaving Cleanup will discard them. Continue?"));
    case ActionStatus::fixing:
        return CleanupTexts::shown(QStringLiteral("Cleaning is in progress. Leave this page?"));
    case ActionStatus::fixCompleted:
        if (withoutResults)
            return std::nullopt;
        return CleanupTexts::shown(
            QStringLiteral("Cleaning results are ready. Leaving Cleanup will discard them. Continue?"));
    default:
        return std::nullopt;
    }
}

std::optional<QString> CleanupViewModel::evaluateLeave(bool currentIsCleanup, bool targetIsCleanup) const
{
    // Only a move from Cleanup to another section is guarded. (true, false) asks; (true, true) and
    // (false, anything) are allowed without a message.
    if (!currentIsCleanup || targetIsCleanup)
        return std::nullopt;
    return leaveConfirmationMessage();
}

QCoro::Task<void> CleanupViewModel::onWillLeave()
{
    CleanupSharedViewModel& shared = *m_sharedViewModel;
    DashboardLogger::viewModel().info(QStringList{
        QStringLiteral("   🚪 [CleanupView] WillLeave fired"),
        QStringLiteral("       • status: ") + CleanupSharedViewModel::statusName(shared.scanStatus())});
    shared.scanEngine().cancelScan();
    shared.fixEngine().cancelFix();
    // A cancelled run reports its end (scanCanceled, fixCanceled) when it has
    // wound down; the reset comes after that report, or the section would
    // be found cancelled instead of idle on the way back.
    const QPointer<CleanupSharedViewModel> self(&shared);
    // The wait is bounded: after 5 seconds the reset runs even if an engine still reports running,
    // so leaving cannot hang.
    QDeadlineTimer windDown(std::chrono::seconds(5));
    // Running means either engine's own flag is set, or the shared status is still scanning or
    // fixing. The wait ends only when all four checks are false.
    const auto running = [&self] {
        const ActionStatus status = self->scanStatus();
        return self->scanEngine().isScanning() || self->fixEngine().isFixing() || status == ActionStatus::scanning
               || status == ActionStatus::fixing;
    };
    // The loop polls every 10 ms, so it makes at most about 500 polls before the deadline.
    while (self && running() && !windDown.hasExpired())
        co_await QCoro::sleepFor(std::chrono::milliseconds(10));
    if (self)
        self->resetScanState();
}

std::optional<CleanupViewModel::ReviewDetail> CleanupViewModel::reviewDetailFor(int cardType)
{
    // The int is converted to the enum without a check. A value that matches no case falls out of
    // the switch and gives nullopt, so an unknown card opens nothing.
    switch (CleanupUiSubStepId(cardType)) {
    case CleanupUiSubStepId::junkFiles: return ReviewDetail::junkFiles;
    case CleanupUiSubStepId::largeAndOldFiles: return ReviewDetail::largeAndOldFiles;
    case CleanupUiSubStepId::duplicateFiles: return ReviewDetail::duplicates;
    }
    return std::nullopt;
}

void CleanupViewModel::openReview(int cardType) const
{
    const std::optional<ReviewDetail> detail = reviewDetailFor(cardType);
    // Nothing happens for an unknown card type, or before setOpenReview has installed the
    // navigation.
    if (detail && m_openReview)
        m_openReview(*detail);
}

CleanupActionViewModel* CleanupViewModel::makeActionViewModel(QObject* owner)
{
    // `owner` becomes the Qt parent of the new model, so the model is deleted with its panel.
    // Every such model shares m_sharedViewModel with the other panel models.
    return new CleanupActionViewModel(m_sharedViewModel, m_accessManager.get(), owner);
}

CleanupCardActionViewModel* CleanupViewModel::makeCardActionViewModel(QObject* owner)
{
    return new CleanupCardActionViewModel(m_sharedViewModel, owner);
}
