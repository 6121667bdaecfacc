// The account page's view model over a real user manager whose accounts
// service is a stand-in: the page state, the debounced busy flag, the page's
// 15-second time-out, the click events, the actions' parameters, and what
// the cards show.
#include "account/AccountsAPIError.h"
#include "account/AccountsAPIServiceProviding.h"
#include "account/PartnerTrackingAPIServiceProviding.h"
#include "account/UserManager.h"
#include "shell/account/AccountViewModel.h"
#include "shared/logging/LogCapture.h"
#include "shared/storage/UserDefaultsHelper.h"
#include "shared/time/ManualTimeProvider.h"

#include "AccountPageFixture.h"
#include "support/QtTestLoop.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QUrlQuery>

namespace {

// Two view models are made in turn. The first, in its own scope, finds nothing stored, so it shows
// the signed-out card with placeholders and fetches nothing. The second finds a stored sign-in and
// profile, so it shows that profile at once and starts one refresh; the refresh's held reply
// replaces the name once it is released.
TEST_F(AccountPage, StartsSignedOutOrSignedInWithTheKeptProfile)
{
    {
        // The inner scope ends the first manager and view model before the stored sign-in is
        // written, so the second pair starts from the stored state alone.
        auto manager = makeManager();
        auto viewModel = makeViewModel(*manager);
        EXPECT_EQ(viewModel->state(), AccountViewModel::State::signedOut);
        EXPECT_EQ(viewModel->name(), "N/A N/A");
        EXPECT_EQ(viewModel->email(), "N/A");
        // With no sign-in there is no token, so the view model must not ask the accounts service
        // for data.
        EXPECT_EQ(api->fetches, 0);
    }
    signedInWithStoredProfile();
    // Holding replies keeps the refresh pending, so the state, name and email checked next come
    // from the kept profile alone.
    api->holdReplies = true;
    auto manager = makeManager();
    auto viewModel = makeViewModel(*manager);
    EXPECT_EQ(viewModel->state(), AccountViewModel::State::signedIn);
    EXPECT_EQ(viewModel->name(), "Kept Profile");
    EXPECT_EQ(viewModel->email(), "k@p.test");
    EXPECT_EQ(api->fetches, 1) << "one refresh starts with the view model";
    emit api->release();
    // waitUntil runs the event loop until the name matches the service's answer, which shows that
    // the released reply overwrote the kept profile.
    ASSERT_TRUE(testsupport::waitUntil([&] { return viewModel->name() == "Ada Lovelace"; }));
    EXPECT_EQ(viewModel->state(), AccountViewModel::State::signedIn);
}

TEST_F(AccountPage, AuthenticatedWithoutProfileStaysLoadingUntilTheReply)
{
    signedInWithStoredProfile();
    // Storing an empty optional removes the kept profile but leaves the sign-in in place, and that
    // is what puts the page in loading rather than signed in.
    userDefaults->store(std::optional<AccountDataResponse>(), UserDefaultsKey::accountData);
    api->holdReplies = true;
    auto manager = makeManager();
    auto viewModel = makeViewModel(*manager);
    // The page is loading, not signed out: the sign-in is there, but nothing can be shown until
    // the held reply arrives.
    EXPECT_EQ(viewModel->state(), AccountViewModel::State::loading);
    emit api->release();
    ASSERT_TRUE(testsupport::waitUntil([&] { return viewModel->state() == AccountViewModel::State::signedIn; }));

    // After a sign-out the old profile stays, while the state says signed out.
    testsupport::runTask(manager->signOut());
    EXPECT_EQ(viewModel->state(), AccountViewModel::State::signedOut);
    EXPECT_EQ(viewModel->name(), "Ada Lovelace");
}

// In these tests fire() runs the timer's action at once, and starts counts how often the timer was
// started, so no real 300 ms have to pass.
TEST_F(AccountPage, BusyFollowsTheFlagsOnlyAfterTheyStoodFor300Milliseconds)
{
    auto manager = makeManager();
    auto viewModel = makeViewModel(*manager);
    // The spy is made before the first fire, so it counts that first debounced assignment too.
    QSignalSpy busyAssignments(viewModel.get(), &AccountViewModel::isBusyChanged);
    // The initial false passes after 300 ms, assigned once although unchanged.
    ASSERT_TRUE(debounce().isActive());
    EXPECT_EQ(debounce().interval, std::chrono::milliseconds(300));
    debounce().fire();
    EXPECT_EQ(busyAssignments.count(), 1);
    EXPECT_FALSE(viewModel->isBusy());

    // Up and down again within 300 ms: the page never sees it.
    manager->authorize();
    manager->cancelAuthorization();
    debounce().fire();
    EXPECT_FALSE(viewModel->isBusy());
    // Up and staying: busy once the debounce passes.
    manager->authorize();
    EXPECT_FALSE(viewModel->isBusy());
    debounce().fire();
    EXPECT_TRUE(viewModel->isBusy());
    // A repeated equal value does not restart the debounce.
    const int starts = debounce().starts;
    emit manager->isPresentingAuthenticationUIChanged();
    emit manager->isFetchingAccountDataChanged();
    EXPECT_EQ(debounce().starts, starts);
}

// The time-out timer runs only while the page is on screen and the debounced busy flag is true;
// firing it plays the part of the 15 seconds passing.
TEST_F(AccountPage, FifteenSecondsOfBusyOnScreenTurnThePageToFailed)
{
    auto manager = makeManager();
    auto viewModel = makeViewModel(*manager);
    // The first fire settles the initial false busy value, so going on screen finds nothing to
    // time.
    debounce().fire();
    viewModel->setPageOnScreen(true);
    EXPECT_FALSE(timeout().isActive());

    manager->authorize();
    debounce().fire();
    ASSERT_TRUE(timeout().isActive());
    EXPECT_EQ(timeout().interval, std::chrono::milliseconds(15'000));
    // Busy ends before the time-out: no failure; busy again: a full new period.
    manager->cancelAuthorization();
    debounce().fire();
    EXPECT_FALSE(timeout().isActive());
    manager->authorize();
    debounce().fire();
    // A count of 2 shows that the second busy period restarted the timer rather than resuming the
    // first.
    EXPECT_EQ(timeout().starts, 2);
    // Off screen and back while busy: it starts from zero again.
    viewModel->setPageOnScreen(false);
    EXPECT_FALSE(timeout().isActive());
    viewModel->setPageOnScreen(true);
    // The count of 3 is one start for each of the two busy periods plus one for coming back on
    // screen.
    EXPECT_EQ(timeout().starts, 3);
    timeout().fire();
    // Only the state turns to failed; the sign-in itself is still waiting, which is why
    // cancelSignIn still has to end it.
    EXPECT_EQ(viewModel->state(), AccountViewModel::State::failed);

    // "Cancel" ends the waiting sign-in, so the overlay goes and the page is signed out.
    viewModel->cancelSignIn();
    EXPECT_FALSE(manager->isPresentingAuthenticationUI());
    debounce().fire();
    EXPECT_FALSE(viewModel->isBusy());
    // The state goes back to signed out asynchronously, so it is waited for rather than checked at
    // once.
    ASSERT_TRUE(testsupport::waitUntil([&] { return viewModel->state() == AccountViewModel::State::signedOut; }));
}

// showsLoadingOverlay depends only on the state and the busy flag. The table shows it true just
// when busy and the state is not failed, so the failure card stays readable while a sign-in still
// waits.
TEST(AccountLoadingOverlay, LiesOverTheCardOnlyWhileWaitingAndNeverOverTheFailureCard)
{
    using State = AccountViewModel::State;
    struct Case {
        State state;
        bool isBusy;
        bool overlay;
    };
    const Case cases[] = {
        {State::loading, false, false},   {State::loading, true, true},   {State::signedOut, false, false},
        {State::signedOut, true, true},   {State::signedIn, false, false}, {State::signedIn, true, true},
        {State::failed, false, false},    {State::failed, true, false},
    };
    // The card name printed with each failure tells which row of the table went wrong.
    for (const Case& c : cases)
        EXPECT_EQ(AccountViewModel::showsLoadingOverlay(c.state, c.isBusy), c.overlay)
            << AccountViewModel::cardName(c.state).toStdString() << " busy " << c.isBusy;
}

TEST_F(AccountPage, TheTimeOutUncoversTheFailureCardAndRetryStartsAFreshSignIn)
{
    auto manager = makeManager();
    auto viewModel = makeViewModel(*manager);
    debounce().fire();
    viewModel->setPageOnScreen(true);
    // opened records each address handed to the fixture's opener, in order, so its size counts the
    // sign-in pages opened so far.
    viewModel->signUp();
    ASSERT_TRUE(testsupport::waitUntil([&] { return opened.size() == 1; }));
    debounce().fire();
    // The overlay must be up before the time-out, so its absence afterwards shows that the failure
    // card is what removed it.
    ASSERT_TRUE(viewModel->showsLoadingOverlay());
    timeout().fire();
    EXPECT_EQ(viewModel->card(), "failed");
    EXPECT_TRUE(viewModel->isBusy()) << "the sign-in page is still open in the browser";
    EXPECT_FALSE(viewModel->showsLoadingOverlay());

    // "Retry": the waiting sign-in ends and a new one, of the same kind, waits.
    const QString oldState = QUrlQuery(opened.back()).queryItemValue("state");
    viewModel->retrySignIn();
    ASSERT_TRUE(testsupport::waitUntil([&] { return opened.size() == 2; }));
    EXPECT_EQ(viewModel->card(), "signedOut");
    EXPECT_TRUE(manager->isPresentingAuthenticationUI());
    const QUrlQuery fresh(opened.back());
    EXPECT_NE(fresh.queryItemValue("state"), oldState);
    EXPECT_EQ(fresh.queryItemValue("action"), "signup");
    // A redirect carrying the abandoned sign-in's state must not complete anything, so
    // handleRedirect returns false for it.
    EXPECT_FALSE(manager->handleRedirect(
        QUrl(QStringLiteral("com.duvivevav.redi-vodivi:/oauth2redirect?code=c&state=") + oldState)))
        << "the abandoned sign-in's redirect is not taken";
    debounce().fire();
    EXPECT_TRUE(viewModel->showsLoadingOverlay());
    EXPECT_TRUE(timeout().isActive()) << "the fresh sign-in has a time-out of its own";
    // The last recorded click event carries the button name SignOut after the retry.
    EXPECT_EQ(pageAnalytics->events.back()["Button"], "SignOut");
}

TEST_F(AccountPage, ASignInThatFailsAtOnceShowsTheFailureCardAtOnce)
{
    // No browser could be opened.
    browserOpens = false;
    auto manager = makeManager();
    auto viewModel = makeViewModel(*manager);
    debounce().fire();
    viewModel->signIn();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !opened.empty(); }));
    // With no browser the sign-in fails before any wait, so the failure card appears without the
    // time-out firing.
    EXPECT_EQ(viewModel->card(), "failed");
    EXPECT_FALSE(viewModel->showsLoadingOverlay());

    // The accounts service refused the sign-in after the browser opened.
    browserOpens = true;
    viewModel->retrySignIn();
    ASSERT_TRUE(testsupport::waitUntil([&] { return opened.size() == 2; }));
    debounce().fire();
    EXPECT_EQ(viewModel->card(), "signedOut");
    // The state from the second address makes the error redirect match the sign-in that is now
    // waiting; a redirect with any other state would be refused.
    const QString state = QUrlQuery(opened.back()).queryItemValue("state");
    EXPECT_TRUE(manager->handleRedirect(
        QUrl(QStringLiteral("com.duvivevav.redi-vodivi:/oauth2redirect?error=server_error&state=") + state)));
    EXPECT_EQ(viewModel->card(), "failed");
    EXPECT_FALSE(viewModel->showsLoadingOverlay());

    // Cancelled by the user: back to the signed-out card, no failure.
    viewModel->signIn();
    ASSERT_TRUE(testsupport::waitUntil([&] { return opened.size() == 3; }));
    // Cancelling is told apart from failing: the card goes back to signed out rather than to
    // failed.
    manager->cancelAuthorization();
    EXPECT_EQ(viewModel->card(), "signedOut");
}

// The desktop's opener took the address, then found no browser for it: the
// sign-in ends at once and the failure card says why; a late verdict on a
// sign-in that a newer one superseded changes nothing.
TEST_F(AccountPage, AnOpenerThatFindsNoBrowserFailsTheSignInAtOnceAndSaysWhy)
{
    auto manager = makeManager();
    auto viewModel = makeViewModel(*manager);
    debounce().fire();
    // The spy counts signInFailed emissions; only a verdict on the newest sign-in may cause one.
    QSignalSpy failures(manager.get(), &UserManager::signInFailed);

    viewModel->signIn();
    ASSERT_TRUE(testsupport::waitUntil([&] { return opened.size() == 1; }));
    // lastWhenNotOpened is the callback the fixture kept for its latest opened address. Copying it
    // here keeps the first sign-in's callback after the retry replaces it.
    const std::function<void()> firstVerdict = lastWhenNotOpened;
    viewModel->retrySignIn();
    ASSERT_TRUE(testsupport::waitUntil([&] { return opened.size() == 2; }));
    ASSERT_TRUE(firstVerdict);
    // The first sign-in's verdict arrives after the retry has superseded it, so the new sign-in
    // keeps waiting and no failure is signalled.
    firstVerdict();
    EXPECT_TRUE(manager->isPresentingAuthenticationUI());
    EXPECT_EQ(failures.count(), 0);

    ASSERT_TRUE(lastWhenNotOpened);
    // This is the newest sign-in's own verdict: it ends the wait, emits signInFailed once and sets
    // the link problem text.
    lastWhenNotOpened();
    EXPECT_FALSE(manager->isPresentingAuthenticationUI());
    EXPECT_EQ(failures.count(), 1);
    EXPECT_EQ(viewModel->card(), "failed");
    EXPECT_EQ(viewModel->linkProblem(), "No web browser could open the page.");

    // The next sign-in starts without the old problem.
    viewModel->retrySignIn();
    ASSERT_TRUE(testsupport::waitUntil([&] { return opened.size() == 3; }));
    // Starting a sign-in clears the previous link problem.
    EXPECT_EQ(viewModel->linkProblem(), "");
}

TEST_F(AccountPage, ALinkNoBrowserCouldOpenSaysSo)
{
    signedInWithStoredProfile();
    // Held replies keep the profile refresh from changing anything while the link is tested.
    api->holdReplies = true;
    auto manager = makeManager();
    auto viewModel = makeViewModel(*manager);
    browserOpens = false;
    // LogCapture collects the log records made while it lives, so the checks below see
    // openMyAccount's logging.
    LogCapture capture;
    viewModel->openMyAccount();
    ASSERT_EQ(portalOpened.size(), 1u);
    EXPECT_EQ(viewModel->linkProblem(), "No web browser could open the page.");
    EXPECT_TRUE(capture.contains(QStringLiteral("could not be opened")));
    // The portal address itself must not reach the log; only the fact that it could not be opened
    // does.
    for (const LogRecord& record : capture.records())
        EXPECT_FALSE(record.message.contains(QStringLiteral("my.example.test"))) << qPrintable(record.message);
    browserOpens = true;
    viewModel->openMyAccount();
    // A hand-off the opener accepts clears the earlier problem.
    EXPECT_EQ(viewModel->linkProblem(), "");
    // The opener took it, then found no browser.
    ASSERT_TRUE(lastWhenNotOpened);
    // The portal link gets the same late "no browser" verdict as sign-in, and it sets the problem
    // again.
    lastWhenNotOpened();
    EXPECT_EQ(viewModel->linkProblem(), "No web browser could open the page.");
}

TEST_F(AccountPage, EachActionSendsOneClickEventAndTheRightParameters)
{
    auto manager = makeManager();
    auto viewModel = makeViewModel(*manager);
    viewModel->signUp();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !opened.empty(); }));
    const QUrlQuery signUp(opened.back());
    EXPECT_EQ(signUp.queryItemValue("action"), "signup");
    EXPECT_EQ(signUp.queryItemValue("show_sessions"), "true");

    viewModel->signIn();
    ASSERT_TRUE(testsupport::waitUntil([&] { return opened.size() == 2; }));
    EXPECT_FALSE(QUrlQuery(opened.back()).hasQueryItem("action"));

    // Sign-out and My Account each record a click like the two sign-in actions do, giving four
    // events in the order of the calls.
    viewModel->signOut();
    viewModel->openMyAccount();
    ASSERT_EQ(portalOpened.size(), 1u);
    EXPECT_EQ(portalOpened[0], QUrl("https://my.example.test/account"));

    const char* buttons[] = {"SignUp", "SignIn", "SignOut", "MyAccount"};
    ASSERT_EQ(pageAnalytics->events.size(), 4u);
    // Every event has the same fixed fields and differs only in Button, which is matched by index
    // to the order of the calls above.
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(pageAnalytics->events[i],
                  nlohmann::json({{"Type", "ClickButton"}, {"EventVersion", 1}, {"ProductId", "redivodivi"},
                                  {"Launch", "Launch"}, {"Status", "Success"}, {"Page", "AccountPage"},
                                  {"Button", buttons[i]}}));
}

TEST_F(AccountPage, TheAccountPortalOpensOnlyAnHttpsAddress)
{
    // Each address breaks the https-only rule in its own way: plain http, a script scheme, a local
    // file, nothing at all, and an https scheme with no host.
    for (const char* address : {"http://my.example.test/account", "javascript:alert(1)", "file:///etc/passwd", "", "https://"}) {
        myAccountURL = QString::fromLatin1(address);
        auto manager = makeManager();
        auto viewModel = makeViewModel(*manager);
        LogCapture capture;
        viewModel->openMyAccount();
        // A refused address never reaches the opener, and each refusal is logged with the same
        // reason.
        EXPECT_TRUE(portalOpened.empty()) << address;
        EXPECT_TRUE(capture.contains(QStringLiteral("not an https address"))) << address;
    }
}

// Only signedIn has its own avatar; the other three states share the not-signed-in picture, while
// each state still has its own card name.
TEST(AccountAvatar, EachStateHasItsCardAndOnlySignedInItsPicture)
{
    using State = AccountViewModel::State;
    struct Case {
        State state;
        const char* card;
        const char* avatar;
    };
    const Case cases[] = {
        {State::signedIn, "signedIn", "Small Avatar Signed In"},
        {State::signedOut, "signedOut", "Small Avatar Not Logged Hover"},
        {State::loading, "loading", "Small Avatar Not Logged Hover"},
        {State::failed, "failed", "Small Avatar Not Logged Hover"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AccountViewModel::cardName(c.state), QString::fromLatin1(c.card));
        EXPECT_EQ(AccountViewModel::avatarImageName(c.state), QString::fromLatin1(c.avatar));
    }
}

} // namespace

