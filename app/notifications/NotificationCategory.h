#pragma once

#include <QList>
#include <QString>

// A button of a notice. `foreground`: choosing it brings the application forward.
struct NotificationButton {
    QString identifier;
    QString title;
    bool foreground = true;

    bool operator==(const NotificationButton&) const = default;
};

// The buttons that notices of one category show.
struct NotificationCategory {
    QString identifier;
    QList<NotificationButton> actions;

    bool operator==(const NotificationCategory&) const = default;
};
