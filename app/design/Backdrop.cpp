/*
 * Attached object that names the item frosted views blur. A lookup walks up an item's parent chain
 * and takes the first attached Backdrop whose item is set, then tries the item's window. Setters
 * notify only on change, and markContentChanged just signals the views.
 */
#include "design/Backdrop.h"

#include <QQuickWindow>
#include <QtQml/qqml.h>

Backdrop::Backdrop(QObject* parent)
    : QObject(parent)
{
}

Backdrop* Backdrop::qmlAttachedProperties(QObject* object)
{
    // Parented to the object it is attached to, so it is deleted along with it.
    return new Backdrop(object);
}

void Backdrop::setItem(QQuickItem* item)
{
    if (m_item == item)
        return;
    m_item = item;
    emit itemChanged();
}

void Backdrop::setSmooth(bool smooth)
{
    if (m_smooth == smooth)
        return;
    m_smooth = smooth;
    emit smoothChanged();
}

QQuickItem* Backdrop::itemFor(QQuickItem* item) const
{
    return findFor(item);
}

void Backdrop::markContentChanged()
{
    emit contentChanged();
}

QQuickItem* Backdrop::findFor(QQuickItem* item)
{
    const Backdrop* owner = ownerFor(item);
    return owner ? owner->item() : nullptr;
}

Backdrop* Backdrop::ownerFor(QQuickItem* item)
{
    for (QQuickItem* ancestor = item; ancestor; ancestor = ancestor->parentItem()) {
        // Passing false means the lookup never attaches a new, empty Backdrop to an ancestor. An
        // attached Backdrop with no item is skipped, and the search continues upward.
        auto* attached = qobject_cast<Backdrop*>(qmlAttachedPropertiesObject<Backdrop>(ancestor, false));
        if (attached && attached->item())
            return attached;
    }
    // Popups live in the window's overlay, outside the page that names a
    // backdrop; a backdrop named on the window itself reaches them too.
    if (item && item->window()) {
        auto* attached = qobject_cast<Backdrop*>(qmlAttachedPropertiesObject<Backdrop>(item->window(), false));
        if (attached && attached->item())
            return attached;
    }
    return nullptr;
}
