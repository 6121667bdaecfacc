// The result cards' rules as tables: card state and style, the factory's
// button and action, the cleanup, security and performance faces and rows.
#include "screens/dashboard/cards/CardProgress.h"
#include "screens/dashboard/cards/DashboardCardStyle.h"
#include "screens/dashboard/cards/CardTexts.h"
#include "screens/dashboard/cards/CleanupCard.h"
#include "screens/dashboard/cards/DashboardCardFactory.h"
#include "screens/dashboard/cards/SecurityCard.h"

#include "shared/model/CleanupUiSubStepId.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace dashboardcards;
using Status = DashboardComponentStatus;

namespace {

// The step counts as completed unless told otherwise; most tests care only about the area and the
// data.
StepResult resultOf(DashboardMainStep area, ScanStepData data, StepState state = StepState::completed)
{
    return StepResult{area, state, std::move(data)};
}

// A security summary whose scan could not read a folder.
SecurityScanData unreadSecurityData(std::int64_t detectedThreats, std::int64_t quarantined)
{
    // The third field lists folders the scan could not read. A non-empty list is what makes the
    // security tests below treat a result as incomplete.
    return SecurityScanData{detectedThreats, quarantined, {"/home/u/Downloads"}};
}

CleanupScanData cleanupData(std::uint64_t reclaimableBytes, std::int64_t reclaimableItems)
{
    // Sets only the two reclaimable fields; counts, junk and duplicate figures keep their
    // defaults.
    CleanupScanData data;
    data.reclaimableBytes = reclaimableBytes;
    data.reclaimableItems = reclaimableItems;
    return data;
}

} // namespace

TEST(CardStateRule, StatusFirstThenTheStepWhileScanningOrFixing)
{
    using S = StepState;
    using A = ActionStatus;
    using C = CardState;
    // Stands for a card with no step at all. It reads as notAvailable while scanning or fixing,
    // but leaves scanCompleted and fixCompleted unchanged.
    const std::optional<S> none;
    struct Case {
        std::optional<S> step;
        A status;
        C expected;
    } cases[] = {
        {S::completed, A::idle, C::idle},
        {S::inProgress, A::scanning, C::scanInProgress},
        {S::completed, A::scanning, C::scanCompleted},
        {S::failed, A::scanning, C::scanFailed},
        {S::canceled, A::scanning, C::scanCanceled},
        {S::idle, A::scanning, C::idle},
        {S::notAvailable, A::scanning, C::notAvailable},
        {S::skipped, A::scanning, C::notAvailable},
        {none, A::scanning, C::notAvailable},
        {S::completed, A::scanFailed, C::scanFailed},
        {S::failed, A::scanCompleted, C::scanFailed},
        {S::canceled, A::scanCompleted, C::scanCompleted},
        {S::skipped, A::scanCompleted, C::scanCompleted},
        {none, A::scanCompleted, C::scanCompleted},
        {S::failed, A::scanCanceled, C::scanCanceled},
        {S::inProgress, A::fixing, C::fixInProgress},
        {S::completed, A::fixing, C::fixCompleted},
        {S::failed, A::fixing, C::fixFailed},
        {S::canceled, A::fixing, C::fixCanceled},
        {S::idle, A::fixing, C::idle},
        {S::skipped, A::fixing, C::notAvailable},
        {none, A::fixing, C::notAvailable},
        {S::failed, A::fixCompleted, C::fixCompleted},
        {none, A::fixCompleted, C::fixCompleted},
        {S::completed, A::fixFailed, C::fixFailed},
        {S::completed, A::fixCanceled, C::fixCanceled},
    };
    // The action status picks the family, and the step's state decides only while scanning or
    // fixing. A failed step still turns scanCompleted into scanFailed, but it leaves fixCompleted
    // alone. An idle step while scanning or fixing gives idle, and a skipped or absent step gives
    // notAvailable.
    for (const Case& c : cases) {
        EXPECT_EQ(cardState(c.step, c.status), c.expected)
            << "step " << (c.step ? rawValue(*c.step) : "absent") << ", status " << int(c.status) << " gave "
            << rawValue(cardState(c.step, c.status));
    }
}

TEST(CardStateRule, StylesByState)
{
    // Splits a colour into its float channels so that single channels can be compared.
    const auto rgba = [](QColor c) { return std::make_tuple(c.redF(), c.greenF(), c.blueF(), c.alphaF()); };
    struct Case {
        CardState state;
        double borderAlpha;
        double backgroundAlpha;
        double contentOpacity;
        bool interactive;
    } cases[] = {
        {CardState::idle, 0.4, 0.1, 0.8, true},
        {CardState::scanInProgress, 1.0, 0.7, 1.0, false},
        {CardState::scanCompleted, 1.0, 0.1, 1.0, false},
        {CardState::fixCompleted, 1.0, 0.1, 1.0, false},
        {CardState::scanFailed, 0.7, 0.08, 1.0, false},
        {CardState::fixFailed, 0.7, 0.08, 1.0, false},
        {CardState::scanCanceled, 0.5, 0.07, 0.9, true},
        {CardState::fixCanceled, 0.5, 0.07, 0.9, true},
        {CardState::fixInProgress, 0.6, 0.08, 1.0, false},
        {CardState::notAvailable, 0.2, 0.05, 0.3, false},
        {CardState::highlighted, 0.6, 0.1, 1.0, true},
    };
    // Alphas are checked to within 0.01 and content opacity exactly. Of these states, only idle,
    // the two canceled ones and highlighted take clicks.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(rawValue(c.state)));
        const DashboardCardStyle s = style(c.state);
        EXPECT_NEAR(s.borderColor.alphaF(), c.borderAlpha, 0.01);
        EXPECT_NEAR(s.backgroundColor.alphaF(), c.backgroundAlpha, 0.01);
        EXPECT_DOUBLE_EQ(s.contentOpacity, c.contentOpacity);
        EXPECT_EQ(s.isInteractive, c.interactive);
    }
    // The scanInProgress border has no red at all, and the completed border's green is near 0.93.
    // Completed scans and completed fixes share one style.
    EXPECT_EQ(std::get<0>(rgba(style(CardState::scanInProgress).borderColor)), 0.0);
    EXPECT_NEAR(std::get<1>(rgba(style(CardState::scanCompleted).borderColor)), 0.93, 0.005);
    EXPECT_EQ(style(CardState::scanCompleted), style(CardState::fixCompleted));
}

TEST(CardFactoryRule, StepAndResultTakeTheFirstMatchOfTheScanStepAndTheArea)
{
    // The fix step comes first but is not a scan step. Of the two cleanup scan steps the first
    // wins, so the completed one is picked over the canceled one.
    const std::vector<DashboardStep> steps = {
        {{DashboardOperationType::fix, DashboardMainStep::cleanup}, StepState::failed, 0.0},
        {{DashboardOperationType::scan, DashboardMainStep::cleanup}, StepState::completed, 1.0},
        {{DashboardOperationType::scan, DashboardMainStep::cleanup}, StepState::canceled, 1.0},
    };
    // The performance result is skipped by area. Of the two cleanup results the first, with 5
    // bytes, is the one returned.
    const std::vector<StepResult> results = {
        resultOf(DashboardMainStep::performance, PerformanceScanData{}),
        resultOf(DashboardMainStep::cleanup, cleanupData(5, 1)),
        resultOf(DashboardMainStep::cleanup, cleanupData(9, 9)),
    };
    const auto found = cardfactory::stepAndResult(DashboardMainStep::cleanup, steps, results);
    ASSERT_TRUE(found.step && found.result);
    EXPECT_EQ(found.step->state, StepState::completed) << "the fix step is not the card's";
    EXPECT_EQ(found.result->data.cleanup()->reclaimableBytes, 5u) << "the first of two results";
    // With no security step or result, both halves come back empty.
    const auto none = cardfactory::stepAndResult(DashboardMainStep::security, steps, results);
    EXPECT_FALSE(none.step);
    EXPECT_FALSE(none.result);
}

TEST(CardFactoryRule, ActionButtonOfTheCardsWithABack)
{
    // A 10-byte cleanup result with a given item count; here it is the count that decides the
    // button.
    const auto cleanupWith = [](std::int64_t items) {
        return std::optional(resultOf(DashboardMainStep::cleanup, cleanupData(10, items)));
    };
    const std::optional<StepResult> none;
    struct Case {
        DashboardMainStep area;
        CardState state;
        bool hasBack;
        std::optional<StepResult> result;
        bool hidden;
    } cases[] = {
        {DashboardMainStep::cleanup, CardState::idle, true, none, false},
        {DashboardMainStep::cleanup, CardState::scanCompleted, true, cleanupWith(0), true},
        {DashboardMainStep::cleanup, CardState::scanCompleted, true, cleanupWith(1), false},
        {DashboardMainStep::cleanup, CardState::fixCompleted, true, cleanupWith(0), true},
        {DashboardMainStep::performance, CardState::scanCompleted, false, none, true},
        {DashboardMainStep::performance, CardState::highlighted, true, none, false},
    };
    // A cleanup card with 0 items hides its button after a scan or a fix, while 1 item keeps it. A
    // performance card with no back hides it once scanned.
    for (const Case& c : cases)
        EXPECT_EQ(cardfactory::shouldHideActionButton(c.area, c.state, c.hasBack, c.result, ActionStatus::scanCompleted,
                                                      std::nullopt),
                  c.hidden)
            << rawValue(c.state);
    // By state alone: the mask 0x3BA over the case order.
    for (int state = 0; state <= int(CardState::highlighted); ++state) {
        // Bit n of 0x3BA decides state n. State 0 reads bit 0, which is clear, so the button
        // shows; state 1 reads bit 1, which is set, so it hides. Any state from 10 up shows,
        // whatever the mask holds.
        const bool hidden = state < 10 && ((0x3BA >> state) & 1);
        EXPECT_EQ(cardfactory::shouldHideActionButton(DashboardMainStep::performance, CardState(state), true, none,
                                                      ActionStatus::scanCompleted, std::nullopt),
                  hidden)
            << rawValue(CardState(state));
    }
}

TEST(CardFactoryRule, SecurityCardButtonTitleAndAction)
{
    const auto security = std::optional(resultOf(DashboardMainStep::security, SecurityScanData{1, 0}));
    const auto failed = std::optional(resultOf(DashboardMainStep::security, SecurityScanData{}, StepState::failed));
    const auto incomplete = std::optional(resultOf(DashboardMainStep::security, unreadSecurityData(0, 0)));
    const std::optional<StepResult> none;
    const SecurityCounts nothing = ThreatCounts{0, 0};
    const SecurityCounts twoNew = ThreatCounts{2, 0};
    const SecurityCounts oneQuarantined = ThreatCounts{0, 1};
    // SecurityCounts holds either ThreatCounts or nothing, and nothing is what the table calls
    // another service type.
    const SecurityCounts otherService = std::nullopt;
    using D = ResultCardDestination;
    struct Case {
        const char* what;
        CardState state;
        std::optional<StepResult> result;
        ActionStatus status;
        SecurityCounts counts;
        bool hidden;
        std::optional<QString> title;
        std::optional<D::Value> action;
    } cases[] = {
        {"nothing scanned", CardState::idle, none, ActionStatus::idle, nothing, true, {}, {}},
        {"idle with threats", CardState::idle, none, ActionStatus::idle, twoNew, false, {}, D::SecurityThreats},
        {"fixing hides even a failure", CardState::fixInProgress, failed, ActionStatus::fixing, twoNew, true,
         QStringLiteral("Restart Scan"), D::SecurityHome},
        {"failed result", CardState::scanCompleted, failed, ActionStatus::scanCompleted, nothing, false,
         QStringLiteral("Restart Scan"), D::SecurityHome},
        {"scan failed", CardState::scanFailed, security, ActionStatus::scanFailed, nothing, false,
         QStringLiteral("Restart Scan"), D::SecurityHome},
        {"fixed, two new", CardState::fixCompleted, security, ActionStatus::fixCompleted, twoNew, false,
         QStringLiteral("Details"), D::SecurityThreats},
        {"fixed, one quarantined", CardState::fixCompleted, security, ActionStatus::fixCompleted, oneQuarantined, false,
         QStringLiteral("Details"), D::SecurityQuarantine},
        {"clean", CardState::scanCompleted, security, ActionStatus::scanCompleted, nothing, true, {}, {}},
        {"another service type", CardState::scanCompleted, security, ActionStatus::scanCompleted, otherService, true,
         {}, {}},
        // A scan that could not read everything is restarted, unless it found
        // new threats to act on first.
        {"incomplete, nothing found", CardState::scanCompleted, incomplete, ActionStatus::scanCompleted, nothing, false,
         QStringLiteral("Restart Scan"), D::SecurityHome},
        {"incomplete, quarantined only", CardState::scanCompleted, incomplete, ActionStatus::scanCompleted,
         oneQuarantined, false, QStringLiteral("Restart Scan"), D::SecurityHome},
        {"incomplete, fixed", CardState::fixCompleted, incomplete, ActionStatus::fixCompleted, nothing, false,
         QStringLiteral("Restart Scan"), D::SecurityHome},
        {"incomplete, another service type", CardState::scanCompleted, incomplete, ActionStatus::scanCompleted,
         otherService, false, QStringLiteral("Restart Scan"), {}},
        {"incomplete, two new", CardState::scanCompleted, incomplete, ActionStatus::scanCompleted, twoNew, false, {},
         D::SecurityThreats},
        {"incomplete while fixing", CardState::fixInProgress, incomplete, ActionStatus::fixing, nothing, true,
         QStringLiteral("Restart Scan"), D::SecurityHome},
    };
    // Visibility, title and destination are checked together for each case. A failed or incomplete
    // result asks for Restart Scan towards SecurityHome, unless an incomplete scan found new
    // threats, which send to SecurityThreats with no custom title. After a fix, quarantined-only
    // counts send to SecurityQuarantine. A fix in progress hides the button whatever else holds,
    // and an incomplete result from another service type keeps the title but has no destination.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(cardfactory::shouldHideActionButton(DashboardMainStep::security, c.state, false, c.result, c.status,
                                                      c.counts),
                  c.hidden);
        EXPECT_EQ(cardfactory::customButtonTitle(DashboardMainStep::security, c.state, c.result, c.counts), c.title);
        EXPECT_EQ(cardfactory::cardAction(DashboardMainStep::security, c.result, c.state, c.counts), c.action);
    }
    // Custom titles and actions are given only for the security area; other areas use
    // defaultButtonTitle, whose texts are checked below.
    EXPECT_EQ(cardfactory::customButtonTitle(DashboardMainStep::cleanup, CardState::fixCompleted, none, nothing),
              std::nullopt);
    EXPECT_EQ(cardfactory::cardAction(DashboardMainStep::cleanup, none, CardState::fixCompleted, twoNew), std::nullopt);
    EXPECT_EQ(cardfactory::defaultButtonTitle(CardState::fixCompleted), QStringLiteral("Pending manual fixes"));
    EXPECT_EQ(cardfactory::defaultButtonTitle(CardState::scanCompleted), QStringLiteral("Details"));
}

TEST(CardFactoryRule, BackgroundPicturesAndBacksByArea)
{
    // Each area names a plain and a hover picture, the hover one being the plain name with _hover
    // added. Only security has no back face.
    EXPECT_EQ(cardfactory::backgroundPictures(DashboardMainStep::cleanup),
              std::make_pair(QStringLiteral("cleanup_card_bg"), QStringLiteral("cleanup_card_bg_hover")));
    EXPECT_EQ(cardfactory::backgroundPictures(DashboardMainStep::performance),
              std::make_pair(QStringLiteral("performance_card_bg"), QStringLiteral("performance_card_bg_hover")));
    EXPECT_EQ(cardfactory::backgroundPictures(DashboardMainStep::security),
              std::make_pair(QStringLiteral("security_card_bg"), QStringLiteral("security_card_bg_hover")));
    EXPECT_TRUE(cardfactory::hasBack(DashboardMainStep::cleanup));
    EXPECT_TRUE(cardfactory::hasBack(DashboardMainStep::performance));
    EXPECT_FALSE(cardfactory::hasBack(DashboardMainStep::security));
}

TEST(CleanupCardRule, ReclaimableStatusBoundaries)
{
    struct Case {
        std::uint64_t bytes;
        ReclaimableStatus expected;
    } cases[] = {
        {10'737'418'241, ReclaimableStatus::high},   {10'737'418'240, ReclaimableStatus::average},
        {1'073'741'824, ReclaimableStatus::average}, {1'073'741'823, ReclaimableStatus::low},
        {1, ReclaimableStatus::low},                 {0, ReclaimableStatus::clean},
    };
    // 1'073'741'824 is 2^30, and 10'737'418'240 is ten times that; each edge is probed one byte
    // either side. High starts strictly above 10×2^30, average runs from 2^30 up to and including
    // 10×2^30, low covers 1 byte up to 2^30 − 1, and only 0 is clean.
    for (const Case& c : cases) {
        const ScanStepData data(cleanupData(c.bytes, 1));
        EXPECT_EQ(reclaimableStatus(DashboardMainStep::cleanup, &data), c.expected) << c.bytes;
    }
    // A status is given only for the cleanup area holding cleanup data. The wrong area, the wrong
    // kind of data or a null pointer each give notApplicable.
    const ScanStepData cleanup(cleanupData(5, 1));
    const ScanStepData performance(PerformanceScanData{});
    EXPECT_EQ(reclaimableStatus(DashboardMainStep::performance, &cleanup), ReclaimableStatus::notApplicable);
    EXPECT_EQ(reclaimableStatus(DashboardMainStep::cleanup, &performance), ReclaimableStatus::notApplicable);
    EXPECT_EQ(reclaimableStatus(DashboardMainStep::cleanup, nullptr), ReclaimableStatus::notApplicable);
}

TEST(CleanupCardRule, FrontByStatusAndState)
{
    struct Case {
        const char* what;
        CleanupScanData data;
        CardState state;
        QString statusText;
        DSColor::Text colour;
        QString icon;
        QString value;
        QString description;
        std::optional<QString> word;
    } cases[] = {
        {"nothing to reclaim", cleanupData(0, 0), CardState::scanCompleted, "Clean", DSColor::Text::Positive,
         "cleanup_healthy", "", "Your Computer Is Performing ", QStringLiteral("Well")},
        {"items without bytes", cleanupData(0, 3), CardState::scanCompleted, "Clean", DSColor::Text::Positive,
         "cleanup_healthy", "", "Your Computer Is Performing ", QStringLiteral("Well")},
        {"a little", cleanupData(2048, 3), CardState::scanCompleted, "Low Space to be Reclaimed",
         DSColor::Text::Warning, "cleanup_warning", "2 KB", "Can be Reclaimed", std::nullopt},
        {"a lot", cleanupData(11'000'000'000, 3), CardState::scanCompleted, "High Space to be Reclaimed",
         DSColor::Text::Critical, "cleanup_critical", "11 GB", "Can be Reclaimed", std::nullopt},
        {"some", cleanupData(2'000'000'000, 3), CardState::scanCompleted, "Average Space to be Reclaimed",
         DSColor::Text::Warning, "cleanup_warning", "2 GB", "Can be Reclaimed", std::nullopt},
    };
    // The status goes by bytes alone, so 3 items with 0 bytes is still Clean, and only the clean
    // face carries the highlighted "Well". 2'000'000'000 bytes lies between 2^30 and 10×2^30,
    // hence Average.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto face = cleanupcard::front(CleanupCardModel::make(resultOf(DashboardMainStep::cleanup, c.data), c.state));
        ASSERT_TRUE(face);
        EXPECT_EQ(face->title, "Cleanup");
        EXPECT_EQ(face->statusText, c.statusText);
        EXPECT_EQ(face->statusColor, c.colour);
        EXPECT_EQ(face->iconName, c.icon);
        EXPECT_EQ(face->statValue, c.value);
        EXPECT_EQ(face->description, c.description);
        EXPECT_EQ(face->highlightedWord, c.word);
    }

    // After a fix that cleaned junk, items still recorded.
    CleanupScanData fixed = cleanupData(3'000'000, 2);
    fixed.junkFilesCleaned = 4;
    fixed.cleanedBytesTotal = 5'000;
    const auto model = CleanupCardModel::make(resultOf(DashboardMainStep::cleanup, fixed), CardState::fixCompleted);
    const auto face = cleanupcard::front(model);
    EXPECT_EQ(face->statusText, "Junk Files Cleaned");
    EXPECT_EQ(face->statValue, "5 KB");
    EXPECT_EQ(face->description, "Reclaimed");
    EXPECT_EQ(cleanupcard::backStat(model).description, "Can be Reclaimed Manually");

    // No cleanup result: no face, no rows, a blank statistic.
    const auto empty = CleanupCardModel::make(std::nullopt, CardState::idle);
    // Without a result the back statistic is a single space, while a zero cleanup result says No
    // Space to Reclaim.
    EXPECT_FALSE(cleanupcard::front(empty));
    EXPECT_TRUE(cleanupcard::rows(empty).empty());
    EXPECT_EQ(cleanupcard::backStat(empty), (CardStat{std::nullopt, " "}));
    // A cleanup result carrying performance data gives no face either.
    EXPECT_FALSE(cleanupcard::front(CleanupCardModel::make(resultOf(DashboardMainStep::cleanup, PerformanceScanData{}),
                                                           CardState::scanCompleted)));
    EXPECT_EQ(cleanupcard::backStat(CleanupCardModel::make(resultOf(DashboardMainStep::cleanup, cleanupData(0, 0)),
                                                           CardState::scanCompleted)),
              (CardStat{std::nullopt, "No Space to Reclaim"}));
}

// A failed cleanup step carries the area's empty data (all zeros): the card
// does not read that as a clean computer.
TEST(CleanupCardRule, AFailedScanIsNotReportedAsClean)
{
    // emptyData for cleanup is all zeros, which on a completed step would read as clean. The
    // failed state instead gives notApplicable and the unknown face.
    const auto model = CleanupCardModel::make(
        resultOf(DashboardMainStep::cleanup, ScanStepData::emptyData(DashboardMainStep::cleanup), StepState::failed),
        CardState::scanFailed);
    EXPECT_EQ(model.status, ReclaimableStatus::notApplicable);
    const auto face = cleanupcard::front(model);
    ASSERT_TRUE(face);
    EXPECT_EQ(face->statusText, "No Cleanup Data Available");
    EXPECT_EQ(face->iconName, "cleanup_unknown");
    EXPECT_EQ(face->statValue, QString());
    EXPECT_EQ(face->description, QString());
    EXPECT_FALSE(face->highlightedWord) << "no \"Performing Well\" for a scan that did not run";
}

TEST(CleanupCardRule, RowsIconsAndDestinations)
{
    CleanupScanData data;
    data.junkFilesCount = 3;
    data.junkBytes = 40'000;
    data.largeAndOldFilesCount = 0;
    data.duplicateGroups = 2;
    data.duplicateBytes = 600'000;
    data.reclaimableItems = 5;
    // Rebuilds the rows from the same data for each state, so that only the state differs between
    // the checks.
    const auto rowsIn = [&](CardState state) {
        return cleanupcard::rows(CleanupCardModel::make(resultOf(DashboardMainStep::cleanup, data), state));
    };
    // Row 0 is the junk row, a Warning with "40 KB" for its 3 files. Row 1 is Good and Clean and
    // row 2 a Warning, matching the zero large-and-old count and the 2 duplicate groups.
    const auto scanned = rowsIn(CardState::scanCompleted);
    ASSERT_EQ(scanned.size(), 3u);
    EXPECT_EQ(scanned[0].id, "junkFiles");
    EXPECT_EQ(scanned[0].status, Status::Warning);
    EXPECT_EQ(scanned[0].subtitle, (StyledText{"40 KB", DSColor::Text::Text80}));
    EXPECT_FALSE(scanned[0].actionTitle);
    EXPECT_EQ(scanned[1].status, Status::Good);
    EXPECT_EQ(scanned[1].subtitle, (StyledText{"Clean", DSColor::Text::Positive}));
    EXPECT_EQ(scanned[2].status, Status::Warning);

    // While fixing, the junk row turns Good whatever its count, but row 2 keeps its Warning.
    const auto fixing = rowsIn(CardState::fixInProgress);
    EXPECT_EQ(fixing[0].status, Status::Good) << "the junk row is good while fixing, whatever its count";
    EXPECT_EQ(fixing[2].status, Status::Warning);
    // After a fix, rows 0 and 2 offer a Review link and row 1, with nothing found, offers none.
    const auto fixed = rowsIn(CardState::fixCompleted);
    EXPECT_EQ(fixed[0].actionTitle, (StyledText{"Review", DSColor::Text::Link}));
    EXPECT_FALSE(fixed[1].actionTitle);
    EXPECT_EQ(fixed[2].actionTitle, (StyledText{"Review", DSColor::Text::Link}));

    const CleanupRowProvider provider;
    // Icon names join an area prefix to a status word: Critical gives critical, Warning warning,
    // Good healthy and NotAvailable disabled.
    EXPECT_EQ(provider.iconName("junkFiles", Status::Critical), "junk_critical");
    EXPECT_EQ(provider.iconName("largeAndOldFiles", Status::Warning), "large_warning");
    EXPECT_EQ(provider.iconName("duplicateFiles", Status::Good), "duplicates_healthy");
    EXPECT_EQ(provider.iconName("duplicateFiles", Status::NotAvailable), "duplicates_disabled");
    EXPECT_EQ(provider.title("junkFiles"), "Junk Files");
    EXPECT_EQ(provider.title("largeAndOldFiles"), "Large & Old Files");
    EXPECT_EQ(provider.title("duplicateFiles"), "Duplicate Files");
    // Each sub-step id maps to its own result-card destination.
    EXPECT_EQ(cleanupcard::destination(CleanupUiSubStepId::junkFiles), ResultCardDestination::CleanupJunkFiles);
    EXPECT_EQ(cleanupcard::destination(CleanupUiSubStepId::largeAndOldFiles),
              ResultCardDestination::CleanupLargeAndOldFiles);
    EXPECT_EQ(cleanupcard::destination(CleanupUiSubStepId::duplicateFiles), ResultCardDestination::CleanupDuplicates);
}

TEST(SecurityCardRule, VerdictAndFront)
{
    const auto scanned = std::optional(resultOf(DashboardMainStep::security, SecurityScanData{1, 0}));
    const auto failed = std::optional(resultOf(DashboardMainStep::security, SecurityScanData{}, StepState::failed));
    // Both incomplete results carry an unread folder: one with a new threat, one where the fix has
    // quarantined everything.
    const auto incomplete = std::optional(resultOf(DashboardMainStep::security, unreadSecurityData(1, 0)));
    const auto incompleteFixed = std::optional(resultOf(DashboardMainStep::security, unreadSecurityData(0, 1)));
    struct Case {
        const char* what;
        std::optional<StepResult> result;
        ThreatCounts counts;
        QString statusText;
        QString icon;
        QString value;
        QString description;
        std::optional<QString> word;
    } cases[] = {
        {"one new", scanned, {1, 0}, "Quarantine Needed", "security_critical", "1", "Threat Found", QString()},
        {"three new", scanned, {3, 2}, "Quarantine Needed", "security_critical", "3", "Threats Found", QString()},
        {"quarantined only", scanned, {0, 2}, "Safe", "security_warning", "2", "Quarantined", QString()},
        {"nothing", scanned, {0, 0}, "Clean", "security_healthy", "0", "No Threats", QString()},
        {"failed", failed, {4, 4}, "Security Scan Failed", "security_critical", "", "", std::nullopt},
        // What the scan could not read may hold anything: never "Clean" or
        // "Safe", but its new threats still come first.
        {"incomplete, nothing found", incomplete, {0, 0}, "Security Scan Failed", "security_critical", "", "",
         std::nullopt},
        {"incomplete, quarantined only", incomplete, {0, 2}, "Security Scan Failed", "security_critical", "", "",
         std::nullopt},
        {"incomplete, one new", incomplete, {1, 0}, "Quarantine Needed", "security_critical", "1", "Threat Found",
         QString()},
        {"incomplete after a fix that quarantined all", incompleteFixed, {0, 1}, "Security Scan Failed",
         "security_critical", "", "", std::nullopt},
    };
    // The face takes its figures from the counts argument, not the result's data, so scanned data
    // holding one threat still shows "3" for the {3, 2} case. A failed or incomplete result
    // overrides any counts except an incomplete scan's new threats, which still give Quarantine
    // Needed.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto face = securitycard::front(SecuritySummary::make(c.result, c.counts));
        ASSERT_TRUE(face);
        EXPECT_EQ(face->statusText, c.statusText);
        EXPECT_EQ(face->iconName, c.icon);
        EXPECT_EQ(face->statValue, c.value);
        EXPECT_EQ(face->description, c.description);
        EXPECT_EQ(face->highlightedWord, c.word);
    }
    // No result, or a security result that carries cleanup data, gives no face at all.
    EXPECT_FALSE(securitycard::front(SecuritySummary::make(std::nullopt, {1, 0})));
    EXPECT_FALSE(securitycard::front(
        SecuritySummary::make(resultOf(DashboardMainStep::security, CleanupScanData{}), {1, 0})));

    // Only `new` threats and `quarantined` entries count.
    ThreatsUIModel all;
    // Of the five threats across both models, only the new one and the quarantined one count;
    // failedQuarantine, deleted and restored are left out.
    all.threats = {Threat{QUuid::createUuid(), "a", "/a", Date(0), ThreatState::new_},
                   Threat{QUuid::createUuid(), "b", "/b", Date(0), ThreatState::failedQuarantine},
                   Threat{QUuid::createUuid(), "c", "/c", Date(0), ThreatState::deleted}};
    QuarantineUIModel quarantine;
    quarantine.threats = {Threat{QUuid::createUuid(), "d", "/d", Date(0), ThreatState::quarantined},
                          Threat{QUuid::createUuid(), "e", "/e", Date(0), ThreatState::restored}};
    EXPECT_EQ(ThreatCounts::of(all, quarantine), (ThreatCounts{1, 1}));
}

TEST(CardTextRule, MacTextsNameTheComputer)
{
    // Only the Mac wording is rewritten; other text passes through unchanged.
    EXPECT_EQ(cardText("Your Mac Is Running Smoothly"), "Your Computer Is Running Smoothly");
    EXPECT_EQ(cardText("Your Mac Is Performing "), "Your Computer Is Performing ") << "the trailing space stays";
    EXPECT_EQ(cardText("Cleanup"), "Cleanup");
}

TEST(CardTextRule, StatisticSplitsAtTheFirstSpace)
{
    struct Case {
        QString value;
        ValueAndUnit expected;
    } cases[] = {
        {"1.2 GB", {"1.2", "GB"}}, {"42", {"42", ""}}, {"1.2  GB", {"1.2", " GB"}},
        {" GB", {" GB", ""}},      {"", {"", ""}},
    };
    // The value ends at the first space, which is dropped, and the rest becomes the unit, so "1.2
    // GB" keeps a space in its unit. A space at the very start does not split, so " GB" stays
    // whole, and an empty value gives two empty halves.
    for (const Case& c : cases)
        EXPECT_EQ(splitValueAndUnit(c.value), c.expected) << c.value.toStdString();
    // A value line shows for any text with something besides spaces, even "0"; blank or absent
    // text shows none.
    EXPECT_FALSE(showsValueLine(QStringLiteral("   ")));
    EXPECT_FALSE(showsValueLine(std::nullopt));
    EXPECT_TRUE(showsValueLine(QStringLiteral("0")));
}

// A step's progress from a service or a stored record may be NaN (0/0) or
// infinite; converting either to an integer is undefined behaviour.
TEST(CardProgressRule, NonFiniteProgressIsClampedBeforeAnyIntegerConversion)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    struct Case {
        double raw;
        double clamped;
        int percent;
    } cases[] = {
        {nan, 0.0, 0}, {infinity, 1.0, 100}, {-infinity, 0.0, 0}, {-0.5, 0.0, 0},
        {0.456, 0.456, 45}, {1.0, 1.0, 100}, {7.0, 1.0, 100},
    };
    // Clamping sends NaN and anything below 0 to 0, and anything above 1, infinity included, to 1.
    // The percent then truncates, so 0.456 gives 45, not 46, and 7.0 gives 100.
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(clampedProgress(c.raw), c.clamped) << c.raw;
        EXPECT_EQ(progressPercent(c.raw), c.percent) << c.raw;
    }
}
