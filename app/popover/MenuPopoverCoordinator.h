#pragma once

#include "popover/MenuPopoverRoute.h"
#include "shared/navigation/Route.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <vector>

// What a page asks of the popover's navigation.
struct MenuPopoverNavigationType {
    enum class Kind { go, back, reset };
    Kind kind = Kind::reset;
    MenuPopoverRoute::Value route = MenuPopoverRoute::Dashboard; // for go

    static MenuPopoverNavigationType go(MenuPopoverRoute::Value target) { return {Kind::go, target}; }
    static MenuPopoverNavigationType back() { return {Kind::back, MenuPopoverRoute::Dashboard}; }
    static MenuPopoverNavigationType reset() { return {Kind::reset, MenuPopoverRoute::Dashboard}; }
};

// The popover's own navigation, apart from the main window's router: the page
// shown and the pages visited, oldest first. The stack is never empty and its
// last entry is the page shown. Lives as long as the popover, across openings.
// Main thread.
class MenuPopoverCoordinator : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the popover's owner")

    // The page the root shows for now (the route itself; see shownPage).
    Q_PROPERTY(MenuPopoverRoute::Value currentRoute READ currentRoute NOTIFY currentRouteChanged)
    // The page drawn for the current route.
    Q_PROPERTY(MenuPopoverRoute::Value shownPage READ shownPage NOTIFY currentRouteChanged)

public:
    // Hands a Cleanup page of the main window to the application.
    using MainAppNavigation = std::function<void(Routes::Cleanup::Route)>;

    explicit MenuPopoverCoordinator(MainAppNavigation onNavigateToMainApp, QObject* parent = nullptr);

    MenuPopoverRoute::Value currentRoute() const { return m_currentRoute; }
    MenuPopoverRoute::Value shownPage() const { return MenuPopoverRoute::shownPage(m_currentRoute); }
    const std::vector<MenuPopoverRoute::Value>& navigationStack() const { return m_navigationStack; }

    // Applies the request at once.
    void navigate(MenuPopoverNavigationType type);

    // The actions pages call: each applies on a later turn of the event loop,
    // never inside the event that asked.
    Q_INVOKABLE void requestGo(MenuPopoverRoute::Value route);
    Q_INVOKABLE void requestBack();
    // Resets the popover to its dashboard, hands the Cleanup page to the main
    // window and closes the popover.
    void requestMainAppPage(Routes::Cleanup::Route route);
    // How the popover closes itself (the window's hide).
    void setDismiss(std::function<void()> dismiss) { m_dismiss = std::move(dismiss); }

Q_SIGNALS:
    void currentRouteChanged();
    void navigationStackChanged();

private:
    void assignStack(std::vector<MenuPopoverRoute::Value> stack);
    void assignCurrent(MenuPopoverRoute::Value route);

    MenuPopoverRoute::Value m_currentRoute = MenuPopoverRoute::Dashboard;
    std::vector<MenuPopoverRoute::Value> m_navigationStack{MenuPopoverRoute::Dashboard};
    MainAppNavigation m_onNavigateToMainApp;
    std::function<void()> m_dismiss;
};
