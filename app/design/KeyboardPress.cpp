/*
 * An attached object that filters its item's key events and turns a Space, Return or Enter release
 * into activated only when the same key's press began while the item held the active focus.
 * m_heldKey carries that press to its release; losing the focus or turning disabled clears it.
 * updateTabStop runs after each change of either.
 */
#include "design/KeyboardPress.h"

#include <QKeyEvent>

KeyboardPress::KeyboardPress(QObject* parent)
    : QObject(parent)
    , m_item(qobject_cast<QQuickItem*>(parent))
{
    // Attached to something that is not an item, it filters nothing.
    if (!m_item)
        return;
    m_item->installEventFilter(this);
    connect(m_item, &QQuickItem::activeFocusChanged, this, [this](bool focused) {
        if (!focused)
            m_heldKey = 0;
        updateTabStop();
    });
    updateTabStop();
}

KeyboardPress* KeyboardPress::qmlAttachedProperties(QObject* object)
{
    return new KeyboardPress(object);
}

void KeyboardPress::setEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    if (!m_enabled)
        m_heldKey = 0;
    updateTabStop();
    emit enabledChanged();
}

bool KeyboardPress::isPressingKey(int key)
{
    return key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter;
}

bool KeyboardPress::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_item)
        return false;
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return false;
    return handleKey(static_cast<const QKeyEvent&>(*event));
}

bool KeyboardPress::handleKey(const QKeyEvent& event)
{
    // Return with a modifier (Alt+Return, Ctrl+Return) is some other command's.
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    if (!isPressingKey(event.key()) || modifiers != Qt::NoModifier)
        return false;
    // A disabled control lets its keys go on to the page's default action.
    if (!m_enabled)
        return false;
    // A repeat is taken, so it goes no further, but it never starts or ends a press.
    if (event.isAutoRepeat())
        return true;
    if (event.type() == QEvent::KeyPress) {
        // Only the first key is kept: with Space held, Return pressed then released is taken
        // without acting, and Space's release activates.
        if (m_heldKey == 0 && m_item->hasActiveFocus())
            m_heldKey = event.key();
        return true;
    }
    // A release whose press began elsewhere, or before the focus came here, is swallowed.
    if (event.key() != m_heldKey)
        return true;
    m_heldKey = 0;
    emit activated();
    return true;
}

void KeyboardPress::updateTabStop()
{
    // A disabled control that still holds the focus stays in the Tab chain until the focus leaves.
    if (m_item)
        m_item->setActiveFocusOnTab(m_enabled || m_item->hasActiveFocus());
}
