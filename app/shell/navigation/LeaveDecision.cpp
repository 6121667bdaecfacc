/*
 * Renders a decision for log lines as allow or as confirm with its quoted message.
 */
#include "shell/navigation/LeaveDecision.h"

QString LeaveDecision::logDescription() const
{
    if (!m_message)
        return QStringLiteral("allow");
    return QStringLiteral("confirm(\"") + *m_message + QStringLiteral("\")");
}
