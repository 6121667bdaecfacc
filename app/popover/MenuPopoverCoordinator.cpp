/*
 * Keeps the popover's page stack and current route, changing both only through assignStack and
 * assignCurrent so that each change emits its signal. Page requests are posted to the event loop
 * and applied later by navigate. A request for a main-window page first resets the popover to its
 * dashboard, then hands the route on and closes the popover. The stack is always set before the
 * current route, so listeners of currentRouteChanged already see a matching stack.
 */
#include "popover/MenuPopoverCoordinator.h"

#include <QMetaObject>
#include <QPointer>

MenuPopoverCoordinator::MenuPopoverCoordinator(MainAppNavigation onNavigateToMainApp, QObject* parent)
    : QObject(parent)
    , m_onNavigateToMainApp(std::move(onNavigateToMainApp))
{
}

void MenuPopoverCoordinator::navigate(MenuPopoverNavigationType type)
{
    switch (type.kind) {
    case MenuPopoverNavigationType::Kind::go: {
        // Going to the page already current pushes nothing and emits nothing.
        if (type.route == m_currentRoute)
            return;
        // The stack is not searched: a page deeper in it is pushed again.
        auto stack = m_navigationStack;
        stack.push_back(type.route);
        assignStack(std::move(stack));
        assignCurrent(type.route);
        return;
    }
    case MenuPopoverNavigationType::Kind::back: {
        // A stack of one has nothing beneath it, so back is ignored and the stack never empties.
        if (m_navigationStack.size() < 2)
            return;
        auto stack = m_navigationStack;
        stack.pop_back();
        // Example: [Dashboard, CpuDetails] becomes [Dashboard], and the current route becomes
        // Dashboard.
        const auto last = stack.back();
        assignStack(std::move(stack));
        assignCurrent(last);
        return;
    }
    case MenuPopoverNavigationType::Kind::reset:
        // Both signals go out even when the popover already shows its dashboard.
        assignStack({MenuPopoverRoute::Dashboard});
        assignCurrent(MenuPopoverRoute::Dashboard);
        return;
    }
}

void MenuPopoverCoordinator::requestGo(MenuPopoverRoute::Value route)
{
    // Queued with this object as context: the lambda runs on a later event loop turn and is
    // dropped if the coordinator is destroyed first.
    QMetaObject::invokeMethod(
        this, [this, route] { navigate(MenuPopoverNavigationType::go(route)); }, Qt::QueuedConnection);
}

void MenuPopoverCoordinator::requestBack()
{
    QMetaObject::invokeMethod(
        this, [this] { navigate(MenuPopoverNavigationType::back()); }, Qt::QueuedConnection);
}

void MenuPopoverCoordinator::requestMainAppPage(Routes::Cleanup::Route route)
{
    QMetaObject::invokeMethod(
        this,
        [this, route] {
            // The reset comes first, so the next opening starts on the dashboard; each hook is
            // skipped when unset.
            assignStack({MenuPopoverRoute::Dashboard});
            assignCurrent(MenuPopoverRoute::Dashboard);
            if (m_onNavigateToMainApp)
                m_onNavigateToMainApp(route);
            if (m_dismiss)
                m_dismiss();
        },
        Qt::QueuedConnection);
}

void MenuPopoverCoordinator::assignStack(std::vector<MenuPopoverRoute::Value> stack)
{
    m_navigationStack = std::move(stack);
    Q_EMIT navigationStackChanged();
}

void MenuPopoverCoordinator::assignCurrent(MenuPopoverRoute::Value route)
{
    m_currentRoute = route;
    Q_EMIT currentRouteChanged();
}
