#include "design/FocusKeeper.h"

#include "design/InputTarget.h"

#include <QAccessible>
#include <QEvent>
#include <QMetaProperty>

#include <chrono>

namespace {

// How often, and for how long, a page being made is looked at again; the
// page's first control is taken only once a control made in the lost one's
// place had its chance to appear.
constexpr std::chrono::milliseconds retryInterval(50);
constexpr int attemptsBeforeFirstControl = 6;
constexpr int lastAttempt = 60;
// Tab chains are short; this bounds a walk that never comes back round.
constexpr int longestChain = 2000;

// The controls inside `area`, in Tab order.
template<typename Visit>
void forEachControl(QQuickItem* area, Visit visit)
{
    QQuickItem* item = area;
    for (int step = 0; step < longestChain; ++step) {
        item = item->nextItemInFocusChain(true);
        if (!item || item == area || !area->isAncestorOf(item))
            return;
        if (FocusKeeper::isControl(item) && visit(item))
            return;
    }
}

} // namespace

FocusKeeper::FocusKeeper(QObject* parent)
    : QObject(parent)
{
    m_retry.setInterval(retryInterval);
    connect(&m_retry, &QTimer::timeout, this, &FocusKeeper::tryRestore);
}

void FocusKeeper::setArea(QQuickItem* area)
{
    if (m_area == area)
        return;
    if (m_area)
        disconnect(m_area, &QQuickItem::windowChanged, this, nullptr);
    m_area = area;
    if (m_area) {
        connect(m_area, &QQuickItem::windowChanged, this, &FocusKeeper::watchWindow);
        watchWindow(m_area->window());
    }
    emit areaChanged();
}

void FocusKeeper::setPage(QQuickItem* page)
{
    if (m_page == page)
        return;
    m_page = page;
    emit pageChanged();
}

void FocusKeeper::watchWindow(QQuickWindow* window)
{
    if (m_window == window)
        return;
    if (m_window) {
        m_window->removeEventFilter(this);
        disconnect(m_focusWatch);
    }
    m_window = window;
    if (!m_window)
        return;
    m_window->installEventFilter(this);
    // Alerts give the focus back to what a key or click aimed at, and are
    // often made only after that click: the record starts with the window.
    InputTarget::of(m_window);
    m_focusWatch = connect(m_window, &QQuickWindow::activeFocusItemChanged, this, &FocusKeeper::focusMoved);
}

bool FocusKeeper::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window) {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::Shortcut:
            m_keyboardLast = true;
            break;
        case QEvent::MouseButtonPress:
        case QEvent::TouchBegin:
            m_keyboardLast = false;
            break;
        default:
            break;
        }
    }
    return false;
}

bool FocusKeeper::isControl(const QQuickItem* item)
{
    return item && item->activeFocusOnTab() && item->isVisible() && item->isEnabled();
}

void FocusKeeper::focusMoved()
{
    QQuickItem* focused = m_window ? m_window->activeFocusItem() : nullptr;
    if (focused && focused->activeFocusOnTab()) {
        if (m_area && m_area->isAncestorOf(focused)) {
            m_control = focused;
            m_controlObjectName = focused->objectName();
            m_controlAccessibleName = accessibleName(focused);
        }
        // A control the focus moved to ends any search, except the one
        // outside the area that is being left.
        if (!m_entering || focused != m_leftControl)
            stopLooking();
        return;
    }
    // The focus fell to a scope: its control went away, or an alert over the
    // area closed. Only a person on the keyboard is missing it.
    if (!m_keyboardLast || !m_area || (!m_control && m_controlObjectName.isEmpty()))
        return;
    m_attempts = 0;
    m_retry.start();
}

void FocusKeeper::enter()
{
    if (!m_keyboardLast || !m_area || !m_window)
        return;
    QQuickItem* focused = m_window->activeFocusItem();
    // Inside the area the keeper already follows the focus from control to
    // control.
    if (focused && m_area->isAncestorOf(focused))
        return;
    m_entering = true;
    m_leftControl = focused;
    m_attempts = 0;
    m_retry.start();
}

void FocusKeeper::tryRestore()
{
    QQuickItem* focused = m_window ? m_window->activeFocusItem() : nullptr;
    // Entering, the control outside the area that pressed is not where the
    // focus should stay.
    const bool settled = isControl(focused) && (!m_entering || (m_area && m_area->isAncestorOf(focused)));
    if (!m_area || settled) {
        stopLooking();
        return;
    }
    // A page still being made has no controls to offer yet, and how long its
    // making takes depends on the machine's load, not on the page: none of
    // it counts against the search.
    if (pageBeingMade())
        return;
    if (++m_attempts > lastAttempt) {
        stopLooking();
        return;
    }
    QQuickItem* target = m_entering ? nullptr : replacementFor();
    if (!target && m_attempts >= attemptsBeforeFirstControl)
        target = firstControlOfPage();
    if (!target)
        return;
    stopLooking();
    target->forceActiveFocus(Qt::TabFocusReason);
}

void FocusKeeper::stopLooking()
{
    m_retry.stop();
    m_entering = false;
}

QQuickItem* FocusKeeper::replacementFor() const
{
    if (isControl(m_control) && m_area->isAncestorOf(m_control))
        return m_control;
    if (m_controlObjectName.isEmpty() && m_controlAccessibleName.isEmpty())
        return nullptr;
    QQuickItem* made = madeInPlaceOf(m_area);
    if (!made || isControl(made))
        return made;
    // Made anew as something no longer pressed (an opened category's header):
    // the control that follows it, inside what it opened.
    QQuickItem* next = made->nextItemInFocusChain(true);
    return next && m_area->isAncestorOf(next) && isControl(next) ? next : nullptr;
}

bool FocusKeeper::pageBeingMade() const
{
    return m_page && isLoading(m_page);
}

bool FocusKeeper::isLoading(const QObject* loader)
{
    // A Loader's status; read by name, as Qt Quick's Loader type is not
    // public C++.
    const QMetaObject* type = loader->metaObject();
    const int index = type->indexOfProperty("status");
    if (index < 0)
        return false;
    const QMetaProperty status = type->property(index);
    return status.isEnumType()
           && qstrcmp(status.enumerator().valueToKey(status.read(loader).toInt()), "Loading") == 0;
}

QQuickItem* FocusKeeper::firstControlOfPage() const
{
    if (QQuickItem* control = firstControl(m_page))
        return control;
    return firstControl(m_area);
}

QQuickItem* FocusKeeper::madeInPlaceOf(QQuickItem* root) const
{
    for (QQuickItem* child : root->childItems()) {
        if (!child->isVisible())
            continue;
        if (child->objectName() == m_controlObjectName && accessibleName(child) == m_controlAccessibleName)
            return child;
        if (QQuickItem* found = madeInPlaceOf(child))
            return found;
    }
    return nullptr;
}

QQuickItem* FocusKeeper::firstControl(QQuickItem* area)
{
    QQuickItem* found = nullptr;
    if (area) {
        forEachControl(area, [&](QQuickItem* item) {
            found = item;
            return true;
        });
    }
    return found;
}

QString FocusKeeper::accessibleName(QQuickItem* item)
{
    QAccessibleInterface* node = QAccessible::queryAccessibleInterface(item);
    return node ? node->text(QAccessible::Name) : QString();
}
