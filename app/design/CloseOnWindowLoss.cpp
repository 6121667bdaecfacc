#include "design/CloseOnWindowLoss.h"

CloseOnWindowLoss::CloseOnWindowLoss(QObject* parent)
    : QObject(parent)
{
}

void CloseOnWindowLoss::setPopup(QObject* popup)
{
    if (m_popup == popup)
        return;
    if (m_popup)
        disconnect(m_popup, nullptr, this, nullptr);
    m_popup = popup;
    // Popup is not public C++: its signal is named. It tells of the window
    // of the item the popup belongs to.
    if (m_popup)
        connect(m_popup, SIGNAL(windowChanged(QQuickWindow*)), this, SLOT(windowChanged(QQuickWindow*)));
    emit popupChanged();
}

void CloseOnWindowLoss::windowChanged(QQuickWindow* window)
{
    if (!window && m_popup)
        QMetaObject::invokeMethod(m_popup, "close");
}
