#pragma once

#include "CleanupSharedViewModel.h"

#include "cleanup/CleanupService.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

Q_MOC_INCLUDE("CleanupActionViewModel.h")
Q_MOC_INCLUDE("CleanupCardActionViewModel.h")

class AccessPermissionsManager;
class AnalyticsEventSending;
class CleanupActionViewModel;
class CleanupCardActionViewModel;

class DashboardStorageService;
class DiskAccessAuthorizing;
class JunkReviewRoute;
class ReviewHost;
class FileSystemServiceProviding;

// The Cleanup section's composition root: over the application's shared
// services it builds the section's own storage (the shared scan-history file,
// a payload store of its own), access manager, Cleanup service and shared view
// model, once for the life of the window. It answers the main window's leave
// guard and will-leave handler, and makes the page's panel models.
// Main thread.
class CleanupViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The application builds the Cleanup section")

    Q_PROPERTY(CleanupSharedViewModel* sharedViewModel READ sharedViewModel CONSTANT)

public:
    // The review a category card opens.
    enum class ReviewDetail { junkFiles, largeAndOldFiles, duplicates };
    using OpenReview = std::function<void(ReviewDetail)>;

    CleanupViewModel(std::shared_ptr<DiskAccessAuthorizing> fileAccessPermissionsService,
                     std::shared_ptr<const FileSystemServiceProviding> fileSystemService,
                     std::shared_ptr<AnalyticsEventSending> analyticsManager,
                     CleanupServiceEnvironment environment = CleanupServiceEnvironment(), QObject* parent = nullptr);
    ~CleanupViewModel() override;

    CleanupSharedViewModel* sharedViewModel() const { return m_sharedViewModel; }
    AccessPermissionsManager& accessManager() const { return *m_accessManager; }
    const std::shared_ptr<DashboardStorageService>& storageService() const { return m_storageService; }

    // The confirmation to ask before the section is left, or none.
    std::optional<QString> leaveConfirmationMessage() const;
    // The leave guard: moves within the section are never asked; leaving it
    // asks leaveConfirmationMessage(). None means allow.
    std::optional<QString> evaluateLeave(bool currentIsCleanup, bool targetIsCleanup) const;
    // Before the section is left: both engines cancelled and the area reset
    // (findings emptied, payloads cleared; the shared scan-history file stays).
    QCoro::Task<void> onWillLeave();

    // Where a category card's tap goes; the shell installs the navigation.
    void setOpenReview(OpenReview openReview) { m_openReview = std::move(openReview); }
    // The review of a card type (CleanupUiSubStepId as an int).
    static std::optional<ReviewDetail> reviewDetailFor(int cardType);
    Q_INVOKABLE void openReview(int cardType) const;

    // The review screens' host over the shared view model, and what the
    // shell registers for the two junk review routes (the Trash route opens
    // on the Trash). Back from a review goes through `setBackOneStep`.
    ReviewHost* reviewHost() const;
    JunkReviewRoute* junkReviewRoute() const { return m_junkReviewRoute; }
    JunkReviewRoute* junkTrashReviewRoute() const { return m_junkTrashReviewRoute; }
    void setBackOneStep(std::function<void()> backOneStep) { m_backOneStep = std::move(backOneStep); }

    // The panel's models, made when the panel first shows and owned by `owner`
    // (the panel), so that they live as long as it.
    Q_INVOKABLE CleanupActionViewModel* makeActionViewModel(QObject* owner);
    Q_INVOKABLE CleanupCardActionViewModel* makeCardActionViewModel(QObject* owner);

private:
    std::shared_ptr<DashboardStorageService> m_storageService;
    std::unique_ptr<AccessPermissionsManager> m_accessManager;
    std::shared_ptr<CleanupService> m_cleanupService;
    QPointer<CleanupSharedViewModel> m_sharedViewModel;
    OpenReview m_openReview;
    std::function<void()> m_backOneStep;
    ReviewHost* m_reviewHost = nullptr;
    JunkReviewRoute* m_junkReviewRoute = nullptr;
    JunkReviewRoute* m_junkTrashReviewRoute = nullptr;
};
