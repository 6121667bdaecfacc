#pragma once

#include <QObject>
#include <QString>

// The application's default notification centre for in-app notifications
// ("smartScan", "performanceTab", "cleanUpTab"): posted without object or
// user info; the dashboard listens.
class InAppNotificationCenter : public QObject {
    Q_OBJECT

public:
    static InAppNotificationCenter& defaultCenter();

    void post(const QString& name) { emit posted(name); }

signals:
    void posted(const QString& name);
};
