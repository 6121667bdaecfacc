/*
 * Formats a navigation request for log lines as its case name, an arrow and the route's own log
 * form. backOneStep prints without a route.
 */
#include "shell/navigation/NavigationType.h"

QString NavigationType::logDescription() const
{
    const QString arrow = QStringLiteral(" → ");
    // The four cases that dereference m_route are the ones whose factories always set it.
    switch (m_kind) {
    case Case::go:
        return QStringLiteral("go") + arrow + m_route->logDescription();
    case Case::back:
        return QStringLiteral("back") + arrow + m_route->logDescription();
    case Case::reset:
        return QStringLiteral("reset") + arrow + m_route->logDescription();
    case Case::replaceLast:
        return QStringLiteral("replaceLast") + arrow + m_route->logDescription();
    case Case::backOneStep:
        return QStringLiteral("backOneStep");
    }
    // Reached only for a value outside the five cases.
    return {};
}
