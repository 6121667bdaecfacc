/*
 * Checks three things in turn. First, how a step state and an action status combine into a card
 * state. Second, how CleanupCardModel turns a cleanup type, an optional step result and a card
 * state into what a card shows: title, subtitle and its colour, icon, amount, layout, and whether
 * a click opens a review. Third, that CleanupCardListModel announces changed cards without
 * inserting rows or resetting. The card tests build their results with found() and
 * testsupport::completedCleanup, so the counts chosen for each category decide each card's verdict
 * while the byte totals stay fixed.
 */
#include "screens/cleanup/CleanupCardListModel.h"
#include "screens/cleanup/CleanupCardModel.h"
#include "shared/model/CardState.h"
#include "support/fakes/CompletedSteps.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using Type = CleanupUiSubStepId;

// Only the three counts vary between tests; every byte total is nonzero. This lets the tests show
// that a zero count alone makes a card clean with "0 GB" as its amount, even though bytes are
// present.
CleanupScanData found(std::int64_t junk, std::int64_t largeOld, std::int64_t duplicates)
{
    CleanupScanData data;
    data.junkFilesCount = junk;
    // This is the amount the junk card shows as "12.3 GB" once junk is found.
    data.junkBytes = 12'300'000'000;
    data.largeAndOldFilesCount = largeOld;
    data.largeAndOldBytes = 2'500'000;
    data.duplicateGroups = duplicates;
    data.duplicateBytes = 734'000;
    return data;
}

// The table shows how the two inputs combine. The idle status gives idle whatever the step is.
// Scanning and fixing defer to the step: inProgress, completed, failed and canceled map to the
// matching card state, a step that is idle stays idle, and a skipped, notAvailable or missing step
// gives notAvailable. Finished statuses decide on their own, even against a contradicting step;
// for example, a failed step under scanCompleted still gives scanFailed.
TEST(CardStateTest, TheStatusDecidesAndTheStepStateOnlyWhileRunning)
{
    struct Case {
        std::optional<StepState> step;
        ActionStatus status;
        CardState expected;
    };
    const std::vector<Case> cases{
        {StepState::inProgress, ActionStatus::idle, CardState::idle},
        {StepState::inProgress, ActionStatus::scanning, CardState::scanInProgress},
        {StepState::completed, ActionStatus::scanning, CardState::scanCompleted},
        {StepState::failed, ActionStatus::scanning, CardState::scanFailed},
        {StepState::canceled, ActionStatus::scanning, CardState::scanCanceled},
        {StepState::idle, ActionStatus::scanning, CardState::idle},
        {StepState::skipped, ActionStatus::scanning, CardState::notAvailable},
        {std::nullopt, ActionStatus::scanning, CardState::notAvailable},
        {StepState::completed, ActionStatus::scanFailed, CardState::scanFailed},
        {StepState::failed, ActionStatus::scanCompleted, CardState::scanFailed},
        {std::nullopt, ActionStatus::scanCompleted, CardState::scanCompleted},
        {StepState::inProgress, ActionStatus::scanCanceled, CardState::scanCanceled},
        {StepState::inProgress, ActionStatus::fixing, CardState::fixInProgress},
        {StepState::completed, ActionStatus::fixing, CardState::fixCompleted},
        {StepState::notAvailable, ActionStatus::fixing, CardState::notAvailable},
        {StepState::failed, ActionStatus::fixCompleted, CardState::fixCompleted},
        {StepState::completed, ActionStatus::fixFailed, CardState::fixFailed},
        {StepState::completed, ActionStatus::fixCanceled, CardState::fixCanceled},
    };
    // Both enum values are printed as integers, with -1 for a missing step, so a failing row can
    // be found in the table.
    for (const Case& c : cases)
        EXPECT_EQ(cardState(c.step, c.status), c.expected)
            << "status " << int(c.status) << ", step " << (c.step ? int(*c.step) : -1);
}

// Each category is checked twice, once with no result and once with a foreign result. Both times
// the card must be in its invitation state: status initial, the category's own invitation text in
// the subheader colour, "Searching…" as its value, and no tap.
TEST(CleanupCardModelTest, WithoutAResultEveryCardInvitesAndSearches)
{
    const QString invitations[] = {
        QStringLiteral("Remove Junk Files now to free up space\nand keep your device running\nat peak performance!"),
        QStringLiteral("Review Large & Old Files to free up space\nand keep your computer\noptimized."),
        QStringLiteral("Remove Duplicates to free space instantly\nand keep your library neat and organized!"),
    };
    const QString titles[] = {QStringLiteral("Junk Files"), QStringLiteral("Large & Old Files"),
                              QStringLiteral("Duplicate Files")};
    const QString icons[] = {QStringLiteral("cleanup_junk_initial"), QStringLiteral("cleanup_largeAndOld_initial"),
                             QStringLiteral("cleanup_duplicates_initial")};
    // A result of another area counts as none.
    const StepResult foreign{DashboardMainStep::cleanup, StepState::completed, ScanStepData(SecurityScanData{})};
    for (const std::optional<StepResult>& result : {std::optional<StepResult>(), std::optional<StepResult>(foreign)}) {
        // The index i pairs each type with the same position in titles, invitations and icons, so
        // those arrays must stay in the order of the type list below.
        int i = 0;
        for (const Type type : {Type::junkFiles, Type::largeAndOldFiles, Type::duplicateFiles}) {
            const CleanupCardModel card(type, result, CardState::idle);
            EXPECT_EQ(card.status, CleanupMetricStatus::initial);
            EXPECT_EQ(card.title(), titles[i]);
            EXPECT_EQ(card.subtitle(), invitations[i]);
            EXPECT_EQ(card.subtitleColor(), DSColor::Text::Subheader);
            EXPECT_EQ(card.iconName(), icons[i]);
            EXPECT_EQ(card.valueText(), QStringLiteral("Searching…"));
            EXPECT_FALSE(card.isTappable());
            ++i;
        }
    }
}

// With counts 3, 0 and 0, only junk needs review. It shows a warning icon, its 12.3 GB, is
// tappable and lays out subtitle and value. The two zero-count categories read "Clean" in the
// positive colour, use the healthy icon, show "0 GB" and cannot be tapped.
TEST(CleanupCardModelTest, AfterAScanTheVerdictTheIconAndTheAmountFollowTheCounts)
{
    const auto result = testsupport::completedCleanup(found(3, 0, 0));
    const CleanupCardModel junk(Type::junkFiles, result, CardState::scanCompleted);
    EXPECT_EQ(junk.status, CleanupMetricStatus::needsReview);
    EXPECT_EQ(junk.subtitle(), QStringLiteral("Review Recommended"));
    EXPECT_EQ(junk.subtitleColor(), DSColor::Text::Subheader);
    EXPECT_EQ(junk.iconName(), QStringLiteral("cleanup_junk_warning"));
    EXPECT_EQ(junk.valueText(), QStringLiteral("12.3 GB"));
    EXPECT_TRUE(junk.isTappable());
    EXPECT_EQ(junk.layout(), CleanupCardModel::Layout::subtitleAndValue);

    const CleanupCardModel largeOld(Type::largeAndOldFiles, result, CardState::scanCompleted);
    EXPECT_EQ(largeOld.status, CleanupMetricStatus::clean);
    EXPECT_EQ(largeOld.subtitle(), QStringLiteral("Clean"));
    EXPECT_EQ(largeOld.subtitleColor(), DSColor::Text::Positive);
    EXPECT_EQ(largeOld.iconName(), QStringLiteral("cleanup_largeAndOld_healthy"));
    EXPECT_EQ(largeOld.valueText(), QStringLiteral("0 GB"));
    EXPECT_FALSE(largeOld.isTappable());

    // No duplicate groups but a byte count: clean, and the amount is "0 GB".
    const CleanupCardModel duplicates(Type::duplicateFiles, result, CardState::scanCompleted);
    EXPECT_EQ(duplicates.status, CleanupMetricStatus::clean);
    EXPECT_EQ(duplicates.valueText(), QStringLiteral("0 GB"));
    EXPECT_EQ(duplicates.backgroundImageName(), QStringLiteral("cleanup_card_duplicate_bg"));
    EXPECT_EQ(largeOld.hoverImageName(), QStringLiteral("cleanup_card_largeAndOld_hover"));
    EXPECT_EQ(junk.hoverImageName(), QStringLiteral("cleanup_card_duplicate_hover"));
}

// After a fix, nothing found reads "Clean", except on the junk card, which reads "Cleaned
// Successfully" even for found(0, 0, 0).
TEST(CleanupCardModelTest, AfterACleanTheJunkCardNeverSaysClean)
{
    CleanupScanData data = found(0, 0, 0);
    const auto result = testsupport::completedCleanup(data);
    EXPECT_EQ(CleanupCardModel(Type::junkFiles, result, CardState::fixCompleted).subtitle(),
              QStringLiteral("Cleaned Successfully"));
    EXPECT_EQ(CleanupCardModel(Type::largeAndOldFiles, result, CardState::fixCompleted).subtitle(), QStringLiteral("Clean"));
    EXPECT_EQ(CleanupCardModel(Type::duplicateFiles, result, CardState::fixCompleted).subtitle(), QStringLiteral("Clean"));

    // Found, some cleaned: "Cleaned Successfully"; found, none cleaned: the verdict.
    data = found(3, 2, 2);
    // One cleaned file out of two found is enough for "Cleaned Successfully". Duplicates, with two
    // groups found and none cleaned, keep the scan verdict and stay tappable.
    data.largeAndOldFilesCleaned = 1;
    const auto partly = testsupport::completedCleanup(data);
    EXPECT_EQ(CleanupCardModel(Type::largeAndOldFiles, partly, CardState::fixCompleted).subtitle(),
              QStringLiteral("Cleaned Successfully"));
    EXPECT_EQ(CleanupCardModel(Type::duplicateFiles, partly, CardState::fixCompleted).subtitle(),
              QStringLiteral("Review Recommended"));
    EXPECT_TRUE(CleanupCardModel(Type::duplicateFiles, partly, CardState::fixCompleted).isTappable());
}

// Every category is found (3, 2, 2), so only the card state varies. Idle and scanning put the
// subtitle beside the title. Fix in progress and the two completed states show subtitle and value.
// Failures, cancels, notAvailable and highlighted show the title alone.
TEST(CleanupCardModelTest, TheCardStateDecidesLayoutAndWhetherAClickOpensTheReview)
{
    const auto result = testsupport::completedCleanup(found(3, 2, 2));
    struct Case {
        CardState state;
        CleanupCardModel::Layout layout;
        bool tappable;
    };
    using Layout = CleanupCardModel::Layout;
    const std::vector<Case> cases{
        {CardState::idle, Layout::subtitleBeside, false},
        {CardState::scanInProgress, Layout::subtitleBeside, false},
        {CardState::scanCompleted, Layout::subtitleAndValue, true},
        {CardState::fixInProgress, Layout::subtitleAndValue, false},
        {CardState::fixCompleted, Layout::subtitleAndValue, true},
        {CardState::scanFailed, Layout::titleOnly, false},
        {CardState::scanCanceled, Layout::titleOnly, false},
        {CardState::fixFailed, Layout::titleOnly, false},
        {CardState::fixCanceled, Layout::titleOnly, false},
        {CardState::notAvailable, Layout::titleOnly, false},
        {CardState::highlighted, Layout::titleOnly, false},
    };
    for (const Case& c : cases) {
        // Duplicates are found here, so whether the card is tappable depends on the state alone:
        // only scanCompleted and fixCompleted open a review.
        const CleanupCardModel card(Type::duplicateFiles, result, c.state);
        EXPECT_EQ(card.layout(), c.layout) << int(c.state);
        EXPECT_EQ(card.isTappable(), c.tappable) << int(c.state);
    }
}

// Three setCards calls are made in turn. The first fills the empty list with one insertion of
// three rows. Repeating the same cards emits no dataChanged. A new state then emits one
// dataChanged per card, three in all, with no further insertion and no reset, and the rows still
// answer their roles.
TEST(CleanupCardListModelTest, AChangedCardIsAnnouncedAloneAndRowsAreKept)
{
    CleanupCardListModel list;
    QSignalSpy inserted(&list, &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(&list, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&list, &QAbstractItemModel::modelReset);
    // The cards are built in a fixed order, so row 1 is large-and-old and row 2 is duplicates; the
    // role checks at the end rely on that.
    const auto cards = [](const std::optional<StepResult>& result, CardState state) {
        return std::vector<CleanupCardModel>{{Type::junkFiles, result, state},
                                             {Type::largeAndOldFiles, result, state},
                                             {Type::duplicateFiles, result, state}};
    };
    list.setCards(cards(std::nullopt, CardState::idle));
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(list.rowCount(), 3);

    list.setCards(cards(std::nullopt, CardState::idle));
    EXPECT_EQ(changed.count(), 0) << "the same snapshots change nothing";

    list.setCards(cards(std::nullopt, CardState::scanInProgress));
    EXPECT_EQ(changed.count(), 3);
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(reset.count(), 0);
    // While scanning with no result, the duplicates card keeps its initial icon.
    EXPECT_EQ(list.data(list.index(2), CleanupCardListModel::IconNameRole).toString(),
              QStringLiteral("cleanup_duplicates_initial"));
    EXPECT_EQ(list.data(list.index(1), CleanupCardListModel::TypeRole).toInt(), int(Type::largeAndOldFiles));
}

} // namespace
