#pragma once

#include <QString>

// The user's answer to a delivered notice.
struct NotificationResponse {
    // The system's identifiers for "closed without choosing" and "clicked the notice itself".
    static inline const QString dismissActionIdentifier = QStringLiteral("com.vuruvizid.notification.dismiss");
    static inline const QString defaultActionIdentifier = QStringLiteral("com.vuruvizid.notification.default");

    QString requestIdentifier;
    QString actionIdentifier;
};
