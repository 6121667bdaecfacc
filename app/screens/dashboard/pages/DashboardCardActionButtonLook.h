#pragma once

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

// The result cards' call-to-action button: a 246 × 36 plate with a 13-point
// title, darker while the pointer is over it or presses it. The rules live
// here; DashboardCardActionButton.qml only draws them.
class DashboardCardActionButtonLook : public QObject {
    Q_OBJECT
    QML_ELEMENT

    // The pointer is over the button.
    Q_PROPERTY(bool isHovered READ isHovered WRITE setHovered NOTIFY lookChanged)
    // A press on the button lasts (set on mouse down, without any movement).
    Q_PROPERTY(bool isPressed READ isPressed WRITE setPressed NOTIFY lookChanged)
    // The 0.4 shade while hovered or pressed, else the theme's 0.2 shade.
    Q_PROPERTY(QColor background READ background NOTIFY lookChanged)
    Q_PROPERTY(int width READ width CONSTANT)
    Q_PROPERTY(int height READ height CONSTANT)
    Q_PROPERTY(int cornerRadius READ cornerRadius CONSTANT)
    // How long the background takes to follow the hover and the press, in milliseconds.
    Q_PROPERTY(int hoverAnimationMs READ hoverAnimationMs CONSTANT)
    Q_PROPERTY(int pressAnimationMs READ pressAnimationMs CONSTANT)

public:
    using QObject::QObject;

    bool isHovered() const { return m_hovered; }
    void setHovered(bool hovered);
    bool isPressed() const { return m_pressed; }
    void setPressed(bool pressed);
    QColor background() const { return backgroundFor(m_hovered, m_pressed); }
    static QColor backgroundFor(bool hovered, bool pressed);

    int width() const { return 246; }
    int height() const { return 36; }
    int cornerRadius() const { return 10; }
    int hoverAnimationMs() const { return 150; }
    int pressAnimationMs() const { return 50; }

signals:
    void lookChanged();

private:
    bool m_hovered = false;
    bool m_pressed = false;
};
