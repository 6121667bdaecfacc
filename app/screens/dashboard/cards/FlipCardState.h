#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace dashboardcards {

// The turning rules of a result card, apart from its drawing. A card is
// flippable when it has a back and shows its action button; a card that is
// not flippable always shows its front, whatever `isFlipped` holds.
//
// Inputs: hasBack, hideActionButton, isInteractive (the style of the card's
// state). Output: the signal flip(), the card's `onFlip`.
class FlipCardState : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(bool hasBack READ hasBack WRITE setHasBack NOTIFY changed)
    Q_PROPERTY(bool hideActionButton READ hideActionButton WRITE setHideActionButton NOTIFY changed)
    Q_PROPERTY(bool isInteractive READ isInteractive WRITE setIsInteractive NOTIFY changed)
    // The user turned the card to its back.
    Q_PROPERTY(bool isFlipped READ isFlipped NOTIFY changed)
    Q_PROPERTY(bool isHovered READ isHovered WRITE setHovered NOTIFY changed)
    Q_PROPERTY(bool isFlippable READ isFlippable NOTIFY changed)
    // Flippable and turned: the back shows.
    Q_PROPERTY(bool isTurned READ isTurned NOTIFY changed)
    // Whether the card takes clicks and the pointer at all.
    Q_PROPERTY(bool takesPointer READ takesPointer NOTIFY changed)
    // The two faces' opacity and rotation (degrees around the vertical axis).
    Q_PROPERTY(double frontOpacity READ frontOpacity NOTIFY changed)
    Q_PROPERTY(double frontAngle READ frontAngle NOTIFY changed)
    Q_PROPERTY(double backOpacity READ backOpacity NOTIFY changed)
    Q_PROPERTY(double backAngle READ backAngle NOTIFY changed)

public:
    explicit FlipCardState(QObject* parent = nullptr);

    bool hasBack() const { return m_hasBack; }
    void setHasBack(bool hasBack);
    bool hideActionButton() const { return m_hideActionButton; }
    void setHideActionButton(bool hide);
    bool isInteractive() const { return m_isInteractive; }
    void setIsInteractive(bool interactive);
    bool isFlipped() const { return m_isFlipped; }
    bool isHovered() const { return m_isHovered; }
    void setHovered(bool hovered);

    bool isFlippable() const { return m_hasBack && !m_hideActionButton; }
    bool isTurned() const { return isFlippable() && m_isFlipped; }
    bool takesPointer() const { return !m_hideActionButton || m_isInteractive; }
    double frontOpacity() const { return isTurned() ? 0 : 1; }
    double frontAngle() const { return isTurned() ? 180 : 0; }
    double backOpacity() const { return isTurned() ? 1 : 0; }
    double backAngle() const { return isTurned() ? 0 : -180; }

    // The action button: turns a flippable card to its back, then always flips.
    Q_INVOKABLE void pressButton();
    // A click on the card outside the button and the rows: turns a flippable
    // card over; flips only when it now shows its back.
    Q_INVOKABLE void click();

signals:
    void changed();
    // The card's onFlip.
    void flip();

private:
    void setFlipped(bool flipped);

    bool m_hasBack = false;
    bool m_hideActionButton = false;
    bool m_isInteractive = false;
    bool m_isFlipped = false;
    bool m_isHovered = false;
};

} // namespace dashboardcards
