/*
 * Keeps three ResultCardPresenter objects (cleanup, performance and security) in step with a
 * DashboardSharedViewModel. watch connects the shared model's change signals to refresh, and the
 * security service's two threat publishers to refreshSecurity. Each refresh rebuilds a card's
 * CardPresentation and row views through the card factory and the per-card helpers. Row taps and
 * the security card's flip end in navigationRequested, while the memory row starts a detached
 * purge guarded by m_purgeRequested. A new shared model arrives through setSharedViewModel, which
 * drops the old connections before making new ones.
 */
#include "ResultCardsPresenter.h"

#include "CardProgress.h"
#include "CleanupCard.h"
#include "DashboardCardFactory.h"
#include "PerformanceCardRows.h"
#include "SecurityCard.h"

#include "engine/viewmodel/DashboardSharedViewModel.h"
#include "performance/RAMOptimizingService.h"
#include "security/area/SecurityService.h"
#include "shared/async/DetachedTask.h"

namespace dashboardcards {

namespace {

// What the factory works out for every card: step, result, state, button.
struct CardBasics {
    cardfactory::StepAndResult found;
    CardState state = CardState::idle;
};

// Without a shared model the result is an empty step and result with state idle; otherwise the
// factory picks the area's step and result, and the state follows from that step and the overall
// scan status.
CardBasics basicsOf(DashboardMainStep area, const DashboardSharedViewModel* shared)
{
    if (!shared)
        return {};
    CardBasics basics;
    basics.found = cardfactory::stepAndResult(area, shared->scanSteps(), shared->scanResults());
    basics.state = cardfactory::cardState(basics.found.step, shared->scanStatus());
    return basics;
}

CardPresentation presentationOf(DashboardMainStep area, const QString& title, const CardBasics& basics,
                                ActionStatus status, const SecurityCounts& security)
{
    // Fills the fields common to all three cards; callers add the front, back title, back
    // statistic and rows. Only the security card passes real counts; the other two pass nullopt.
    CardPresentation presentation;
    presentation.area = area;
    presentation.title = title;
    presentation.state = basics.state;
    presentation.hasBack = cardfactory::hasBack(area);
    presentation.hideActionButton = cardfactory::shouldHideActionButton(area, basics.state, presentation.hasBack,
                                                                        basics.found.result, status, security);
    // A card-specific title wins; otherwise the default title for the state is used.
    presentation.buttonTitle = cardfactory::customButtonTitle(area, basics.state, basics.found.result, security)
                                   .value_or(cardfactory::defaultButtonTitle(basics.state));
    std::tie(presentation.backgroundImage, presentation.hoverImage) = cardfactory::backgroundPictures(area);
    // A missing step, or a step without progress, counts as 0 before clampedProgress bounds the
    // value.
    const auto progress = basics.found.step ? basics.found.step->progress : std::nullopt;
    presentation.progress = clampedProgress(progress.value_or(0.0));
    return presentation;
}

} // namespace

ResultCardsPresenter::ResultCardsPresenter(QObject* parent)
    : QObject(parent)
    , m_cleanup(new ResultCardPresenter(DashboardMainStep::cleanup, this))
    , m_performance(new ResultCardPresenter(DashboardMainStep::performance, this))
    , m_security(new ResultCardPresenter(DashboardMainStep::security, this))
{
    // Only the security card's flip is turned into an action here, through handleSecurityAction.
    connect(m_security, &ResultCardPresenter::flipped, this, &ResultCardsPresenter::handleSecurityAction);
    // Fills all cards once before any shared model is set, so QML starts with idle cards.
    refresh();
}

ResultCardsPresenter::~ResultCardsPresenter() = default;

void ResultCardsPresenter::setSharedViewModel(DashboardSharedViewModel* shared)
{
    if (m_shared == shared)
        return;
    // watch runs before refresh so the refresh reads the new model, and the old model's signals no
    // longer reach this object.
    watch(shared);
    emit sharedViewModelChanged();
    refresh();
}

void ResultCardsPresenter::setClock(std::function<Date()> now)
{
    // Refreshes at once because the performance model and the memory row take the current time
    // from this clock.
    m_now = std::move(now);
    refresh();
}

void ResultCardsPresenter::watch(DashboardSharedViewModel* shared)
{
    // Old connections and subscriptions are dropped first, so a replaced model can no longer
    // trigger refreshes here.
    for (const auto& connection : m_connections)
        disconnect(connection);
    m_connections.clear();
    m_securitySubscriptions.clear();
    m_shared = shared;
    if (!shared)
        return;
    // Each of these six signals triggers a full refresh of all three cards.
    for (auto signal : {&DashboardSharedViewModel::scanStatusChanged, &DashboardSharedViewModel::scanStepsChanged,
                        &DashboardSharedViewModel::scanResultsChanged,
                        &DashboardSharedViewModel::isAllocatingPurgeableMemoryChanged,
                        &DashboardSharedViewModel::reclaimedMemoryChanged,
                        &DashboardSharedViewModel::lastPurgeDateChanged})
        m_connections.push_back(connect(shared, signal, this, &ResultCardsPresenter::refresh));
    // On destruction of the shared model, the security subscriptions taken from its service are
    // cleared and the cards are recomputed.
    m_connections.push_back(connect(shared, &QObject::destroyed, this, [this] {
        m_securitySubscriptions.clear();
        refresh();
    }));
    // Subscriptions exist only when the service is a SecurityService. WithLaterValuesOnly skips
    // the current value, which the refresh after watch already covers.
    if (SecurityService* security = securityService()) {
        // The verdict follows quarantine and delete actions from any screen.
        m_securitySubscriptions.push_back(
            security->allThreats().subscribe([this](const ThreatsUIModel&) { refreshSecurity(); },
                                             PublishedStart::WithLaterValuesOnly));
        m_securitySubscriptions.push_back(
            security->quarantinedThreats().subscribe([this](const QuarantineUIModel&) { refreshSecurity(); },
                                                     PublishedStart::WithLaterValuesOnly));
    }
}

SecurityService* ResultCardsPresenter::securityService() const
{
    // Null without a shared model, or when its service is not a SecurityService; callers then skip
    // the security work.
    return m_shared ? dynamic_cast<SecurityService*>(&m_shared->securityService()) : nullptr;
}

RAMOptimizingService* ResultCardsPresenter::memoryOptimizer() const
{
    // Null without a shared model, or when the service is not a RAMOptimizingService;
    // requestMemoryPurge then starts nothing.
    return m_shared ? dynamic_cast<RAMOptimizingService*>(&m_shared->ramOptimizingService()) : nullptr;
}

void ResultCardsPresenter::refresh()
{
    refreshCleanup();
    refreshPerformance();
    refreshSecurity();
}

void ResultCardsPresenter::refreshCleanup()
{
    const CardBasics basics = basicsOf(DashboardMainStep::cleanup, m_shared);
    const ActionStatus status = m_shared ? m_shared->scanStatus() : ActionStatus::idle;
    const CleanupCardModel model = CleanupCardModel::make(basics.found.result, basics.state);
    CardPresentation presentation =
        presentationOf(DashboardMainStep::cleanup, cleanupcard::title(), basics, status, std::nullopt);
    presentation.front = cleanupcard::front(model);
    presentation.backTitle = cardText("Cleaning Breakdown");
    presentation.backStat = cleanupcard::backStat(model);
    m_cleanup->setPresentation(std::move(presentation));

    const CleanupRowProvider provider;
    std::vector<SubstepRowView> views;
    // Each row id is parsed back into a CleanupUiSubStepId so its tap can navigate; an id that
    // does not parse gives a tap that does nothing.
    for (SubstepRowModel row : cleanupcard::rows(model)) {
        const std::string raw = row.id.toStdString();
        const auto id = fromRawValue<CleanupUiSubStepId>(raw);
        row.onTap = [this, id] {
            if (id)
                navigate(cleanupcard::destination(*id));
        };
        views.push_back(makeRowView(provider, row));
    }
    m_cleanup->rows()->setRows(std::move(views));
}

void ResultCardsPresenter::refreshPerformance()
{
    const CardBasics basics = basicsOf(DashboardMainStep::performance, m_shared);
    const ActionStatus status = m_shared ? m_shared->scanStatus() : ActionStatus::idle;
    // The clock is read once, so the card model and the memory row judge against the same instant.
    const Date now = m_now();
    const PerformanceCardModel model = PerformanceCardModel::make(basics.found.result, basics.state, now);
    CardPresentation presentation =
        presentationOf(DashboardMainStep::performance, performancecard::title(), basics, status, std::nullopt);
    presentation.front = performancecard::front(model);
    presentation.backTitle = cardText("Performance Breakdown");
    m_performance->setPresentation(std::move(presentation));

    MemoryRowState memory;
    // Without a shared model every field keeps its default: not purging and no reclaimed figure.
    if (m_shared) {
        const RAMOptimizingServiceType& optimizer = m_shared->ramOptimizingService();
        // The optimiser's own values and the shared model's mirrors are read separately, because
        // MemoryRowState takes the status from the first and the text and action from the second.
        memory.optimizerIsPurging = optimizer.isAllocatingPurgeableMemoryPublisher().value();
        memory.optimizerReclaimed = optimizer.reclaimedMemoryPublisher().value();
        memory.mirroredIsPurging = m_shared->isAllocatingPurgeableMemory();
        memory.mirroredReclaimed = m_shared->reclaimedMemory();
    }
    const PerformanceRowProvider provider;
    std::vector<SubstepRowView> views;
    for (SubstepRowModel row : performancecard::rows(model, status, memory, now, [this] { requestMemoryPurge(); })) {
        // Rows with a destination get a tap that navigates, replacing any action they came with.
        if (const auto destination = performancecard::destination(row.id))
            row.onTap = [this, destination] { navigate(*destination); };
        views.push_back(makeRowView(provider, row));
    }
    m_performance->rows()->setRows(std::move(views));
}

void ResultCardsPresenter::refreshSecurity()
{
    const CardBasics basics = basicsOf(DashboardMainStep::security, m_shared);
    const ActionStatus status = m_shared ? m_shared->scanStatus() : ActionStatus::idle;
    // Counts stay empty without a SecurityService; the front then uses a default ThreatCounts.
    SecurityCounts counts;
    if (const SecurityService* security = securityService())
        counts = ThreatCounts::of(security->allThreats().value(), security->quarantinedThreats().value());
    CardPresentation presentation =
        presentationOf(DashboardMainStep::security, securitycard::title(), basics, status, counts);
    presentation.front = securitycard::front(SecuritySummary::make(basics.found.result, counts.value_or(ThreatCounts{})));
    m_security->setPresentation(std::move(presentation));
}

void ResultCardsPresenter::handleSecurityAction()
{
    // Step and result are recomputed from the model, but the state is taken from the presentation
    // last drawn.
    const CardBasics basics = basicsOf(DashboardMainStep::security, m_shared);
    SecurityCounts counts;
    if (const SecurityService* security = securityService())
        counts = ThreatCounts::of(security->allThreats().value(), security->quarantinedThreats().value());
    // The state the card was drawn with: the one it shows now.
    const CardState shown = m_security->presentation().state;
    // When cardAction yields no destination, the press does nothing.
    if (const auto destination = cardfactory::cardAction(DashboardMainStep::security, basics.found.result, shown, counts))
        navigate(*destination);
}

void ResultCardsPresenter::navigate(ResultCardDestination::Value destination)
{
    emit navigationRequested(destination);
}

void ResultCardsPresenter::setPurgeRequested(bool requested)
{
    // Emits only on a real change, so QML bindings do not re-evaluate for repeated equal values.
    if (m_purgeRequested == requested)
        return;
    m_purgeRequested = requested;
    emit isPurgeRequestedChanged();
}

void ResultCardsPresenter::requestMemoryPurge()
{
    // The optimiser says it is purging only once its purge has begun, which is
    // after this request returns: until then the row still offers the purge,
    // so a second quick click must not start another one.
    if (m_purgeRequested || !m_shared || !memoryOptimizer())
        return;
    // Also refuses while the optimiser already reports a purge, so a running purge is never
    // doubled, whoever started it.
    if (m_shared->ramOptimizingService().isAllocatingPurgeableMemoryPublisher().value())
        return;
    // Set before the task starts, so QML sees isPurgeRequested and repeated taps stop at the first
    // guard until the task clears it.
    setPurgeRequested(true);
    // Both objects are held through QPointer because the task runs after this call returns, and
    // either may be destroyed by then.
    QPointer<DashboardSharedViewModel> shared = m_shared;
    QPointer<ResultCardsPresenter> self(this);
    startDetached(
        [shared, self]() -> QCoro::Task<void> {
            // A dashboard reset in the meantime leaves nothing to purge for.
            if (shared) {
                // The optimiser is looked up again from the captured model rather than reused,
                // since the model may have changed while the task waited to start.
                if (auto* optimizer = dynamic_cast<RAMOptimizingService*>(&shared->ramOptimizingService())) {
                    auto purging = optimizer->purgeMemory(performancecard::kPurgeRequestBytes);
                    co_await purging;
                }
            }
            // The flag is cleared even when the model vanished or had no optimiser, and refresh
            // redraws the memory row from the optimiser's values after the purge.
            if (self) {
                self->setPurgeRequested(false);
                self->refresh();
            }
        },
        DetachedStart::afterCallerReturns);
}

} // namespace dashboardcards
