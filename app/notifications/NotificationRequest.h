#pragma once

#include <QString>

// One notice for the notification centre: shown `delaySeconds` after it was
// added; its buttons come from the category it names.
struct NotificationRequest {
    QString identifier;
    QString title;
    QString body;
    QString categoryIdentifier;
    double delaySeconds = 0;

    bool operator==(const NotificationRequest&) const = default;
};
