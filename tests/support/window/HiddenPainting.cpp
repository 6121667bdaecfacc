#include "HiddenPainting.h"

#include "support/QtTestLoop.h"

#include <QQuickItem>
#include <QQuickPaintedItem>
#include <QSet>

#include <gtest/gtest.h>

namespace testsupport {

namespace {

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

// "card/box": the object names of the item's named ancestors, nearest last.
QString namedAncestors(const QQuickItem* item)
{
    QStringList names;
    for (item = item->parentItem(); item; item = item->parentItem())
        if (!item->objectName().isEmpty())
            names.prepend(item->objectName());
    return names.join(u'/');
}

} // namespace

QList<QQuickItem*> itemsUnder(QQuickItem* root)
{
    QList<QQuickItem*> items{root};
    for (qsizetype i = 0; i < items.size(); ++i)
        items += items[i]->childItems();
    return items;
}

QStringList hiddenPaintedItems(QQuickItem* root)
{
    const QList<QQuickItem*> items = itemsUnder(root);
    const QSet<QQuickItem*> sources = effectSources(items);
    QStringList hidden;
    for (QQuickItem* item : items)
        if (qobject_cast<QQuickPaintedItem*>(item) && !item->isVisible() && !drawnThroughAnEffect(item, sources))
            hidden << QString::fromLatin1(item->metaObject()->className()) + u' ' + namedAncestors(item);
    return hidden;
}

void expectNothingPaintedHidden(QQuickItem* root, const QString& state)
{
    // A state is judged once it has settled: a page made asynchronously, or
    // an effect that takes its source on a later frame, passes through a
    // moment that a loaded machine may show for longer.
    waitUntil([&] { return hiddenPaintedItems(root).isEmpty(); });
    const QStringList hidden = hiddenPaintedItems(root);
    EXPECT_TRUE(hidden.isEmpty()) << state.toStdString() << ": " << hidden.join(QStringLiteral(", ")).toStdString();
}

} // namespace testsupport
