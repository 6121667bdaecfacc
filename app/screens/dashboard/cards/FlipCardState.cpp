/*
 * Implements the card's turning rules. Each setter ignores an unchanged value and emits changed
 * once, so all derived properties re-read together. Both pressButton and click go through
 * setFlipped, so a turn emits changed before flip.
 */
#include "FlipCardState.h"

namespace dashboardcards {

FlipCardState::FlipCardState(QObject* parent)
    : QObject(parent)
{
}

void FlipCardState::setHasBack(bool hasBack)
{
    if (m_hasBack == hasBack)
        return;
    m_hasBack = hasBack;
    // A card that loses its back comes back to its front, so a back that
    // returns later does not show first.
    if (!hasBack)
        m_isFlipped = false;
    emit changed();
}

void FlipCardState::setHideActionButton(bool hide)
{
    if (m_hideActionButton == hide)
        return;
    m_hideActionButton = hide;
    // A hidden button makes the card unflippable, so it returns to its front before the button can
    // reappear.
    if (hide)
        m_isFlipped = false;
    emit changed();
}

void FlipCardState::setIsInteractive(bool interactive)
{
    if (m_isInteractive == interactive)
        return;
    m_isInteractive = interactive;
    emit changed();
}

void FlipCardState::setHovered(bool hovered)
{
    if (m_isHovered == hovered)
        return;
    m_isHovered = hovered;
    emit changed();
}

void FlipCardState::setFlipped(bool flipped)
{
    if (m_isFlipped == flipped)
        return;
    m_isFlipped = flipped;
    emit changed();
}

void FlipCardState::pressButton()
{
    if (m_hideActionButton)
        return;
    if (isFlippable())
        setFlipped(true);
    emit flip();
}

void FlipCardState::click()
{
    // Clicks are dropped when the card cannot turn, or when it takes no pointer, as with a hidden
    // button on a non-interactive state.
    if (!takesPointer() || !isFlippable())
        return;
    setFlipped(!m_isFlipped);
    // Only a turn to the back emits flip. Turning back to the front emits changed alone.
    if (m_isFlipped)
        emit flip();
}

} // namespace dashboardcards
