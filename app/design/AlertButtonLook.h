#pragma once

#include "design/AlertButtonRole.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// Everything one button of an alert draws, worked out from its place (the
// alert's first or second button), its role and the pointer. The first button
// is filled unless it cancels, red when it destroys and green otherwise; the
// second is outlined. A second button without a title is the platform's own
// "Cancel". QML binds the inputs and draws the outputs; tests read the table.
class AlertButtonLook : public QObject {
    Q_OBJECT
    QML_ELEMENT

    // The caller's title; empty on the second button means the platform's cancel button.
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY changed)
    // The caller's role for this button.
    Q_PROPERTY(AlertButtonRole::Value role READ role WRITE setRole NOTIFY changed)
    // The alert's first button (true) or its second.
    Q_PROPERTY(bool isPrimary READ isPrimary WRITE setIsPrimary NOTIFY changed)
    // Pointer over the button.
    Q_PROPERTY(bool hovered READ hovered WRITE setHovered NOTIFY changed)

    // The text on the button.
    Q_PROPERTY(QString shownTitle READ shownTitle NOTIFY changed)
    // The role the button acts with (Cancel for the platform's own cancel button).
    Q_PROPERTY(AlertButtonRole::Value effectiveRole READ effectiveRole NOTIFY changed)
    // Filled with the accent colour rather than outlined.
    Q_PROPERTY(bool filled READ filled NOTIFY changed)
    Q_PROPERTY(QColor fillColor READ fillColor NOTIFY changed)
    Q_PROPERTY(QColor borderColor READ borderColor NOTIFY changed)
    Q_PROPERTY(QColor titleColor READ titleColor NOTIFY changed)

public:
    using Role = AlertButtonRole::Value;

    static constexpr double height = 28;
    static constexpr double minimumWidth = 96;
    static constexpr double cornerRadius = 7;

    explicit AlertButtonLook(QObject* parent = nullptr);

    QString title() const { return m_title; }
    void setTitle(const QString& title);
    Role role() const { return m_role; }
    void setRole(Role role);
    bool isPrimary() const { return m_isPrimary; }
    void setIsPrimary(bool isPrimary);
    bool hovered() const { return m_hovered; }
    void setHovered(bool hovered);

    QString shownTitle() const;
    Role effectiveRole() const;
    bool filled() const { return m_isPrimary && effectiveRole() != AlertButtonRole::Cancel; }
    QColor fillColor() const;
    QColor borderColor() const;
    QColor titleColor() const;

signals:
    void changed();

private:
    bool standsForPlatformCancel() const { return !m_isPrimary && m_title.isEmpty(); }
    QString accentHex() const;

    QString m_title;
    Role m_role = AlertButtonRole::Default;
    bool m_isPrimary = true;
    bool m_hovered = false;
};
