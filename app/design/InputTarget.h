#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>

// What the last key or click in a window was aimed at: for a key, the item
// that held the focus; for a click, the control under the pointer, which Qt
// Quick does not give the focus. One per window, made when first asked for
// and gone with the window. It must exist before the input it is to know (an
// alert is often made only after the click that asks for it): the window's
// focus keeper makes it with the window's content, and each alert as it is
// made, for a window without a keeper.
class InputTarget : public QObject {
    Q_OBJECT

public:
    static InputTarget* of(QQuickWindow* window);

    // The target of the last key or click, or null: a click beside every
    // control, or nothing pressed yet.
    QQuickItem* last() const { return m_last; }

    // The topmost control under `scenePoint`, among `root` and what it
    // holds, that can take the focus by Tab; null if none.
    static QQuickItem* controlAt(QQuickItem* root, QPointF scenePoint);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit InputTarget(QQuickWindow* window);

    QPointer<QQuickItem> m_last;
};
