#pragma once

#include "shared/logging/AppLogger.h"
#include "shared/navigation/Route.h"

#include <QObject>

#include <vector>

// The main window's navigation path: the last route is the page on screen.
// Created once with its default route and kept for the whole run. Main
// thread only. Every change of the path is announced before it takes effect
// (pathAboutToChange) and after (pathChanged).
class Router : public QObject {
    Q_OBJECT

public:
    explicit Router(Route defaultRoute, QObject* parent = nullptr);

    const std::vector<Route>& path() const { return m_path; }
    // The navigation stack's two-way binding writes here.
    void setPath(std::vector<Route> path);
    const Route& defaultRoute() const { return m_defaultRoute; }
    // The last route of the path, or the default route when the path is empty.
    Route currentRoute() const;

    void go(const Route& route);
    void back(const Route& route);
    void backOneStep();
    void reset(const Route& route);
    void replaceLast(const Route& route);

signals:
    void pathAboutToChange();
    void pathChanged();

private:
    void assignPath(std::vector<Route> path);
    // Index of the first route equal to `route`, or -1.
    qsizetype firstIndexOf(const Route& route) const;

    std::vector<Route> m_path;
    Route m_defaultRoute;
    AppLogger m_log{QStringLiteral("Router")};
};
