#include "design/InputTarget.h"

#include "design/FocusKeeper.h"

#include <QMouseEvent>

#include <algorithm>

InputTarget* InputTarget::of(QQuickWindow* window)
{
    if (!window)
        return nullptr;
    if (auto* existing = window->findChild<InputTarget*>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    return new InputTarget(window);
}

InputTarget::InputTarget(QQuickWindow* window)
    : QObject(window)
    , m_window(window)
{
    window->installEventFilter(this);
}

bool InputTarget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_window)
        return false;
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        m_last = m_window->activeFocusItem();
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        m_last = controlAt(m_window->contentItem(), static_cast<QMouseEvent*>(event)->scenePosition());
        break;
    default:
        break;
    }
    return false;
}

QQuickItem* InputTarget::controlAt(QQuickItem* root, QPointF scenePoint)
{
    if (!root || !root->isVisible() || !root->isEnabled())
        return nullptr;
    const QPointF local = root->mapFromScene(scenePoint);
    if (root->clip() && !root->contains(local))
        return nullptr;
    // What is drawn last lies on top, and takes the click.
    QList<QQuickItem*> children = root->childItems();
    std::stable_sort(children.begin(), children.end(), [](const QQuickItem* a, const QQuickItem* b) { return a->z() < b->z(); });
    for (auto child = children.crbegin(); child != children.crend(); ++child) {
        if (QQuickItem* found = controlAt(*child, scenePoint))
            return found;
    }
    return FocusKeeper::isControl(root) && root->contains(local) ? root : nullptr;
}
