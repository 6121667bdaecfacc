#include "screens/review/ReviewReloadBinding.h"

#include "support/QtTestLoop.h"

#include <QCoreApplication>
#include <QObject>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace {

using namespace std::chrono_literals;

// A review model's two reloads: one in its constructor, one when the
// provider's version publisher, bound right after, delivers its current
// value on a later turn of the event loop.
class Model : public QObject {
public:
    Model(const Publisher<int>& versions, int& reloads)
        : reloads(reloads)
    {
        reload();
        m_binding = bindReloads(this, versions, [this] { reload(); });
    }
    void reload() { ++reloads; }
    int& reloads;

private:
    Subscription m_binding;
};

// The reloads once `expected` of them have come and a short while has shown
// that no more follow.
int settledReloads(const int& reloads, int expected)
{
    EXPECT_TRUE(testsupport::waitUntil([&] { return reloads >= expected; }));
    testsupport::processEventsFor(20ms);
    return reloads;
}

TEST(ReviewReload, ConstructorAndOneEventLoopTurn)
{
    PublishedValue<int> version{0};
    int reloads = 0;
    Model model(version, reloads);
    EXPECT_EQ(model.reloads, 1);
    EXPECT_EQ(settledReloads(model.reloads, 2), 2);
}

TEST(ReviewReload, EqualVersionsReloadOnce)
{
    PublishedValue<int> version{0};
    int reloads = 0;
    Model model(version, reloads);
    version.set(0);
    version.set(0);
    EXPECT_EQ(settledReloads(model.reloads, 2), 2);
    version.set(1);
    version.set(1);
    EXPECT_EQ(settledReloads(model.reloads, 3), 3);
}

TEST(ReviewReload, NoneAfterTheModelIsGone)
{
    PublishedValue<int> version{0};
    int reloads = 0;
    // The queued reload of the current value is pending when the model goes.
    std::make_unique<Model>(version, reloads).reset();
    testsupport::processEventsFor(20ms);
    version.set(5);
    testsupport::processEventsFor(20ms);
    EXPECT_EQ(reloads, 1);
}

} // namespace
