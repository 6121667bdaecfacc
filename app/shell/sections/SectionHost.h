#pragma once

#include "shell/navigation/NavigateAction.h"

class NavigationPreferences;
class QObject;
class RoutePageTable;
class Router;
struct SharedServices;

// What the frame offers a section while it installs itself: the route →
// page table for its pages, the router and the guarded navigation for its
// moves, the preferences where its page publishes a leave guard, the shared
// services it builds its own over, and the object its QObjects hang from
// (they go before the windows' pages do).
class SectionHost {
public:
    virtual ~SectionHost() = default;

    virtual RoutePageTable& routePages() = 0;
    virtual Router& router() = 0;
    virtual NavigateAction navigateAction() const = 0;
    virtual NavigationPreferences& navigationPreferences() = 0;
    virtual const SharedServices& services() const = 0;
    virtual QObject* sectionParent() = 0;
};
