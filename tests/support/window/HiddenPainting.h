#pragma once

#include <QList>
#include <QStringList>

class QQuickItem;

namespace testsupport {

// `root` and every item drawn under it, parents before their children.
QList<QQuickItem*> itemsUnder(QQuickItem* root);

// Painted items under `root` that cannot be seen: Qt Quick paints a hidden
// painted item all the same and keeps its picture, and a texture of it. An
// item hidden only to be the source of an effect (a blur's arc) is drawn
// through that effect, so it does not count. Each is named by its class and
// the object names of its named ancestors.
QStringList hiddenPaintedItems(QQuickItem* root);

// Fails the test, naming `state` and each item, when `root` still holds any
// after the event loop has run for the test kit's patience.
void expectNothingPaintedHidden(QQuickItem* root, const QString& state);

} // namespace testsupport
