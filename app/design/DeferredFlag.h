#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// A flag that takes its source's value one turn of the event loop later, as a
// call queued by Qt.callLater would set it. A text's line spacing depends on
// whether it wraps, which is known only after the layout that the spacing
// changes: the spacing follows the wrap once that layout pass is over, not
// inside it. (Qt.callLater itself reads to Qt 6.4's linter as a property that
// may not be callable.) Changes within one turn settle on the last; a flag
// destroyed before the turn comes drops its update.
class DeferredFlag : public QObject {
    Q_OBJECT
    QML_ELEMENT

    // The value to take up.
    Q_PROPERTY(bool source READ source WRITE setSource NOTIFY sourceChanged)
    // The source as of the end of the last turn in which it changed.
    Q_PROPERTY(bool value READ value NOTIFY valueChanged)

public:
    explicit DeferredFlag(QObject* parent = nullptr);

    bool source() const { return m_source; }
    void setSource(bool source);
    bool value() const { return m_value; }

signals:
    void sourceChanged();
    void valueChanged();

private:
    void settle();

    bool m_source = false;
    bool m_value = false;
    bool m_pending = false;
};
