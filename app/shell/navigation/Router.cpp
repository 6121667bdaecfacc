/*
 * Edits the navigation path for the five router operations. Each replacement goes through
 * assignPath, which emits pathAboutToChange, swaps the vector, then emits pathChanged. go and back
 * cut the path at the first match of the route, and back pops one route when there is no match.
 * Every operation logs its outcome.
 */
#include "shell/navigation/Router.h"

// The path starts as just the default route.
Router::Router(Route defaultRoute, QObject* parent)
    : QObject(parent)
    , m_path{defaultRoute}
    , m_defaultRoute(defaultRoute)
{
    m_log.info(QStringLiteral("🚀 Router started with default route: ") + defaultRoute.description());
}

void Router::setPath(std::vector<Route> path)
{
    // A binding echoing the same path changes nothing and announces nothing.
    if (path == m_path)
        return;
    assignPath(std::move(path));
}

Route Router::currentRoute() const
{
    return m_path.empty() ? m_defaultRoute : m_path.back();
}

void Router::go(const Route& route)
{
    // Going to the top route is a no-op with no announcement.
    if (!m_path.empty() && m_path.back() == route) {
        m_log.notice(QStringLiteral("⛔️ Already on ") + route.description());
        return;
    }
    // With [A, B, C], go(B) trims to [A, B]; go(D) appends to give [A, B, C, D].
    const qsizetype index = firstIndexOf(route);
    if (index >= 0) {
        assignPath(std::vector<Route>(m_path.begin(), m_path.begin() + index + 1));
        m_log.success(QStringLiteral("🔁 Trimmed to ") + route.description());
        return;
    }
    std::vector<Route> extended = m_path;
    extended.push_back(route);
    assignPath(std::move(extended));
}

void Router::back(const Route& route)
{
    if (m_path.empty()) {
        m_log.error(QStringLiteral("Back failed — path is empty"));
        return;
    }
    const qsizetype index = firstIndexOf(route);
    if (index >= 0) {
        // Assigned even when nothing is cut, so observers hear of it.
        assignPath(std::vector<Route>(m_path.begin(), m_path.begin() + index + 1));
        m_log.success(QStringLiteral("← Back to ") + route.description());
        return;
    }
    // Route absent: the top route is popped instead, so [A, B] becomes [A].
    std::vector<Route> shortened = m_path;
    const Route removed = shortened.back();
    shortened.pop_back();
    assignPath(std::move(shortened));
    m_log.warning(QStringLiteral("Back to ") + route.description() + QStringLiteral(" not found — popped ")
                  + describeOptional(removed));
}

void Router::backOneStep()
{
    // An empty path is left alone and not announced.
    if (m_path.empty()) {
        m_log.warning(QStringLiteral("Nothing to pop — path is empty"));
        return;
    }
    std::vector<Route> shortened = m_path;
    const Route removed = shortened.back();
    shortened.pop_back();
    assignPath(std::move(shortened));
    m_log.success(QStringLiteral("⬅️ Back one step — popped ") + removed.description());
}

void Router::reset(const Route& route)
{
    // Always assigned, even when the path already equals [route].
    assignPath({route});
    m_log.success(QStringLiteral("🔄 Reset to ") + route.description());
}

void Router::replaceLast(const Route& route)
{
    // An empty path simply becomes [route], with one announcement.
    if (m_path.empty()) {
        assignPath({route});
        m_log.notice(QStringLiteral("📥 Replace on empty — started with ") + route.description());
        return;
    }
    // Two changes, each announced: the shortened path, then the final one.
    std::vector<Route> shortened = m_path;
    const Route old = shortened.back();
    shortened.pop_back();
    assignPath(shortened);
    shortened.push_back(route);
    assignPath(std::move(shortened));
    m_log.success(QStringLiteral("♻️ Replaced ") + old.description() + QStringLiteral(" with ") + route.description());
}

// Observers see pathAboutToChange while m_path still holds the old value.
void Router::assignPath(std::vector<Route> path)
{
    emit pathAboutToChange();
    m_path = std::move(path);
    emit pathChanged();
}

// Returns the first match, so with [A, B, A, C] go(A) trims all the way to [A].
qsizetype Router::firstIndexOf(const Route& route) const
{
    for (std::size_t index = 0; index < m_path.size(); ++index) {
        if (m_path[index] == route)
            return qsizetype(index);
    }
    return -1;
}
