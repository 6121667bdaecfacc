#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QtQml/qqmlregistration.h>

// Closes a popup as soon as the item it belongs to leaves the window, and so
// ends its wait to open. A page that is replaced leaves the window at once
// but is deleted only on the event loop's next turn; a tooltip whose delay
// ran out in between (on a busy machine, a click that leaves the page just
// as the pointer has rested long enough) tried to show with no window to
// show in. QML bindings cannot do this: the page's own stop running as it
// leaves.
//
//     ToolTip {
//         id: tip
//         CloseOnWindowLoss { popup: tip }
//     }
class CloseOnWindowLoss : public QObject {
    Q_OBJECT
    QML_ELEMENT

    // The popup (a Qt Quick Controls Popup) to close.
    Q_PROPERTY(QObject* popup READ popup WRITE setPopup NOTIFY popupChanged)

public:
    explicit CloseOnWindowLoss(QObject* parent = nullptr);

    QObject* popup() const { return m_popup; }
    void setPopup(QObject* popup);

signals:
    void popupChanged();

private slots:
    void windowChanged(QQuickWindow* window);

private:
    QPointer<QObject> m_popup;
};
