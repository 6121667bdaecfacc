/*
 * Converts a NotificationAction to its button identifier text and back, and to the name of the
 * in-app notification it leads to. The in-app name differs from the identifier text for
 * performance and cleanup.
 */
#include "notifications/NotificationAction.h"

QString rawValue(NotificationAction action)
{
    switch (action) {
    case NotificationAction::unknown:
        return QStringLiteral("unknown");
    case NotificationAction::smartScan:
        return QStringLiteral("smartScan");
    case NotificationAction::performance:
        return QStringLiteral("performance");
    case NotificationAction::cleanup:
        return QStringLiteral("cleanup");
    }
    return {};
}

NotificationAction parseNotificationAction(const QString& text)
{
    // Only the three real actions are tried, so any other text, including "unknown", falls through
    // to unknown.
    for (auto action : {NotificationAction::smartScan, NotificationAction::performance, NotificationAction::cleanup}) {
        if (rawValue(action) == text)
            return action;
    }
    return NotificationAction::unknown;
}

QString inAppNotificationName(NotificationAction action)
{
    switch (action) {
    case NotificationAction::smartScan:
        return QStringLiteral("smartScan");
    case NotificationAction::performance:
        return QStringLiteral("performanceTab");
    case NotificationAction::cleanup:
        return QStringLiteral("cleanUpTab");
    case NotificationAction::unknown:
        break;
    }
    return {};
}
