/*
 * Describes one navigation request as a kind plus an optional route. Requests are built only
 * through the five named factories, which keep the rule that a route is present for every case
 * except backOneStep.
 */
#pragma once

#include "shared/navigation/Route.h"

#include <QString>

#include <optional>

// One navigation request: which router operation, with which route.
class NavigationType {
public:
    enum class Case { go, back, reset, replaceLast, backOneStep };

    static NavigationType go(Route to) { return {Case::go, to}; }
    static NavigationType back(Route to) { return {Case::back, to}; }
    static NavigationType reset(Route to) { return {Case::reset, to}; }
    static NavigationType replaceLast(Route with) { return {Case::replaceLast, with}; }
    // The only factory that leaves the route empty.
    static NavigationType backOneStep() { return {Case::backOneStep, std::nullopt}; }

    Case kind() const { return m_kind; }
    // The payload; absent only for backOneStep.
    const std::optional<Route>& route() const { return m_route; }

    // "go → cleanup.home", "backOneStep".
    QString logDescription() const;

    // Equal when both the case and the route match.
    bool operator==(const NavigationType& other) const = default;

private:
    // Private, so no request can pair a case with the wrong route presence.
    NavigationType(Case kind, std::optional<Route> route)
        : m_kind(kind)
        , m_route(std::move(route))
    {
    }

    Case m_kind;
    std::optional<Route> m_route;
};
