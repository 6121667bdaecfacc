#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

// Keeps the keyboard focus on a control of `area` when the control that held
// it goes away. Qt Quick drops the focus to the enclosing scope when the
// focused control is hidden or destroyed (a page replaced, a list's row made
// anew, an alert closed), and the next Tab would start over at the top of the
// window. After a key, the keeper gives the focus back, in this order: to the
// same control, if it can take it again; to the control made in its place
// (same object name and accessible name: the row just toggled); else to the
// first control of `area` in Tab order (the new page's first control). A
// control made in its place that no longer takes the focus (an opened
// category's header) hands it to the control after it. A page entered from
// outside the area by keyboard (enter()) gives the focus to its first
// control. After a click it leaves the focus where Qt put it.
//
// A page that is still being made gets a moment to make its controls; a
// control that takes the focus meanwhile ends the search. Where `page` names
// the loader that makes the pages, the first control is looked for in the
// page, and the search waits for as long as the loader is still making it:
// on a loaded machine an asynchronous page can take seconds, and the controls
// around it (the header's, the feedback button) are not where a person
// opening the page meant to go.
class FocusKeeper : public QObject {
    Q_OBJECT
    QML_ELEMENT

    // Where the controls are: the keeper follows the controls inside it.
    Q_PROPERTY(QQuickItem* area READ area WRITE setArea NOTIFY areaChanged)
    // The Loader inside `area` that makes the pages, if there is one.
    Q_PROPERTY(QQuickItem* page READ page WRITE setPage NOTIFY pageChanged)

public:
    explicit FocusKeeper(QObject* parent = nullptr);

    QQuickItem* area() const { return m_area; }
    void setArea(QQuickItem* area);
    QQuickItem* page() const { return m_page; }
    void setPage(QQuickItem* page);

    // A new page came into `area` while the focus is outside it (a sidebar
    // button pressed from the keyboard): the page's first control takes it
    // once the page is made, so Tab goes on inside the page.
    Q_INVOKABLE void enter();

    // The first control inside `area` that Tab would reach, or null.
    static QQuickItem* firstControl(QQuickItem* area);
    // Whether `item` is a control that can take the focus by Tab now.
    static bool isControl(const QQuickItem* item);
    // Whether `loader`, a Loader, is still making its item.
    static bool isLoading(const QObject* loader);

signals:
    void areaChanged();
    void pageChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchWindow(QQuickWindow* window);
    void focusMoved();
    void tryRestore();
    void stopLooking();
    QQuickItem* replacementFor() const;
    // Whether the page's loader is still making its page.
    bool pageBeingMade() const;
    // The first control of the page, else of the area.
    QQuickItem* firstControlOfPage() const;
    // The visible item under `root` named as the lost control was.
    QQuickItem* madeInPlaceOf(QQuickItem* root) const;
    static QString accessibleName(QQuickItem* item);

    QPointer<QQuickItem> m_area;
    QPointer<QQuickItem> m_page;
    QPointer<QQuickWindow> m_window;
    QMetaObject::Connection m_focusWatch;
    // The last control of the area that held the focus, and what names it.
    QPointer<QQuickItem> m_control;
    QString m_controlObjectName;
    QString m_controlAccessibleName;
    bool m_keyboardLast = false;
    // Looking for the first control of a page entered from outside the area.
    bool m_entering = false;
    QPointer<QQuickItem> m_leftControl;
    int m_attempts = 0;
    QTimer m_retry;
};
