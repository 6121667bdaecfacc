#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// Gives the keyboard focus back to the control that opened a popup once the
// popup closes, whether a key or a click opened it. Qt Quick hands the focus
// back to whatever held it before the popup opened, and a clicked control
// never held it: after a click, the focus landed on some other control of
// the page. The opener is the target of the key or click that came last
// when the popup began to show (InputTarget); where it no longer takes the
// focus (a menu entry hidden as it was chosen), the nearest control around it.
//
//     Dialog {
//         id: dialog
//         OpenerFocus { popup: dialog }
//     }
class OpenerFocus : public QObject {
    Q_OBJECT
    QML_ELEMENT

    // The popup (a Qt Quick Controls Popup) whose opener gets the focus back.
    Q_PROPERTY(QObject* popup READ popup WRITE setPopup NOTIFY popupChanged)

public:
    explicit OpenerFocus(QObject* parent = nullptr);

    QObject* popup() const { return m_popup; }
    void setPopup(QObject* popup);

signals:
    void popupChanged();

private slots:
    void watchWindow(QQuickWindow* window);
    void remember();
    void giveBack();

private:
    // Whether the focus is inside a popup still open (another alert).
    static bool focusInOpenPopup(QQuickWindow* window);

    QPointer<QObject> m_popup;
    // The window of the item the popup belongs to.
    QPointer<QQuickWindow> m_window;
    QPointer<QQuickItem> m_opener;
};
