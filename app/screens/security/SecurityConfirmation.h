#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The texts of the section's confirmation alerts. Each alert shows its title,
// its message and two buttons: the confirm button first (no role), then the
// cancel button; confirming runs the action, then closes.
class SecurityConfirmation : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    // "quarantine", "delete", "disinfect", "restore" or "cancelScan".
    struct Texts {
        QString title;
        QString message;
        QString confirmTitle;
        QString cancelTitle;
        bool operator==(const Texts&) const = default;
    };
    static Texts textsFor(const QString& kind);

    using QObject::QObject;
    Q_INVOKABLE QString title(const QString& kind) const { return textsFor(kind).title; }
    Q_INVOKABLE QString message(const QString& kind) const { return textsFor(kind).message; }
    Q_INVOKABLE QString confirmTitle(const QString& kind) const { return textsFor(kind).confirmTitle; }
    Q_INVOKABLE QString cancelTitle(const QString& kind) const { return textsFor(kind).cancelTitle; }
};
