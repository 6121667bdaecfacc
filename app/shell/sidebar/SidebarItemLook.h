#pragma once

#include "design/DSColor.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// Everything one sidebar button draws. A button is active while it is
// selected or hovered, and every visual difference follows that one flag:
// the hover icon (cross-faded over 0.15 s), the bright title, and the soft
// plate behind (scale, opacity and a black shadow, over 0.1 s). QML binds the
// two inputs and draws the outputs; tests read the table.
class SidebarItemLook : public QObject {
    Q_OBJECT
    QML_ELEMENT

    // The section of this button is on screen.
    Q_PROPERTY(bool isSelected READ isSelected WRITE setIsSelected NOTIFY changed)
    // The pointer is over the button.
    Q_PROPERTY(bool isHovered READ isHovered WRITE setIsHovered NOTIFY changed)
    // The icon's base name; the active look adds "_hover".
    Q_PROPERTY(QString iconBaseName READ iconBaseName WRITE setIconBaseName NOTIFY changed)

    // Selected or hovered.
    Q_PROPERTY(bool active READ active NOTIFY changed)
    // The idle icon's picture and the active icon's picture (both stay loaded for the cross-fade).
    Q_PROPERTY(QString idleIconName READ idleIconName NOTIFY changed)
    Q_PROPERTY(QString activeIconName READ activeIconName NOTIFY changed)
    // Opacity of the active icon over the idle one: 1 active, 0 idle.
    Q_PROPERTY(double activeIconOpacity READ activeIconOpacity NOTIFY changed)
    // The title's colour role: text100 active, text50 idle.
    Q_PROPERTY(DSColor::Text titleColorRole READ titleColorRole NOTIFY changed)
    // The plate behind the label: scale about its centre, opacity, shadow radius.
    Q_PROPERTY(double plateScale READ plateScale NOTIFY changed)
    Q_PROPERTY(double plateOpacity READ plateOpacity NOTIFY changed)
    Q_PROPERTY(double plateShadowRadius READ plateShadowRadius NOTIFY changed)
    // Black at 0.33 of the plate fill's coverage (see plateShadowColor()).
    Q_PROPERTY(QColor plateShadowColor READ plateShadowColor CONSTANT)
    // Durations, in milliseconds, of the icon swap and of the plate's change.
    Q_PROPERTY(int iconTransitionDuration READ iconTransitionDuration CONSTANT)
    Q_PROPERTY(int plateTransitionDuration READ plateTransitionDuration CONSTANT)

public:
    static constexpr double shadowRadius = 10;
    static constexpr double shadowOpacity = 0.33;
    // The plate's fill runs from 0.4 to 0.12 opacity, 0.26 on average.
    static constexpr double plateFillCoverage = (0.4 + 0.12) / 2;
    static constexpr int iconAnimationMs = 150;
    static constexpr int plateAnimationMs = 100;

    explicit SidebarItemLook(QObject* parent = nullptr);

    bool isSelected() const { return m_isSelected; }
    void setIsSelected(bool selected);
    bool isHovered() const { return m_isHovered; }
    void setIsHovered(bool hovered);
    QString iconBaseName() const { return m_iconBaseName; }
    void setIconBaseName(const QString& name);

    bool active() const { return m_isSelected || m_isHovered; }
    QString idleIconName() const { return m_iconBaseName; }
    QString activeIconName() const { return m_iconBaseName + QStringLiteral("_hover"); }
    // The picture the button shows once its transition has ended.
    QString shownIconName() const { return active() ? activeIconName() : idleIconName(); }
    double activeIconOpacity() const { return active() ? 1 : 0; }
    DSColor::Text titleColorRole() const { return active() ? DSColor::Text::Text100 : DSColor::Text::Text50; }
    double plateScale() const { return active() ? 1.0 : 0.96; }
    double plateOpacity() const { return active() ? 0.25 : 0; }
    double plateShadowRadius() const { return active() ? shadowRadius : 0; }
    // The platform casts the shadow of what the plate draws, a translucent
    // fill, so the shadow is as faint as the fill is thin. It is drawn here
    // as a glow of the plate's shape, so its black carries the fill's mean
    // coverage (black at 0.33 of 0.26). Black in linear light is black.
    QColor plateShadowColor() const { return QColor::fromRgbF(0, 0, 0, float(shadowOpacity * plateFillCoverage)); }
    int iconTransitionDuration() const { return iconAnimationMs; }
    int plateTransitionDuration() const { return plateAnimationMs; }

signals:
    void changed();

private:
    bool m_isSelected = false;
    bool m_isHovered = false;
    QString m_iconBaseName;
};
