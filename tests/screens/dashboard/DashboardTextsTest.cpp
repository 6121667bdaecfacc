/*
 * Pins the dashboard's display texts as pure functions of their inputs. They cover the scan page
 * title and description, the fix header's title, subtitle and bar, the footer button, the home
 * page's last scan line and the platform rewording. Each table runs every row through its function
 * and names the row in the failure message. NaN, infinite and out-of-range inputs fix how each
 * text clamps numbers that no scan would produce.
 */
#include "screens/dashboard/DashboardFixFooterViewModel.h"
#include "screens/dashboard/DashboardFixHeaderViewModel.h"
#include "screens/dashboard/DashboardHomeViewModel.h"
#include "screens/dashboard/DashboardSearchTexts.h"
#include "shared/formatting/LinuxWording.h"
#include "support/fakes/CompletedSteps.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>

#include <cmath>
#include <limits>

namespace {

using Area = DashboardMainStep;
using Operation = DashboardOperationType;
// NaN and infinity feed the progress and date rows, where a plain conversion to an integer would
// have no defined result.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

// Progress from 0 to 1 is shown as a percent rounded up and held within 0 to 100. For example,
// 0.004 × 100 = 0.4 shows as 1, -0.3 shows as 0, 1.7 as 100, and NaN as 0. Without a current step
// the title names Performance.
TEST(DashboardSearchTexts, TitleNamesTheCurrentAreaAndTheProgressRoundedUp)
{
    const std::optional<DashboardStepId> cleanup = DashboardStepId{Operation::scan, Area::cleanup};
    const std::optional<DashboardStepId> security = DashboardStepId{Operation::scan, Area::security};
    const struct {
        double progress;
        std::optional<DashboardStepId> step;
        const char* title;
    } cases[] = {
        {0.004, cleanup, "Analyzing Cleanup 1%"},
        {0.0, cleanup, "Analyzing Cleanup 0%"},
        {1.0, cleanup, "Analyzing Cleanup 100%"},
        {0.37, security, "Analyzing Security 37%"},
        // 0.07 × 100 is 7.000000000000001 in binary: rounded up, as the page always has.
        {0.07, cleanup, "Analyzing Cleanup 8%"},
        {0.5, std::nullopt, "Analyzing Performance 50%"},
        // Outside input to a cast: never a made-up number.
        {nan, cleanup, "Analyzing Cleanup 0%"},
        {infinity, cleanup, "Analyzing Cleanup 100%"},
        {-infinity, cleanup, "Analyzing Cleanup 0%"},
        {-0.3, cleanup, "Analyzing Cleanup 0%"},
        {1.7, cleanup, "Analyzing Cleanup 100%"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DashboardSearchTexts::title(c.progress, c.step).toStdString(), c.title) << c.progress;
}

// The description puts the operation's verb before the area name, Scanning for a scan and
// Optimizing for a fix; with no step it is empty.
TEST(DashboardSearchTexts, DescriptionIsTheCurrentStepsTitle)
{
    EXPECT_EQ(DashboardSearchTexts::description(DashboardStepId{Operation::scan, Area::cleanup}),
              QStringLiteral("Scanning Cleanup"));
    EXPECT_EQ(DashboardSearchTexts::description(DashboardStepId{Operation::fix, Area::security}),
              QStringLiteral("Optimizing Security"));
    EXPECT_EQ(DashboardSearchTexts::description(std::nullopt), QString());
}

// Builds a step row at zero progress; the tables vary only its operation, area and state.
DashboardStep row(Operation operation, Area area, StepState state)
{
    return DashboardStep{DashboardStepId{operation, area}, state, 0.0};
}

// A security result whose scan could not read a folder.
StepResult unreadSecurity(std::int64_t detectedThreats, std::int64_t quarantined)
{
    // Passes one unread folder to completedSecurity. The header rows show such a result as an
    // interrupted scan, unless the rule for threats still active matches first.
    return testsupport::completedSecurity(detectedThreats, quarantined, {"/home/u/Downloads"});
}

// A clean that another clean's held lock stopped short.
StepResult stoppedCleanup()
{
    CleanupScanData data;
    data.junkFilesCount = 4;
    data.reclaimableBytes = 400;
    // The stoppedBecause text is quoted by the header's subtitle inside its own sentence, as
    // cleanupStoppedBecause shows.
    data.stoppedBecause = {"the lock file /home/u/.deletions.lock was held elsewhere for 60 s"};
    return testsupport::completedCleanup(data);
}

// The header takes its title, subtitle and bar from the first rule that matches. Threats still
// active rank above an unread security folder and a stopped clean, as the mixed rows show. While
// fixing, the bar shows and the percent is cut toward zero and clamped: 0.426 → 42%, 0.29 → 28%,
// NaN → 0%, infinity → 100%. Stored results do not change the fixing text, while a failed fix row
// turns it into that area's interruption. scanCanceled and idle show an empty title with no
// subtitle.
TEST(DashboardFixHeader, TitleAndSubtitleFollowTheFirstMatchingRule)
{
    const QString cleanupInterrupted = QStringLiteral("Cleanup Interrupted");
    const QString cleanupStoppedBecause =
        QStringLiteral("Not everything could be cleaned: the lock file /home/u/.deletions.lock was held elsewhere for "
                       "60 s. What is left is still listed; please try again");
    const std::vector<DashboardStep> allCompleted{row(Operation::fix, Area::cleanup, StepState::completed),
                                                  row(Operation::fix, Area::security, StepState::completed)};
    const std::vector<DashboardStep> scanSecurityFailed{row(Operation::scan, Area::security, StepState::failed)};
    const std::vector<DashboardStep> fixSecurityFailed{row(Operation::fix, Area::security, StepState::failed)};
    // With scanCompleted, a failed security scan row on its own gives Security Scan Interrupted.
    // Behind a completed fix row for the same area, the ready text shows instead.
    const std::vector<DashboardStep> laterSecurityFailed{row(Operation::fix, Area::security, StepState::completed),
                                                         row(Operation::scan, Area::security, StepState::failed)};
    const struct {
        ActionStatus status;
        double progress;
        std::vector<DashboardStep> rows;
        std::vector<StepResult> results;
        QString title;
        std::optional<QString> subtitle;
        bool bar;
    } cases[] = {
        {ActionStatus::fixing, 0.426, allCompleted, {}, QStringLiteral("Fixing all issues, please wait...42%"),
         std::nullopt, true},
        {ActionStatus::fixing, 1.0, allCompleted, {}, QStringLiteral("Fixing all issues, please wait...100%"),
         std::nullopt, true},
        // 0.29 × 100 is 28.999999999999996: cut toward zero, as the header always has.
        {ActionStatus::fixing, 0.29, allCompleted, {}, QStringLiteral("Fixing all issues, please wait...28%"),
         std::nullopt, true},
        {ActionStatus::fixing, nan, allCompleted, {}, QStringLiteral("Fixing all issues, please wait...0%"),
         std::nullopt, true},
        {ActionStatus::fixing, infinity, allCompleted, {}, QStringLiteral("Fixing all issues, please wait...100%"),
         std::nullopt, true},
        {ActionStatus::fixing, 0.5, fixSecurityFailed, {}, QStringLiteral("Security Fix Interrupted50%"),
         std::nullopt, true},
        {ActionStatus::scanCompleted, 0, scanSecurityFailed, {}, QStringLiteral("Security Scan Interrupted"),
         QStringLiteral("An error occurred while checking for threats. Please restart the scan to ensure your "
                        "computer is fully protected"),
         false},
        {ActionStatus::fixFailed, 0, fixSecurityFailed, {}, QStringLiteral("Security Fix Interrupted"),
         QStringLiteral("An error occurred while quarantining threats. Please try again to secure your computer"),
         false},
        {ActionStatus::fixCompleted, 0, allCompleted, {testsupport::completedSecurity(3, 1)}, QStringLiteral("Threats Still Active"),
         QStringLiteral("We couldn’t move some threats to quarantine. Click below to review the missed items and try "
                        "again manually"),
         false},
        {ActionStatus::fixCompleted, 0, allCompleted, {testsupport::completedSecurity(2, 0)},
         QStringLiteral("Optimization complete! Your computer is ready to work"),
         QStringLiteral("Review Details for Full cleaning"), false},
        {ActionStatus::scanCompleted, 0, laterSecurityFailed, {testsupport::completedSecurity(3, 1)},
         QStringLiteral("Everything’s ready. You can Optimize your computer now!"),
         QStringLiteral("Click Details to see full Report"), false},
        // A security scan that could not read everything: neither "ready"
        // nor "complete" may call the computer clean.
        {ActionStatus::scanCompleted, 0, allCompleted, {unreadSecurity(0, 0)}, QStringLiteral("Security Scan Interrupted"),
         QStringLiteral("An error occurred while checking for threats. Please restart the scan to ensure your "
                        "computer is fully protected"),
         false},
        {ActionStatus::fixCompleted, 0, allCompleted, {unreadSecurity(0, 1)}, QStringLiteral("Security Scan Interrupted"),
         QStringLiteral("An error occurred while checking for threats. Please restart the scan to ensure your "
                        "computer is fully protected"),
         false},
        {ActionStatus::fixCompleted, 0, allCompleted, {unreadSecurity(2, 1)}, QStringLiteral("Threats Still Active"),
         QStringLiteral("We couldn’t move some threats to quarantine. Click below to review the missed items and try "
                        "again manually"),
         false},
        {ActionStatus::fixing, 0.5, allCompleted, {unreadSecurity(0, 0)},
         QStringLiteral("Fixing all issues, please wait...50%"), std::nullopt, true},
        // A clean stopped short is no complete optimisation; threats still
        // active come first.
        {ActionStatus::fixCompleted, 0, allCompleted, {stoppedCleanup(), testsupport::completedSecurity(2, 0)},
         cleanupInterrupted, cleanupStoppedBecause, false},
        {ActionStatus::fixCompleted, 0, allCompleted, {stoppedCleanup(), testsupport::completedSecurity(3, 1)},
         QStringLiteral("Threats Still Active"),
         QStringLiteral("We couldn’t move some threats to quarantine. Click below to review the missed items and try "
                        "again manually"),
         false},
        {ActionStatus::fixing, 0.5, allCompleted, {stoppedCleanup()},
         QStringLiteral("Fixing all issues, please wait...50%"), std::nullopt, true},
        {ActionStatus::fixFailed, 0, allCompleted, {unreadSecurity(0, 0)},
         QStringLiteral("We encountered an error while fixing your computer. Please try again later."), std::nullopt,
         false},
        {ActionStatus::fixFailed, 0, allCompleted, {},
         QStringLiteral("We encountered an error while fixing your computer. Please try again later."), std::nullopt,
         false},
        {ActionStatus::fixCanceled, 0, allCompleted, {}, QStringLiteral("Fixing was canceled."),
         QStringLiteral("Try again to complete the optimization."), false},
        {ActionStatus::scanCanceled, 0, allCompleted, {}, QString(), std::nullopt, false},
        {ActionStatus::idle, 0, {}, {}, QString(), std::nullopt, false},
    };
    for (const auto& c : cases) {
        // The second argument is the same empty value in every row.
        const DashboardFixHeaderViewModel header{c.status, std::nullopt, c.progress, c.rows, c.results};
        EXPECT_EQ(header.shownTitle(), c.title) << c.title.toStdString();
        EXPECT_EQ(header.shownSubtitle(), c.subtitle) << c.title.toStdString();
        EXPECT_EQ(header.showsProgressBar(), c.bar) << c.title.toStdString();
    }
}

// The footer maps the flow status through footerStatus. scanCompleted offers Fix All Now, fixing
// shows it disabled and fixFailed offers Try Again. Every other status checked, scanning and idle
// included, offers an enabled Scan Again.
TEST(DashboardFixFooter, TitleAndButtonStateByStatus)
{
    const struct {
        ActionStatus status;
        const char* title;
        bool enabled;
    } cases[] = {
        {ActionStatus::scanCompleted, "Fix All Now", true}, {ActionStatus::fixing, "Fix All Now", false},
        {ActionStatus::fixCompleted, "Scan Again", true},   {ActionStatus::fixCanceled, "Scan Again", true},
        {ActionStatus::fixFailed, "Try Again", true},       {ActionStatus::scanFailed, "Scan Again", true},
        {ActionStatus::scanCanceled, "Scan Again", true},   {ActionStatus::scanning, "Scan Again", true},
        {ActionStatus::idle, "Scan Again", true},
    };
    for (const auto& c : cases) {
        const DashboardFixFooterViewModel footer{DashboardFixFooterViewModel::footerStatus(c.status), {}};
        EXPECT_EQ(footer.title().toStdString(), c.title) << int(c.status);
        EXPECT_EQ(footer.isEnabled(), c.enabled) << int(c.status);
    }
}

// Builds a result with no steps, timestamped at the given Unix time.
ScanResult scanAt(double unixSeconds)
{
    return ScanResult{Date::fromUnixSeconds(unixSeconds), {}};
}

// Run under TZ=UTC: the date is the user's local day.
TEST(DashboardHomeDescription, LastScanDateOrTheInvitation)
{
    const QString invitation = QStringLiteral("Let’s find out what’s holding it back");
    // Built in UTC at mid-morning, so under TZ=UTC the local day is the same one; the expected
    // text shows it month first.
    const double march7 = double(QDateTime(QDate(2025, 3, 7), QTime(10, 30), QTimeZone::utc()).toSecsSinceEpoch());
    // The last second a four-digit year can show. One second later the description falls back to
    // the invitation rather than printing a longer year.
    const double lastSecondOf9999 = 253402300799.0;
    const struct {
        std::optional<ScanResult> result;
        QString description;
    } cases[] = {
        {std::nullopt, invitation},
        {scanAt(march7), QStringLiteral("Last Scan Date: 03/07/2025")},
        {scanAt(lastSecondOf9999), QStringLiteral("Last Scan Date: 12/31/9999")},
        // A damaged record: no made-up day, no failure, the invitation.
        {scanAt(lastSecondOf9999 + 1), invitation},
        {ScanResult{Date(1e300), {}}, invitation},
        {ScanResult{Date(-1e300), {}}, invitation},
        {ScanResult{Date(infinity), {}}, invitation},
        {ScanResult{Date(nan), {}}, invitation},
    };
    // Each out-of-range, infinite or NaN timestamp here gives the invitation, as an absent result
    // does, rather than a made-up day or a failure.
    for (const auto& c : cases)
        EXPECT_EQ(DashboardHomeViewModel::lastScanDescription(c.result), c.description)
            << (c.result ? c.result->timestamp.secondsSinceReferenceDate() : 0.0);
}

// onLinux swaps whole texts it knows and returns others unchanged; a file name that only contains
// a known phrase stays as it is.
TEST(LinuxWording, MacTextsNameTheComputerAndOthersStay)
{
    EXPECT_EQ(onLinux(QStringLiteral("Check My Mac")), QStringLiteral("Check My Computer"));
    EXPECT_EQ(onLinux(QStringLiteral("Ready to take a closer look at your Mac?")),
              QStringLiteral("Ready to take a closer look at your computer?"));
    EXPECT_EQ(onLinux(QStringLiteral("Fix All Now")), QStringLiteral("Fix All Now"));
    // Whole texts only: outside text that merely contains the word stays.
    EXPECT_EQ(onLinux(QStringLiteral("Check My Mac mini.zip")), QStringLiteral("Check My Mac mini.zip"));
    // Every table entry must map its mac text to its shown text, and no shown text may still carry
    // the word the table replaces.
    for (const LinuxWordingEntry& entry : linuxWordingTable()) {
        const QString shown = QString::fromUtf8(entry.shown);
        EXPECT_FALSE(shown.contains(QStringLiteral("Mac"))) << entry.shown;
        EXPECT_EQ(onLinux(QString::fromUtf8(entry.mac)), shown);
    }
}

} // namespace
