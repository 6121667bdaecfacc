/*
 * Checks what the cleanup header and footer view models show for each action status. For the
 * header, that is the title and subtitle from texts() and the subtitle actually displayed by
 * shownSubtitle(), which adds a whole percentage while scanning or fixing. For the footer, it is
 * the button's title and whether it is enabled. Each header is built from a status, an optional
 * dashboard step, a progress fraction and an optional scan summary, and each case varies only the
 * inputs it lists. A last test covers CleanupTexts::shown, which rewrites some source texts before
 * they are displayed.
 */
#include "screens/cleanup/CleanupActionFooterViewModel.h"
#include "screens/cleanup/CleanupActionHeaderViewModel.h"
#include "screens/cleanup/CleanupTexts.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using Header = CleanupActionHeaderViewModel;

// Only the reclaimable bytes and the junk count are set, because those are the two values the
// cases vary.
CleanupScanData summary(std::uint64_t reclaimable, std::int64_t junkFiles)
{
    CleanupScanData data;
    data.reclaimableBytes = reclaimable;
    data.junkFilesCount = junkFiles;
    return data;
}

// A clean that another clean's held lock stopped short, with junk left.
CleanupScanData stopped()
{
    // Bytes and junk are left over, which alone would give the "ready" verdict. The case therefore
    // shows that the interruption overrides it.
    CleanupScanData data = summary(5, 1);
    // The header subtitle quotes this reason word for word between its own opening and closing
    // sentences.
    data.stoppedBecause = {"the lock file /home/u/.deletions.lock was held elsewhere for 60 s"};
    return data;
}

// After a scan or a fix, the reclaimable bytes decide the verdict. summary(5, 1) gives the "ready"
// title and points to the details. Zero bytes give the clean title even with four junk files
// counted, and a missing summary reads the same way. Failure and cancel texts do not depend on the
// data, and a failed fix has no subtitle.
TEST(CleanupHeaderTest, EveryStatusHasItsTitleAndSubtitle)
{
    struct Case {
        ActionStatus status;
        std::optional<CleanupScanData> data;
        QString title;
        std::optional<QString> subtitle;
    };
    const QString clean = QStringLiteral("Your Computer is Clean and Organized");
    const QString enjoy = QStringLiteral("Enjoy efficient performance!");
    const std::vector<Case> cases{
        {ActionStatus::idle, std::nullopt, QStringLiteral("Ready to Clean Your Computer?"),
         QStringLiteral("Scan your computer for junk, large, old files and duplicates to free up valuable disk space")},
        {ActionStatus::scanFailed, std::nullopt, QStringLiteral("Scan failed."),
         QStringLiteral("Please try again or check your settings.")},
        {ActionStatus::scanCompleted, summary(5, 1), QStringLiteral("Everything’s ready. You can Optimize your computer now!"),
         QStringLiteral("Click Details to see full Report")},
        {ActionStatus::scanCompleted, summary(0, 4), clean, enjoy},
        // No summary where one is expected reads as nothing to reclaim.
        {ActionStatus::scanCompleted, std::nullopt, clean, enjoy},
        {ActionStatus::scanCanceled, std::nullopt, QStringLiteral("Scan was canceled."),
         QStringLiteral("Try again to check your computer’s status.")},
        {ActionStatus::fixCompleted, summary(5, 1), QStringLiteral("Everything’s ready. You can Clean your computer now!"),
         QStringLiteral("Click Details to see full Report")},
        {ActionStatus::fixCompleted, summary(0, 0), clean, enjoy},
        {ActionStatus::fixCompleted, std::nullopt, clean, enjoy},
        // A clean stopped short says so and why, whatever is left.
        {ActionStatus::fixCompleted, stopped(), QStringLiteral("Cleanup Interrupted"),
         QStringLiteral("Not everything could be cleaned: the lock file /home/u/.deletions.lock was held elsewhere "
                        "for 60 s. What is left is still listed; please try again")},
        {ActionStatus::fixFailed, std::nullopt,
         QStringLiteral("We encountered an error while fixing your computer. Please try again later."), std::nullopt},
        {ActionStatus::fixCanceled, std::nullopt, QStringLiteral("Fixing was canceled."),
         QStringLiteral("Try again to complete the optimization.")},
    };
    for (const Case& c : cases) {
        // Progress is 0.0 and no step is given, so in these cases the displayed subtitle equals
        // the one from texts().
        const Header header{c.status, std::nullopt, 0.0, c.data};
        EXPECT_EQ(header.texts().title, c.title) << int(c.status);
        EXPECT_EQ(header.texts().subtitle, c.subtitle) << int(c.status);
        EXPECT_EQ(header.shownSubtitle(), c.subtitle) << int(c.status);
    }
}

// Progress is clamped to 0..1 and cut down to a whole percent, not rounded: 0.456 gives 45% and
// 0.999 gives 99%. NaN and negative infinity give 0%, while 1.7 and positive infinity give 100%.
TEST(CleanupHeaderTest, TheScanningLineShowsTheWholePercentage)
{
    struct Case {
        double progress;
        QString subtitle;
    };
    const std::vector<Case> cases{{0.0, QStringLiteral("Please wait...0%")},
                                  {0.456, QStringLiteral("Please wait...45%")},
                                  {0.999, QStringLiteral("Please wait...99%")},
                                  {1.0, QStringLiteral("Please wait...100%")},
                                  {std::nan(""), QStringLiteral("Please wait...0%")},
                                  {1.7, QStringLiteral("Please wait...100%")},
                                  // As on the dashboard: an infinity (n/0) is the end of the range.
                                  {std::numeric_limits<double>::infinity(), QStringLiteral("Please wait...100%")},
                                  {-std::numeric_limits<double>::infinity(), QStringLiteral("Please wait...0%")}};
    for (const Case& c : cases) {
        const Header header{ActionStatus::scanning, std::nullopt, c.progress, std::nullopt};
        EXPECT_EQ(header.texts().title, QStringLiteral("Scanning for Junk, Large, Old and Duplicate files"));
        EXPECT_EQ(header.shownSubtitle(), c.subtitle) << c.progress;
    }
}

// The title follows the current step: a cleanup fix step gives "Optimizing Cleanup", a cleanup
// scan step gives "Scanning Cleanup", and no step gives the generic fixing title. texts() has no
// subtitle while fixing; shownSubtitle builds the cleaning line, where 0.375 becomes 37%.
TEST(CleanupHeaderTest, WhileFixingTheTitleNamesTheStepAndTheSubtitleTheCleaning)
{
    const DashboardStepId fixStep{DashboardOperationType::fix, DashboardMainStep::cleanup};
    const Header fixing{ActionStatus::fixing, fixStep, 0.375, std::nullopt};
    EXPECT_EQ(fixing.texts().title, QStringLiteral("Optimizing Cleanup… please wait"));
    EXPECT_EQ(fixing.texts().subtitle, std::nullopt);
    EXPECT_EQ(fixing.shownSubtitle(), QStringLiteral("Junk Files cleaning...37%"));

    const Header withoutStep{ActionStatus::fixing, std::nullopt, 0.0, std::nullopt};
    EXPECT_EQ(withoutStep.texts().title, QStringLiteral("Fixing all issues… please wait"));
    const Header scanStep{ActionStatus::fixing, DashboardStepId{DashboardOperationType::scan, DashboardMainStep::cleanup},
                          0.0, std::nullopt};
    EXPECT_EQ(scanStep.texts().title, QStringLiteral("Scanning Cleanup… please wait"));
}

// After a scan, a positive junk count offers "Clean Junk Files". A zero, negative or missing count
// offers "Scan Again". The button is disabled only while scanning or fixing. A failed fix offers
// "Try Again" only when its summary still has junk.
TEST(CleanupFooterTest, TheButtonFollowsTheStatusAndTheJunkFound)
{
    struct Case {
        ActionStatus status;
        std::optional<CleanupScanData> data;
        QString title;
        bool enabled;
    };
    const std::vector<Case> cases{
        {ActionStatus::idle, std::nullopt, QStringLiteral("Start Scan"), true},
        {ActionStatus::scanning, std::nullopt, QStringLiteral("Start Scan"), false},
        {ActionStatus::scanCompleted, summary(0, 3), QStringLiteral("Clean Junk Files"), true},
        {ActionStatus::scanCompleted, summary(9, 0), QStringLiteral("Scan Again"), true},
        {ActionStatus::scanCompleted, summary(9, -2), QStringLiteral("Scan Again"), true},
        // A completed scan whose summary is gone offers a new scan.
        {ActionStatus::scanCompleted, std::nullopt, QStringLiteral("Scan Again"), true},
        {ActionStatus::scanFailed, std::nullopt, QStringLiteral("Scan Again"), true},
        {ActionStatus::scanCanceled, std::nullopt, QStringLiteral("Scan Again"), true},
        {ActionStatus::fixing, summary(0, 3), QStringLiteral("Fix All Now"), false},
        {ActionStatus::fixCompleted, summary(0, 3), QStringLiteral("Scan Again"), true},
        {ActionStatus::fixFailed, summary(4, 3), QStringLiteral("Try Again"), true},
        // A failed clean whose summary is gone, or found no junk, offers the scan its press starts.
        {ActionStatus::fixFailed, std::nullopt, QStringLiteral("Scan Again"), true},
        {ActionStatus::fixFailed, summary(4, 0), QStringLiteral("Scan Again"), true},
        {ActionStatus::fixCanceled, std::nullopt, QStringLiteral("Scan Again"), true},
    };
    for (const Case& c : cases) {
        const CleanupActionFooterViewModel footer{c.status, {}, c.data};
        EXPECT_EQ(footer.title(), c.title) << int(c.status);
        EXPECT_EQ(footer.isEnabled(), c.enabled) << int(c.status);
    }
}

// shown() replaces some fixed source texts with the wording this application displays, and it
// returns any other text unchanged.
TEST(CleanupTextsTest, TextsNamingTheMacNameTheComputerAndOthersStayAsWritten)
{
    EXPECT_EQ(CleanupTexts::shown(QStringLiteral("Ready to Clean Your Mac?")),
              QStringLiteral("Ready to Clean Your Computer?"));
    EXPECT_EQ(CleanupTexts::shown(QStringLiteral("Full Disk Access Required")),
              QStringLiteral("Home Folder Access Required"));
    EXPECT_EQ(CleanupTexts::shown(QStringLiteral("Scan Again")), QStringLiteral("Scan Again"));
}

} // namespace
