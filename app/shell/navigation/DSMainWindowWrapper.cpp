/*
 * Runs the main window's guarded navigation. A request from a view becomes a detached task that
 * asks the current leave guard about the predicted target route. It then either parks the request
 * behind the confirm dialog or hands it to the router, first awaiting the will-leave handler when
 * the section changes. The dialog's Leave and Stay resume or drop the parked request. Each task
 * holds the wrapper weakly and stops once it is gone.
 */
#include "shell/navigation/DSMainWindowWrapper.h"

#include "shared/async/DetachedTask.h"
#include "shell/navigation/PredictedTargetRoute.h"

DSMainWindowWrapper::DSMainWindowWrapper(Router* router, UserDefaults userDefaults, QObject* parent)
    : QObject(parent)
    , m_router(router)
{
    // The colour tokens read the theme setting; it must exist once a main window does.
    if (!userDefaults.string(userThemeKey))
        userDefaults.setValue(userThemeKey, QStringLiteral("dark"));
}

NavigateAction DSMainWindowWrapper::navigateAction()
{
    // Weak hold: the action can be copied into views that outlive the wrapper, and a call after
    // its destruction does nothing.
    QPointer<DSMainWindowWrapper> self(this);
    return NavigateAction{[self](const NavigationType& type, const ConfirmPolicy& policy) {
        if (self)
            self->requestNavigation(type, policy);
    }};
}

void DSMainWindowWrapper::setShowConfirmDialog(bool shown)
{
    // Unchanged values return early, so showConfirmDialogChanged fires only on a real change,
    // including writes coming back from QML.
    if (m_showConfirmDialog == shown)
        return;
    m_showConfirmDialog = shown;
    emit showConfirmDialogChanged();
}

void DSMainWindowWrapper::setLeaveGuardPreference(const std::optional<LeaveGuardPreference>& preference)
{
    // Only the box is kept; an absent preference clears it, so the next flow skips that step.
    m_leaveGuardBox = preference ? preference->box : nullptr;
}

void DSMainWindowWrapper::setFeatureWillLeavePreference(const std::optional<FeatureWillLeavePreference>& preference)
{
    m_featureWillLeaveBox = preference ? preference->box : nullptr;
}

void DSMainWindowWrapper::requestNavigation(const NavigationType& type, const ConfirmPolicy&)
{
    QPointer<DSMainWindowWrapper> self(this);
    startDetached(
        [self, type]() -> QCoro::Task<void> {
            if (self)
                co_await self->runRequestFlow(type);
        },
        DetachedStart::afterCallerReturns);
}

// The steps run in order: guard, then the same-section shortcut, then the will-leave handler. A
// confirm decision stops here with the request parked for confirmLeave.
QCoro::Task<void> DSMainWindowWrapper::runRequestFlow(NavigationType type)
{
    if (!m_router)
        co_return;
    const Route current = m_router->currentRoute();
    const Route target = targetOf(type);

    if (m_leaveGuardBox) {
        const LeaveDecision decision = m_leaveGuardBox->evaluate(current, target);
        m_leaveGuardLogger.info(QStringLiteral("📌 decision = ") + decision.logDescription());
        if (decision.isConfirm()) {
            m_pendingNavigationType = type;
            if (m_confirmDialogMessage != decision.message()) {
                m_confirmDialogMessage = decision.message();
                emit confirmDialogMessageChanged();
            }
            setShowConfirmDialog(true);
            co_return;
        }
    }
    if (target.isInSameSection(current)) {
        perform(type);
        co_return;
    }
    // Keep the box alive while its handler runs, even if the page replaces it.
    if (const auto willLeave = m_featureWillLeaveBox) {
        QPointer<DSMainWindowWrapper> self(this);
        co_await willLeave->onLeave();
        // The await may outlast the wrapper, so members are touched after it only while self is
        // alive.
        if (!self)
            co_return;
    }
    perform(type);
}

void DSMainWindowWrapper::leave()
{
    setShowConfirmDialog(false);
    QPointer<DSMainWindowWrapper> self(this);
    startDetached(
        [self]() -> QCoro::Task<void> {
            if (self)
                co_await self->confirmLeave();
        },
        DetachedStart::afterCallerReturns);
}

QCoro::Task<void> DSMainWindowWrapper::confirmLeave()
{
    // With nothing parked, for example after cancelLeave or a second leave, there is nothing to
    // do.
    if (!m_pendingNavigationType || !m_router)
        co_return;
    const NavigationType pending = *m_pendingNavigationType;
    const Route current = m_router->currentRoute();
    const Route target = targetOf(pending);
    // The current route is read afresh and the guard is not asked again; the handler runs only for
    // a change of section.
    if (!target.isInSameSection(current)) {
        m_leaveGuardLogger.info(QStringLiteral("🚪 calling FeatureWillLeave.onLeave() before navigate"));
        if (const auto willLeave = m_featureWillLeaveBox) {
            QPointer<DSMainWindowWrapper> self(this);
            co_await willLeave->onLeave();
            if (!self)
                co_return;
        }
    }
    perform(pending);
    m_pendingNavigationType.reset();
}

void DSMainWindowWrapper::cancelLeave()
{
    m_pendingNavigationType.reset();
    setShowConfirmDialog(false);
}

// Callers check m_router before calling this.
Route DSMainWindowWrapper::targetOf(const NavigationType& type) const
{
    return predictedTargetRoute(type, m_router->path(), m_router->defaultRoute());
}

// For the four cases that carry a route, route() is dereferenced; backOneStep carries none.
void DSMainWindowWrapper::perform(const NavigationType& type)
{
    if (!m_router)
        return;
    switch (type.kind()) {
    case NavigationType::Case::go:
        m_router->go(*type.route());
        break;
    case NavigationType::Case::back:
        m_router->back(*type.route());
        break;
    case NavigationType::Case::reset:
        m_router->reset(*type.route());
        break;
    case NavigationType::Case::replaceLast:
        m_router->replaceLast(*type.route());
        break;
    case NavigationType::Case::backOneStep:
        m_router->backOneStep();
        break;
    }
}
