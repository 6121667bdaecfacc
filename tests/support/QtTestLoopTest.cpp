// The test kit's event-loop helpers on a machine that may stop the test for
// longer than the span it asked for.
#include "support/QtTestLoop.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <gtest/gtest.h>

#include <chrono>

namespace {

// A watch for something that must not happen still lets the work already
// queued run: when the span is over before the loop first looks (a loaded
// machine may stop the test for longer than the span; a span of nothing is
// the same at once), the queued reload, result or reply still arrives.
TEST(ProcessEventsFor, RunsTheQueuedWorkOnceEvenWhenTheSpanIsAlreadyOver)
{
    bool ran = false;
    QMetaObject::invokeMethod(qApp, [&ran] { ran = true; }, Qt::QueuedConnection);
    testsupport::processEventsFor(std::chrono::milliseconds(0));
    EXPECT_TRUE(ran);
}

} // namespace
