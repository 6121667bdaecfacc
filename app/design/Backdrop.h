#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// What a frosted panel blurs. A window (or any container) names the item that
// lies behind its content with `Backdrop.item: picture`; every VisualEffectView
// inside looks up the nearest such item among its ancestors, then on its window.
// The views blur a picture of the item taken when they show, move or resize;
// whoever changes what the item draws says so with `markContentChanged()`.
class Backdrop : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_ATTACHED(Backdrop)
    QML_UNCREATABLE("Backdrop is an attached property")

    // The item to blur behind the frosted views below this one.
    Q_PROPERTY(QQuickItem* item READ item WRITE setItem NOTIFY itemChanged)
    // Whether the item draws gradients alone, nothing sharper than a blur
    // would leave: a blurred picture of it looks like the item itself, so the
    // frosted views over it let it show through their tint and blur nothing.
    Q_PROPERTY(bool smooth READ isSmooth WRITE setSmooth NOTIFY smoothChanged)

public:
    explicit Backdrop(QObject* parent = nullptr);

    static Backdrop* qmlAttachedProperties(QObject* object);

    QQuickItem* item() const { return m_item; }
    void setItem(QQuickItem* item);
    bool isSmooth() const { return m_smooth; }
    void setSmooth(bool smooth);

    // Tells the views over the item that it draws something else now.
    Q_INVOKABLE void markContentChanged();

    // The backdrop named by the nearest ancestor of `item` (itself included), or null.
    Q_INVOKABLE QQuickItem* itemFor(QQuickItem* item) const;
    static QQuickItem* findFor(QQuickItem* item);
    // The attached object that names that backdrop, or null.
    static Backdrop* ownerFor(QQuickItem* item);

signals:
    void itemChanged();
    void smoothChanged();
    // What the item draws has changed; pictures taken of it are stale.
    void contentChanged();

private:
    QPointer<QQuickItem> m_item;
    bool m_smooth = false;
};
