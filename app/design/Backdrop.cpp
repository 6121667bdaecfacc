#include "design/Backdrop.h"

#include <QtQml/qqml.h>

Backdrop::Backdrop(QObject* parent)
    : QObject(parent)
{
}

Backdrop* Backdrop::qmlAttachedProperties(QObject* object)
{
    return new Backdrop(object);
}

void Backdrop::setItem(QQuickItem* item)
{
    if (m_item == item)
        return;
    m_item = item;
    emit itemChanged();
}

QQuickItem* Backdrop::itemFor(QQuickItem* item) const
{
    return findFor(item);
}

QQuickItem* Backdrop::findFor(QQuickItem* item)
{
    for (QQuickItem* ancestor = item; ancestor; ancestor = ancestor->parentItem()) {
        auto* attached = qobject_cast<Backdrop*>(qmlAttachedPropertiesObject<Backdrop>(ancestor, false));
        if (attached && attached->item())
            return attached->item();
    }
    return nullptr;
}
