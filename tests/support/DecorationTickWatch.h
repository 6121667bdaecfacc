#pragma once

#include "design/DecorationClock.h"

#include <QObject>

namespace testsupport {

// Whether the application's decoration clock is delivering a tick at this
// moment: true from the start of a tick's delivery until every listener has
// had it. Made before the decorations under test start listening, so it
// hears each tick first; the end is marked by a queued call, which runs once
// the tick's delivery is over.
class DecorationTickWatch {
public:
    DecorationTickWatch()
    {
        DecorationClock& clock = DecorationClock::shared();
        m_start = QObject::connect(&clock, &DecorationClock::ticked, &m_context, [this] { m_inTick = true; });
        m_end = QObject::connect(&clock, &DecorationClock::ticked, &m_context, [this] { m_inTick = false; },
                                 Qt::QueuedConnection);
    }
    DecorationTickWatch(const DecorationTickWatch&) = delete;
    DecorationTickWatch& operator=(const DecorationTickWatch&) = delete;

    bool inTick() const { return m_inTick; }

private:
    QObject m_context;
    QMetaObject::Connection m_start;
    QMetaObject::Connection m_end;
    bool m_inTick = false;
};

} // namespace testsupport
