#include "HiddenPainting.h"

#include <QQuickItem>
#include <QQuickPaintedItem>
#include <QSet>

namespace testsupport {

namespace {

QList<QQuickItem*> allItems(QQuickItem* root)
{
    QList<QQuickItem*> items{root};
    for (qsizetype i = 0; i < items.size(); ++i)
        items += items[i]->childItems();
    return items;
}

// The items that effects draw from (ShaderEffectSource's sourceItem).
QSet<QQuickItem*> effectSources(const QList<QQuickItem*>& items)
{
    QSet<QQuickItem*> sources;
    for (QQuickItem* item : items)
        if (item->inherits("QQuickShaderEffectSource"))
            if (auto* source = item->property("sourceItem").value<QQuickItem*>())
                sources.insert(source);
    return sources;
}

bool drawnThroughAnEffect(QQuickItem* item, const QSet<QQuickItem*>& sources)
{
    for (; item; item = item->parentItem())
        if (sources.contains(item))
            return true;
    return false;
}

// "card/box/": the object names of the item's named ancestors, nearest last.
QString namedAncestors(const QQuickItem* item)
{
    QStringList names;
    for (item = item->parentItem(); item; item = item->parentItem())
        if (!item->objectName().isEmpty())
            names.prepend(item->objectName());
    return names.join(u'/');
}

} // namespace

QStringList hiddenPaintedItems(QQuickItem* root)
{
    const QList<QQuickItem*> items = allItems(root);
    // A layer's effect (a mask) is owned by the layered item but is not among
    // its child items.
    QList<QQuickItem*> owned = items;
    owned += root->findChildren<QQuickItem*>();
    const QSet<QQuickItem*> sources = effectSources(owned);
    QStringList hidden;
    for (QQuickItem* item : items)
        if (qobject_cast<QQuickPaintedItem*>(item) && !item->isVisible() && !drawnThroughAnEffect(item, sources))
            hidden << QString::fromLatin1(item->metaObject()->className()) + u' ' + namedAncestors(item);
    return hidden;
}

} // namespace testsupport
