// The flip card's and the sub-step rows' state machines, and the row list's
// updates in place.
#include "screens/dashboard/cards/FlipCardState.h"
#include "screens/dashboard/cards/SubstepRowListModel.h"
#include "screens/dashboard/cards/SubstepRowState.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace dashboardcards;
using Status = DashboardComponentStatus;

namespace {

// Flippable pairs a FlipCardState with a spy on its flip signal. The spy is declared after the
// card, so it exists before the constructor's setters or any click can emit.
struct Flippable {
    FlipCardState card;
    QSignalSpy flips{&card, &FlipCardState::flip};

    // The setters run in the order back, button-hiding, interactivity. Interactivity defaults to
    // false, so in most tests only the action button lets the card take the pointer.
    Flippable(bool hasBack, bool hideActionButton, bool interactive = false)
    {
        card.setHasBack(hasBack);
        card.setHideActionButton(hideActionButton);
        card.setIsInteractive(interactive);
    }
};

} // namespace

TEST(FlipCardState, ClicksAndTheButtonTurnAFlippableCard)
{
    // With a back and a visible button the card is flippable. It starts on its front, with the
    // front fully opaque and the back rotated to -180.
    Flippable f(true, false);
    EXPECT_TRUE(f.card.isFlippable());
    EXPECT_EQ(f.card.frontOpacity(), 1);
    EXPECT_EQ(f.card.backAngle(), -180);

    // The first click turns the card to its back and emits flip once. The angles and opacities
    // swap: the front goes to 180 and the back becomes fully opaque.
    f.card.click();
    EXPECT_TRUE(f.card.isTurned());
    EXPECT_EQ(f.flips.count(), 1) << "turning to the back flips";
    EXPECT_EQ(f.card.frontAngle(), 180);
    EXPECT_EQ(f.card.backOpacity(), 1);

    // A click on a turned card returns it to the front without emitting, so flips counts only
    // turns toward the back.
    f.card.click();
    EXPECT_FALSE(f.card.isTurned());
    EXPECT_EQ(f.flips.count(), 1) << "turning back to the front calls nothing";

    // The button emits flip on every press. It turns the card but never turns it back, so the
    // second press emits a third flip while the card stays turned.
    f.card.pressButton();
    EXPECT_TRUE(f.card.isTurned());
    EXPECT_EQ(f.flips.count(), 2);
    f.card.pressButton();
    EXPECT_TRUE(f.card.isTurned()) << "the button only turns to the back";
    EXPECT_EQ(f.flips.count(), 3);
}

TEST(FlipCardState, ACardWithoutABackFlipsWithoutTurning)
{
    // Without a back, clicks are ignored entirely. The button still emits flip, so flip also
    // serves as the action signal for cards that cannot turn.
    Flippable f(false, false);
    f.card.click();
    EXPECT_FALSE(f.card.isTurned());
    EXPECT_EQ(f.flips.count(), 0) << "clicks do nothing";
    f.card.pressButton();
    EXPECT_FALSE(f.card.isTurned());
    EXPECT_EQ(f.flips.count(), 1) << "the button still flips";
}

TEST(FlipCardState, HidingTheButtonOrLosingTheBackShowsTheFront)
{
    Flippable f(true, false);
    f.card.click();
    ASSERT_TRUE(f.card.isFlipped());
    // Hiding the button on a turned card clears isFlipped at once. takesPointer then needs
    // interactivity, because the button is gone.
    f.card.setHideActionButton(true);
    EXPECT_FALSE(f.card.isFlipped()) << "a turned card returns to its front at once";
    EXPECT_FALSE(f.card.takesPointer()) << "no button, not interactive: inert";
    // With the button hidden, neither a click nor a press emits, so the count stays at the 1 from
    // the first click.
    f.card.click();
    f.card.pressButton();
    EXPECT_EQ(f.flips.count(), 1);
    // Interactivity alone makes the card take the pointer, but a click still cannot turn it
    // without a button.
    f.card.setIsInteractive(true);
    EXPECT_TRUE(f.card.takesPointer());
    f.card.click();
    EXPECT_FALSE(f.card.isTurned()) << "interactive, but without a button the card cannot turn";

    Flippable g(true, false);
    g.card.pressButton();
    ASSERT_TRUE(g.card.isFlipped());
    // Losing the back un-flips the card. Restoring the back does not restore the turn.
    g.card.setHasBack(false);
    EXPECT_FALSE(g.card.isFlipped());
    g.card.setHasBack(true);
    EXPECT_FALSE(g.card.isTurned()) << "a back that returns shows the front first";
}

TEST(SubstepRowState, RowAndLinkClicks)
{
    // Each case sets four inputs on a fresh row, then checks the counts after one row click and
    // after one link click.
    struct Case {
        const char* what;
        int status;
        bool hasAction;
        bool hasDetails;
        bool handlesDetails;
        int rowTaps;       // after one click on the row
        int linkTaps;      // after one click on the link
        int detailsAsked;  // after one click on the link
        bool popoverOpen;  // after one click on the link
    } cases[] = {
        {"good row ignores its clicks", Status::Good, false, false, false, 0, 0, 0, false},
        {"warning row taps", Status::Warning, false, false, false, 1, 0, 0, false},
        {"good row with a link reacts to the link", Status::Good, true, false, false, 0, 1, 0, false},
        {"link without details taps", Status::Warning, true, false, false, 1, 1, 0, false},
        {"link with details opens the popover", Status::Warning, true, true, false, 1, 0, 0, true},
        {"row with a back asks for details", Status::Critical, true, true, true, 1, 0, 1, false},
    };
    // A new row and new spies are made per case, so every count starts at zero.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SubstepRowState row;
        row.setStatus(c.status);
        row.setHasAction(c.hasAction);
        row.setHasDetails(c.hasDetails);
        row.setHandlesDetailsRequest(c.handlesDetails);
        QSignalSpy taps(&row, &SubstepRowState::tapped);
        QSignalSpy details(&row, &SubstepRowState::detailsRequested);
        row.clickRow();
        EXPECT_EQ(taps.count(), c.rowTaps);
        row.clickLink();
        // The taps spy accumulates over both clicks, so the link's share is the total minus
        // rowTaps. For example, "link without details taps" ends with 2 taps, and 2 - 1 = 1.
        EXPECT_EQ(taps.count() - c.rowTaps, c.linkTaps);
        EXPECT_EQ(details.count(), c.detailsAsked);
        EXPECT_EQ(row.isPopoverOpen(), c.popoverOpen);
    }

    SubstepRowState withDetails;
    withDetails.setStatus(Status::Warning);
    withDetails.setHasAction(true);
    withDetails.setHasDetails(true);
    // Two link clicks open and then close the popover. A third click reopens it, and popoverClosed
    // closes it from outside.
    withDetails.clickLink();
    withDetails.clickLink();
    EXPECT_FALSE(withDetails.isPopoverOpen()) << "the link toggles the popover";
    withDetails.clickLink();
    withDetails.popoverClosed();
    EXPECT_FALSE(withDetails.isPopoverOpen());

    SubstepRowState plain;
    // A row without an action ignores setHovered(true).
    plain.setHovered(true);
    EXPECT_FALSE(plain.isHovered()) << "only a row with a link follows the pointer";
}

TEST(SubstepFlipRowState, Transitions)
{
    using Step = void (SubstepFlipRowState::*)();
    // Steps are member-function pointers applied in order to a fresh SubstepFlipRowState. Only the
    // final showingBack and popover state are checked.
    struct Case {
        const char* what;
        std::vector<Step> steps;
        bool showingBack;
        bool popover;
    } cases[] = {
        {"row click turns it over", {&SubstepFlipRowState::frontTapped}, true, false},
        {"link turns it over with the popover", {&SubstepFlipRowState::frontRequestedDetails}, true, true},
        {"details toggles the popover", {&SubstepFlipRowState::frontTapped, &SubstepFlipRowState::detailsClicked}, true,
         true},
        {"details twice", {&SubstepFlipRowState::frontTapped, &SubstepFlipRowState::detailsClicked,
                           &SubstepFlipRowState::detailsClicked}, true, false},
        {"a click on the back turns it back and closes the popover",
         {&SubstepFlipRowState::frontRequestedDetails, &SubstepFlipRowState::rowClicked}, false, false},
        {"the close button closes and turns back",
         {&SubstepFlipRowState::frontRequestedDetails, &SubstepFlipRowState::popoverCloseButton}, false, false},
        {"a dismissal only closes",
         {&SubstepFlipRowState::frontRequestedDetails, &SubstepFlipRowState::popoverDismissed}, true, false},
        {"turned back and over again: popover closed",
         {&SubstepFlipRowState::frontRequestedDetails, &SubstepFlipRowState::rowClicked,
          &SubstepFlipRowState::frontTapped}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SubstepFlipRowState row;
        for (Step step : c.steps)
            (row.*step)();
        EXPECT_EQ(row.showingBack(), c.showingBack);
        EXPECT_EQ(row.showDetailsPopover(), c.popover);
    }
}

TEST(SubstepRowListModel, RefreshesRowByRow)
{
    SubstepRowListModel model;
    // The helper builds a view with an id, a status and a Text80 subtitle. Ids a, b and c stay the
    // same across calls, so successive setRows calls are compared row by row.
    const auto row = [](QString id, Status::Value status, QString text) {
        SubstepRowView view;
        view.id = id;
        view.status = status;
        view.subtitle = {text, DSColor::Text::Text80};
        return view;
    };
    // Spying on all four signals tells in-place insertions, removals and changes apart from a full
    // reset.
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

    // Filling an empty model with three rows gives one rowsInserted batch.
    model.setRows({row("a", Status::Good, "1"), row("b", Status::Good, "2"), row("c", Status::Good, "3")});
    EXPECT_EQ(inserted.count(), 1);
    // Only b's status changed, so there is one dataChanged whose first index is row 1, and the
    // model now reports Warning there.
    model.setRows({row("a", Status::Good, "1"), row("b", Status::Warning, "2"), row("c", Status::Good, "3")});
    ASSERT_EQ(changed.count(), 1) << "only the row whose content changed";
    EXPECT_EQ(changed.at(0).at(0).toModelIndex().row(), 1);
    EXPECT_EQ(model.data(model.index(1), SubstepRowListModel::StatusRole).toInt(), Status::Warning);
    // Clearing the model removes all rows in one batch and never resets it.
    model.setRows({});
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(reset.count(), 0);

    int taps = 0;
    SubstepRowView tappable = row("x", Status::Warning, "");
    // The tap handler captures taps by reference, so calls through the model are counted here.
    tappable.onTap = [&] { ++taps; };
    model.setRows({tappable});
    model.tap(0);
    // tap(5) is past the single row and changes nothing, leaving taps at 1.
    model.tap(5);
    EXPECT_EQ(taps, 1);
    // A row with an empty subtitle still reports a minimum height of 49.
    EXPECT_EQ(model.data(model.index(0), SubstepRowListModel::MinHeightRole).toDouble(), 49);
}
