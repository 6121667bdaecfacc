/*
 * Drives the Cleanup panel's main button, its header and its three category cards from the shared
 * view model. bind() subscribes to the shared publishers and rebuilds the cards, the header or the
 * footer when a value arrives. handleCTA() picks the action from the current status, and it routes
 * scans and junk cleaning through the access manager's Home bookmark check. If access has to be
 * granted in Settings first, the action is kept in m_pendingCTA with the last onStart callback.
 * resumePendingCTA() then runs them after accessGrantedAfterSettings() has queued the resume.
 */
#include "CleanupActionViewModel.h"

#include "CleanupActionFooterViewModel.h"
#include "CleanupSharedViewModel.h"
#include "CleanupTexts.h"

#include "engine/logging/DashboardLogger.h"
#include "shared/async/DetachedTask.h"
#include "shared/permissions/AccessPermissionsManager.h"

namespace {

// The card rows always follow this order, so the row index of each category in the list model is
// fixed.
const std::vector<CleanupUiSubStepId> cardOrder{CleanupUiSubStepId::junkFiles, CleanupUiSubStepId::largeAndOldFiles,
                                                CleanupUiSubStepId::duplicateFiles};

QString cleanupPage()
{
    return QString::fromLatin1(CleanupSharedViewModel::pageName);
}

} // namespace

// shared must be non-null: updateHeader and bind dereference it without checking.
CleanupActionViewModel::CleanupActionViewModel(CleanupSharedViewModel* shared, AccessPermissionsManager* accessManager,
                                               QObject* parent)
    : QObject(parent)
    , m_shared(shared)
    , m_accessManager(accessManager)
{
    if (m_accessManager) {
        // The alert and waiting flags start from the manager's state, so a panel made while access
        // is pending shows the same overlay.
        m_isAccessAlertPresented = m_accessManager->isAccessAlertPresented();
        m_isWaitingForAccess = m_accessManager->isWaitingForAccess();
    }
    // The header is built before the subscriptions exist; each later delivery is compared against
    // it, so unchanged values emit nothing.
    updateHeader();
    bind();
}

CleanupActionViewModel::~CleanupActionViewModel() = default;

void CleanupActionViewModel::bind()
{
    // The handlers read the shared model when they run; a delivery of any
    // of the watched values is enough to rebuild.
    m_bag.push_back(m_shared->scanStatusPublisher().subscribe([this](const ActionStatus&) {
        // Status changes the card state, the header texts and the button's title and enabled
        // state, so all three are refreshed.
        rebuildCards();
        updateHeader();
        emit footerChanged();
    }));
    m_bag.push_back(m_shared->scanResultsPublisher().subscribe([this](const std::vector<StepResult>&) {
        rebuildCards();
        // The footer reads the summary too.
        emit footerChanged();
    }));
    // Step changes affect only the card state that rebuildCards derives from the current step.
    m_bag.push_back(m_shared->scanStepsPublisher().subscribe([this](const std::vector<DashboardStep>&) {
        rebuildCards();
    }));
    // The current step and both progresses feed only the header.
    m_bag.push_back(m_shared->currentStepIdPublisher().subscribe(
        [this](const std::optional<DashboardStepId>&) { updateHeader(); }));
    m_bag.push_back(m_shared->scanProgressPublisher().subscribe([this](const double&) { updateHeader(); }));
    m_bag.push_back(m_shared->fixProgressPublisher().subscribe([this](const double&) { updateHeader(); }));
}

void CleanupActionViewModel::rebuildCards()
{
    // All three cards receive the same result and card state; each card picks its own figures by
    // type.
    const std::optional<StepResult> result = m_shared->latestCleanupResult();
    const std::optional<DashboardStep> step = m_shared->currentCleanupStep();
    // When there is no current cleanup step, the card state is derived from the flow status alone.
    const CardState state = cardState(step ? std::optional<StepState>(step->state) : std::nullopt, m_shared->scanStatus());
    std::vector<CleanupCardModel> cards;
    for (const CleanupUiSubStepId type : cardOrder)
        cards.emplace_back(type, result, state);
    // setCards updates rows in place, so the page keeps its card items between rebuilds.
    m_cards.setCards(std::move(cards));
}

double CleanupActionViewModel::currentProgress() const
{
    switch (m_shared->scanStatus()) {
    case ActionStatus::fixing: return m_shared->fixProgress();
    case ActionStatus::scanning: return m_shared->scanProgress();
    default: return 0.0;
    }
}

void CleanupActionViewModel::updateHeader()
{
    // The whole snapshot is compared, raw progress included: going from 0.421 to 0.423 emits even
    // though the shown percentage stays at 42.
    CleanupActionHeaderViewModel header{m_shared->scanStatus(), m_shared->currentStepId(), currentProgress(),
                                        m_shared->cleanupScanData()};
    if (header == m_headerModel)
        return;
    m_headerModel = std::move(header);
    emit headerModelChanged();
}

QString CleanupActionViewModel::headerTitle() const
{
    return m_headerModel.texts().title;
}

QString CleanupActionViewModel::headerSubtitle() const
{
    // shownSubtitle() is evaluated on each read; a missing subtitle becomes an empty string for
    // QML.
    return m_headerModel.shownSubtitle().value_or(QString());
}

bool CleanupActionViewModel::hasHeaderSubtitle() const
{
    return m_headerModel.shownSubtitle().has_value();
}

QString CleanupActionViewModel::footerTitle() const
{
    // The footer model is rebuilt on each read from the current status and summary, with its
    // second field left empty.
    return CleanupActionFooterViewModel{m_shared->scanStatus(), {}, m_shared->cleanupScanData()}.title().value_or(QString());
}

bool CleanupActionViewModel::footerEnabled() const
{
    // The enabled state is asked without a summary, so only the status and the empty second field
    // feed it.
    return CleanupActionFooterViewModel{m_shared->scanStatus(), {}, std::nullopt}.isEnabled();
}

void CleanupActionViewModel::press()
{
    const AppLogger& log = DashboardLogger::viewModel();
    // QML gets no callbacks of its own; these only log, and they are stored like any other
    // callbacks for a later resume.
    handleCTA([&log] { log.info(QStringLiteral("▶️ CleanupActionView: onStart")); },
              [&log] { log.info(QStringLiteral("🧭 CleanupActionView: onCancel")); },
              [&log] { log.info(QStringLiteral("✅ CleanupActionView: onCompleted")); });
}

void CleanupActionViewModel::handleCTA(Callback onStart, Callback onCancel, Callback onCompleted)
{
    const ActionStatus status = m_shared->scanStatus();
    DashboardLogger::viewModel().info(QStringLiteral("🟢 CleanupActionViewModel.handleCTA with status: ")
                                      + CleanupSharedViewModel::statusName(status));
    // Kept so resumePendingCTA can run this press's onStart after access is granted.
    m_lastOnStart = onStart;
    m_lastOnCancel = onCancel;
    m_lastOnCompleted = onCompleted;
    // Empty std::function callbacks are skipped, since calling one would throw bad_function_call.
    const auto call = [](const Callback& callback) {
        if (callback)
            callback();
    };

    switch (status) {
    // Cancelling only asks the engine to stop; the new status comes back through the status
    // publisher.
    case ActionStatus::scanning:
        call(onCancel);
        m_shared->trackButtonClick(QStringLiteral("CancelScan"), cleanupPage());
        DashboardLogger::sharedViewModel().notice(QStringLiteral("🛑 Scan cancelled"));
        m_shared->scanEngine().cancelScan();
        break;
    case ActionStatus::fixing:
        call(onCancel);
        m_shared->trackButtonClick(QStringLiteral("CancelFix"), cleanupPage());
        DashboardLogger::sharedViewModel().notice(QStringLiteral("🛑 Fix cancelled"));
        m_shared->fixEngine().cancelFix();
        break;
    // After a scan, a failed clean or a cancelled clean, the junk count decides whether the press
    // cleans or scans again.
    case ActionStatus::scanCompleted:
    case ActionStatus::fixFailed:
    case ActionStatus::fixCanceled: {
        // The summary can be missing here when an engine reports after a
        // reset hid the results: that reads as nothing found, a new scan.
        const std::optional<CleanupScanData> data = m_shared->cleanupScanData();
        // A missing summary or a junk count of 0 (or less) starts a fresh scan straight away, with
        // no bookmark check.
        if (!data || data->junkFilesCount <= 0) {
            call(onStart);
            m_pendingCTA = PendingCTA::startScan;
            startScanLater();
        } else {
            // Marked pending before the bookmark request so a grant via Settings can resume the
            // clean. The QPointer drops the callback if this object is gone by then.
            m_pendingCTA = PendingCTA::autoFixJunk;
            if (m_accessManager)
                m_accessManager->ensureHomeBookmark([self = QPointer(this), onStart] {
                    if (self)
                        self->autoFixJunkWhenAccessReady(onStart);
                });
            else
                autoFixJunkWhenAccessReady(onStart);
        }
        break;
    }
    // After a clean, the press starts a new scan directly, without the bookmark check.
    case ActionStatus::fixCompleted:
        call(onCompleted);
        startScanLater();
        break;
    case ActionStatus::idle:
    case ActionStatus::scanFailed:
    case ActionStatus::scanCanceled:
        // A fresh scan needs the Home bookmark first; without an access manager it starts at once.
        m_pendingCTA = PendingCTA::startScan;
        if (m_accessManager)
            m_accessManager->ensureHomeBookmark([self = QPointer(this), onStart] {
                if (self)
                    self->startScanWhenAccessReady(onStart);
            });
        else
            startScanWhenAccessReady(onStart);
        break;
    }
}

void CleanupActionViewModel::startScanLater()
{
    // The shared model is captured as a QPointer and checked when the task runs, because it may be
    // gone by then.
    QPointer<CleanupSharedViewModel> shared = m_shared;
    startDetached([shared]() -> QCoro::Task<void> {
        if (!shared)
            co_return;
        // The task is kept in a local and then awaited, so the detached coroutine lives until
        // startScan finishes.
        auto starting = shared->startScan();
        co_await starting;
    }, DetachedStart::afterCallerReturns);
}

void CleanupActionViewModel::startScanWhenAccessReady(Callback onStart)
{
    // The action is no longer pending once the bookmark check has let it through.
    m_pendingCTA.reset();
    if (onStart)
        onStart();
    startScanLater();
}

void CleanupActionViewModel::autoFixJunkWhenAccessReady(Callback onStart)
{
    m_pendingCTA.reset();
    if (onStart)
        onStart();
    // Skipped while a clean already runs, so a repeated grant does not start a second clean.
    if (m_shared->scanStatus() != ActionStatus::fixing)
        m_shared->autoFixJunk();
}

void CleanupActionViewModel::openSettings()
{
    // The waiting state is set even without an access manager, but then nothing ever clears it
    // through a grant.
    setWaitingForAccess(true);
    if (!m_accessManager)
        return;
    m_accessManager->openFullDiskAccessSettings([self = QPointer(this)] {
        if (self)
            self->accessGrantedAfterSettings();
    });
}

void CleanupActionViewModel::accessGrantedAfterSettings()
{
    // The grant is handled through a queued call on this object, so the state changes and the
    // resume run later from the event loop. Qt drops the call if the object is destroyed first.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The overlays are cleared before resuming, so the resumed action starts with neither
            // shown.
            setAccessAlertPresented(false);
            setWaitingForAccess(false);
            resumePendingCTA();
        },
        Qt::QueuedConnection);
}

void CleanupActionViewModel::cancelAccessAlert()
{
    setAccessAlertPresented(false);
    // Dropping the pending action makes a later grant resume nothing.
    m_pendingCTA.reset();
}

void CleanupActionViewModel::cancelWaitingForAccess()
{
    setWaitingForAccess(false);
}

void CleanupActionViewModel::resumePendingCTA()
{
    if (!m_pendingCTA)
        return;
    // The pending action is copied and cleared before running, so a nested resume finds nothing to
    // do.
    const PendingCTA pending = *m_pendingCTA;
    m_pendingCTA.reset();
    // The onStart used is the one from the most recent handleCTA.
    if (m_lastOnStart)
        m_lastOnStart();
    const AppLogger& log = DashboardLogger::viewModel();
    switch (pending) {
    case PendingCTA::autoFixJunk:
        log.info(QStringLiteral("▶️ Resuming: autoFixJunk after FDA/Home bookmark granted"));
        m_shared->autoFixJunk();
        break;
    case PendingCTA::startScan:
        log.info(QStringLiteral("▶️ Resuming: startScan after FDA/Home bookmark granted"));
        startScanLater();
        break;
    }
}

void CleanupActionViewModel::setAccessAlertPresented(bool presented)
{
    // The signal fires only on a real change, but the manager is told on every call so its flag
    // matches the view model's.
    if (m_isAccessAlertPresented != presented) {
        m_isAccessAlertPresented = presented;
        emit accessAlertPresentedChanged();
    }
    if (m_accessManager)
        m_accessManager->setAccessAlertPresented(presented);
}

void CleanupActionViewModel::setWaitingForAccess(bool waiting)
{
    if (m_isWaitingForAccess != waiting) {
        m_isWaitingForAccess = waiting;
        emit waitingForAccessChanged();
    }
    if (m_accessManager)
        m_accessManager->setWaitingForAccess(waiting);
}

QString CleanupActionViewModel::accessAlertTitle()
{
    // These static texts back the CONSTANT properties, so they are read once per binding.
    return CleanupTexts::shown(QStringLiteral("Full Disk Access Required"));
}

QString CleanupActionViewModel::accessAlertMessage()
{
    return CleanupTexts::shown(QStringLiteral(
        "The app needs Full Disk Access in Settings and a bookmark for your Home folder to scan and clean files."));
}

QString CleanupActionViewModel::waitingTitle()
{
    return CleanupTexts::shown(QStringLiteral("Waiting for Full Disk Access"));
}
