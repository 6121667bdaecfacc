#pragma once

#include <QString>

// The identifiers of notice buttons; any other text parses as `unknown`.
enum class NotificationAction { unknown, smartScan, performance, cleanup };

QString rawValue(NotificationAction action);
NotificationAction parseNotificationAction(const QString& text);
// The in-app notification an action leads to ("smartScan", "performanceTab",
// "cleanUpTab"); empty for `unknown`.
QString inAppNotificationName(NotificationAction action);
