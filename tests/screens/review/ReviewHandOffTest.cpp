/*
 * Checks, case by case, whether the Cleanup page's and the dashboard's review hosts start a fix
 * when a review asks to clean junk, large-and-old or duplicate files. Each case builds a fresh
 * fixture and host, forces the shared status to scanning or fixing when the case says so, calls
 * the matching clean method through clean(), and compares its answer. Dashboard cases also check
 * the status and isFixing afterwards, and dashboard junk needs a finished scan with junk findings
 * first. Each fixture's destructor cancels any fix and waits for it to stop, so no case inherits a
 * running fix.
 */
#include "engine/EngineTestFixture.h"
#include "screens/cleanup/CleanupScreenFixture.h"

#include "screens/cleanup/CleanupReviewHost.h"
#include "screens/review/DashboardReviewHost.h"

#include "engine/viewmodel/DashboardSharedViewModel.h"

#include <gtest/gtest.h>

namespace {

enum class Host { cleanup, dashboard };
enum class Kind { junk, largeOld, duplicates };

// Whether a review's clean starts a fix, per host, kind, what runs (a scan,
// a fix or nothing), whether anything is selected and (the dashboard's junk
// only) whether the dashboard holds junk findings. Both hosts follow one rule:
// nothing starts while a scan or a fix runs.
struct Case {
    Host host;
    Kind kind;
    // The status forced on the shared view model before the clean; idle means none is forced.
    ActionStatus running;
    bool selected;
    // Only the dashboard junk cases set it true; the cleanup cases never read it.
    bool providerHasJunk;
    bool starts;
};

constexpr ActionStatus idle = ActionStatus::idle;
constexpr ActionStatus fixing = ActionStatus::fixing;
constexpr ActionStatus scanning = ActionStatus::scanning;

// Each host and kind gets idle with and without a selection, fixing and scanning; the dashboard's
// junk adds an idle selected case without findings, which must not start.
const Case cases[] = {
    {Host::cleanup, Kind::junk, idle, true, false, true},
    {Host::cleanup, Kind::junk, idle, false, false, false},
    {Host::cleanup, Kind::junk, fixing, true, false, false},
    {Host::cleanup, Kind::junk, scanning, true, false, false},
    {Host::cleanup, Kind::largeOld, idle, true, false, true},
    {Host::cleanup, Kind::largeOld, idle, false, false, false},
    {Host::cleanup, Kind::largeOld, fixing, true, false, false},
    {Host::cleanup, Kind::largeOld, scanning, true, false, false},
    {Host::cleanup, Kind::duplicates, idle, true, false, true},
    {Host::cleanup, Kind::duplicates, idle, false, false, false},
    {Host::cleanup, Kind::duplicates, fixing, true, false, false},
    {Host::cleanup, Kind::duplicates, scanning, true, false, false},
    {Host::dashboard, Kind::junk, idle, true, true, true},
    {Host::dashboard, Kind::junk, idle, true, false, false},
    {Host::dashboard, Kind::junk, idle, false, true, false},
    {Host::dashboard, Kind::junk, fixing, true, true, false},
    {Host::dashboard, Kind::junk, scanning, true, true, false},
    {Host::dashboard, Kind::largeOld, idle, true, false, true},
    {Host::dashboard, Kind::largeOld, idle, false, false, false},
    {Host::dashboard, Kind::largeOld, fixing, true, false, false},
    {Host::dashboard, Kind::largeOld, scanning, true, false, false},
    {Host::dashboard, Kind::duplicates, idle, true, false, true},
    {Host::dashboard, Kind::duplicates, idle, false, false, false},
    {Host::dashboard, Kind::duplicates, fixing, true, false, false},
    {Host::dashboard, Kind::duplicates, scanning, true, false, false},
};

// Turns the case's selection into arguments: one path or the trash group when selected, empty
// lists otherwise; duplicates get an empty second argument.
bool clean(ReviewHost& host, Kind kind, bool selected)
{
    const std::vector<FileUrl> urls =
        selected ? std::vector<FileUrl>{FileUrl::fromPath("/nowhere/a.bin")} : std::vector<FileUrl>{};
    switch (kind) {
    case Kind::junk:
        return host.cleanSelectedJunk(selected ? std::vector<JunkFileGroup>{JunkFileGroup::trash}
                                               : std::vector<JunkFileGroup>{});
    case Kind::largeOld: return host.cleanSelectedLargeOld(urls);
    case Kind::duplicates: return host.cleanSelectedDuplicates(urls, {});
    }
    // Reached only for a value outside the enumerators.
    return false;
}

// Labels a case for failure messages, e.g. "dashboard junk idle selected with-junk".
std::string describe(const Case& c)
{
    return std::string(c.host == Host::cleanup ? "cleanup " : "dashboard ")
           + (c.kind == Kind::junk ? "junk" : c.kind == Kind::largeOld ? "largeOld" : "duplicates")
           + (c.running == fixing ? " fixing" : c.running == scanning ? " scanning" : " idle") + (c.selected ? " selected" : " empty")
           + (c.providerHasJunk ? " with-junk" : "");
}

// The dashboard's shared view model over the engine tests' fake services.
class DashboardHostFixture : public EngineTestBase {
public:
    // An empty body lets the fixture be built as a plain object inside the loop.
    void TestBody() override {}
    ~DashboardHostFixture() override
    {
        // Cancel first, then release the fake cleanup service and wait until the engine reports no
        // fix, so any started fix has stopped before the view model is destroyed; the short event
        // pass lets queued work run out.
        viewModel->fixEngine().cancelFix();
        cleanup->release();
        testsupport::waitUntil([&] { return !viewModel->fixEngine().isFixing(); });
        testsupport::processEventsFor(std::chrono::milliseconds(20));
    }

    // Built over the base's storage, cleanup, performance and security services, with the last
    // three dependencies null.
    std::unique_ptr<DashboardSharedViewModel> viewModel = std::make_unique<DashboardSharedViewModel>(
        storage, cleanup, performance, security, nullptr, nullptr, nullptr);
};

class CleanupHostFixture : public CleanupScreenTest {
public:
    void TestBody() override {}
    ~CleanupHostFixture() override
    {
        shared().fixEngine().cancelFix();
        testsupport::waitUntil([&] { return !shared().fixEngine().isFixing(); });
        testsupport::processEventsFor(std::chrono::milliseconds(20));
    }
    using CleanupScreenTest::shared;
};

TEST(ReviewHandOff, EachHostStartsAFixOnlyWhenItMay)
{
    for (const Case& c : cases) {
        if (c.host == Host::cleanup) {
            CleanupHostFixture fixture;
            CleanupReviewHost host(fixture.shared(), {});
            // The status is forced after the host is built, as if a scan or fix were already
            // running.
            if (c.running != idle)
                fixture.shared().updateStatus(c.running);
            EXPECT_EQ(clean(host, c.kind, c.selected), c.starts) << describe(c);
            // The Cleanup page's clean starts after the call returns; its answer is what counts.
            continue;
        }
        DashboardHostFixture fixture;
        if (c.providerHasJunk) {
            // A scan whose payload holds one junk entry gives the dashboard its junk findings;
            // both waits must succeed before the host is built.
            CleanupFixPayload payload;
            payload.junk.resize(1);
            fixture.cleanup->scanPayload = payload;
            testsupport::runTask(fixture.viewModel->startScan());
            ASSERT_TRUE(testsupport::waitUntil(
                [&] { return fixture.viewModel->scanStatus() == ActionStatus::scanCompleted; }));
            ASSERT_TRUE(testsupport::waitUntil([&] { return !fixture.viewModel->junkGroups().empty(); }));
        }
        DashboardReviewHost host(*fixture.viewModel, {});
        if (c.running != idle)
            fixture.viewModel->updateStatus(c.running);
        // Taken after the forced status, so a refused clean must leave exactly that status.
        const ActionStatus before = fixture.viewModel->scanStatus();
        EXPECT_EQ(clean(host, c.kind, c.selected), c.starts) << describe(c);
        // A refused clean leaves the status it found.
        EXPECT_EQ(fixture.viewModel->scanStatus(), c.starts ? fixing : before) << describe(c);
        // The host reports fixing when it started a fix or when the case had already forced one.
        EXPECT_EQ(host.isFixing(), c.starts || c.running == fixing) << describe(c);
    }
}

} // namespace
