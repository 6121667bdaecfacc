#include "design/OpenerFocus.h"

#include "design/FocusKeeper.h"
#include "design/InputTarget.h"

#include <QQuickWindow>

OpenerFocus::OpenerFocus(QObject* parent)
    : QObject(parent)
{
}

void OpenerFocus::setPopup(QObject* popup)
{
    if (m_popup == popup)
        return;
    if (m_popup)
        disconnect(m_popup, nullptr, this, nullptr);
    m_popup = popup;
    if (m_popup) {
        // Popup is not public C++: its signals are named.
        connect(m_popup, SIGNAL(parentChanged()), this, SLOT(followParent()));
        connect(m_popup, SIGNAL(aboutToShow()), this, SLOT(remember()));
        connect(m_popup, SIGNAL(closed()), this, SLOT(giveBack()));
    }
    followParent();
    emit popupChanged();
}

void OpenerFocus::followParent()
{
    auto* parent = m_popup ? m_popup->property("parent").value<QQuickItem*>() : nullptr;
    if (parent == m_parent)
        return;
    if (m_parent)
        disconnect(m_parent, &QQuickItem::windowChanged, this, nullptr);
    m_parent = parent;
    if (!m_parent)
        return;
    // The window's record of targets has to be there before the click that
    // opens the popup.
    connect(m_parent, &QQuickItem::windowChanged, this, [](QQuickWindow* window) { InputTarget::of(window); });
    InputTarget::of(m_parent->window());
}

QQuickWindow* OpenerFocus::window() const
{
    return m_parent ? m_parent->window() : nullptr;
}

void OpenerFocus::remember()
{
    InputTarget* target = InputTarget::of(window());
    m_opener = target ? target->last() : nullptr;
}

void OpenerFocus::giveBack()
{
    QQuickItem* control = m_opener;
    m_opener = nullptr;
    while (control && !FocusKeeper::isControl(control))
        control = control->parentItem();
    QQuickWindow* shownIn = window();
    if (!control || !shownIn || control->window() != shownIn || focusInOpenPopup(shownIn))
        return;
    control->forceActiveFocus(Qt::PopupFocusReason);
}

bool OpenerFocus::focusInOpenPopup(QQuickWindow* window)
{
    for (QQuickItem* item = window->activeFocusItem(); item; item = item->parentItem()) {
        if (item->inherits("QQuickPopupItem"))
            return true;
    }
    return false;
}
