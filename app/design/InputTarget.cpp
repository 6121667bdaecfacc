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
{
    window->installEventFilter(this);
}

bool InputTarget::eventFilter(QObject* watched, QEvent* event)
{
    // Only the window's keys and clicks are looked at, and only then is it
    // taken for the Qt Quick window it is: its last events come from its
    // destructor, when it no longer is one.
    const QEvent::Type type = event->type();
    const bool key = type == QEvent::KeyPress || type == QEvent::KeyRelease;
    const bool click = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick;
    if ((!key && !click) || watched != parent())
        return false;
    auto* window = static_cast<QQuickWindow*>(watched);
    m_last = key ? window->activeFocusItem()
                 : controlAt(window->contentItem(), static_cast<QMouseEvent*>(event)->scenePosition());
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
