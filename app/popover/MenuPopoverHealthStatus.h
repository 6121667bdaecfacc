#pragma once

#include "design/DSColor.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The overall health of the machine that the popover's header states and the
// tray icon shows: good, warning or critical.
class MenuPopoverHealthStatus : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("MenuPopoverHealthStatus only names states")

public:
    enum Value { Good, Warning, Critical };
    Q_ENUM(Value)

    // The translated word of the status ("Good", "Warning", "Critical").
    static QString title(Value status);
    // The word the header shows: always the English one, never translated.
    static QString headerWord(Value status);
    // The text colour the header gives the word.
    static DSColor::Text headerColorRole(Value status);
};

// The header line's rules for QML: "My Mac Health:" (with the Linux name) and
// the word and colour of the status.
class MenuPopoverHealthHeaderLook : public QObject {
    Q_OBJECT
    QML_ELEMENT

    // The status to state.
    Q_PROPERTY(MenuPopoverHealthStatus::Value status READ status WRITE setStatus NOTIFY changed)
    // The fixed lead-in of the line.
    Q_PROPERTY(QString leadText READ leadText CONSTANT)
    // The status word.
    Q_PROPERTY(QString word READ word NOTIFY changed)
    // Its colour role.
    Q_PROPERTY(DSColor::Text wordColorRole READ wordColorRole NOTIFY changed)

public:
    using QObject::QObject;

    MenuPopoverHealthStatus::Value status() const { return m_status; }
    void setStatus(MenuPopoverHealthStatus::Value status);
    static QString leadText();
    QString word() const { return MenuPopoverHealthStatus::headerWord(m_status); }
    DSColor::Text wordColorRole() const { return MenuPopoverHealthStatus::headerColorRole(m_status); }

Q_SIGNALS:
    void changed();

private:
    MenuPopoverHealthStatus::Value m_status = MenuPopoverHealthStatus::Good;
};
