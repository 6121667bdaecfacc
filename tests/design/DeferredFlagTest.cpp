#include "design/DeferredFlag.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>

#include <memory>
#include <vector>

namespace {

// Runs what was posted in this turn of the event loop.
void endTheTurn()
{
    QCoreApplication::sendPostedEvents();
}

TEST(DeferredFlag, TakesUpTheLastSourceOfATurnOnlyAfterTheTurn)
{
    struct Case {
        const char* name;
        std::vector<bool> writes;
        bool settled;
        int changes;
    };
    const Case table[] = {
        {"raised", {true}, true, 1},
        {"raised and lowered again", {true, false}, false, 0},
        {"raised, lowered, raised", {true, false, true}, true, 1},
        {"the value it has", {false}, false, 0},
    };
    for (const Case& c : table) {
        DeferredFlag flag;
        QSignalSpy changes(&flag, &DeferredFlag::valueChanged);
        for (bool write : c.writes)
            flag.setSource(write);
        EXPECT_FALSE(flag.value()) << c.name << ": not within the turn";
        endTheTurn();
        EXPECT_EQ(flag.value(), c.settled) << c.name;
        EXPECT_EQ(changes.count(), c.changes) << c.name;
    }
}

TEST(DeferredFlag, FollowsTheSourceTurnAfterTurn)
{
    DeferredFlag flag;
    flag.setSource(true);
    endTheTurn();
    flag.setSource(false);
    EXPECT_TRUE(flag.value());
    endTheTurn();
    EXPECT_FALSE(flag.value());
}

TEST(DeferredFlag, GoneBeforeTheTurnDropsItsUpdate)
{
    auto flag = std::make_unique<DeferredFlag>();
    flag->setSource(true);
    flag.reset();
    // The update was posted to the flag and went with it: nothing reads the
    // freed flag here (the sanitizers' build would fail on it).
    endTheTurn();
}

} // namespace
