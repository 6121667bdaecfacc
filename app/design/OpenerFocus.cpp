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
        connect(m_popup, SIGNAL(windowChanged(QQuickWindow*)), this, SLOT(watchWindow(QQuickWindow*)));
        connect(m_popup, SIGNAL(aboutToShow()), this, SLOT(remember()));
        connect(m_popup, SIGNAL(closed()), this, SLOT(giveBack()));
    }
    auto* parent = m_popup ? m_popup->property("parent").value<QQuickItem*>() : nullptr;
    watchWindow(parent ? parent->window() : nullptr);
    emit popupChanged();
}

void OpenerFocus::watchWindow(QQuickWindow* window)
{
    m_window = window;
    // The window's record of targets has to be there before the click that
    // opens the popup.
    InputTarget::of(window);
}

void OpenerFocus::remember()
{
    InputTarget* target = InputTarget::of(m_window);
    m_opener = target ? target->last() : nullptr;
}

void OpenerFocus::giveBack()
{
    QQuickItem* control = m_opener;
    m_opener = nullptr;
    while (control && !FocusKeeper::isControl(control))
        control = control->parentItem();
    // The alert itself may be gone from the window by now: its answer can
    // drop what made it (the leave guard's question).
    QQuickWindow* window = control ? control->window() : nullptr;
    if (!window || focusInOpenPopup(window))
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
