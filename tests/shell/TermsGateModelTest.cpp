/*
 * Tests TermsGateModel, the sheet that holds the application until the user agrees to three
 * documents from an AppConfiguration. In Review mode the three boxes must all be checked before
 * Agree works. Agreeing stores a version number in UserDefaults and calls onAccepted. Decline
 * switches to the Declined mode, from which Back returns with the checks kept and Close calls
 * quitApplication. The model also exposes the documents as a list model, decides the two buttons'
 * titles, styles and states for each mode, and hands document addresses to an injectable openUrl.
 * Its failures are reported through linkProblem.
 */
#include "shell/terms/TermsGateModel.h"

#include "support/QtTestLoop.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

namespace {

class TermsGateTest : public testing::Test {
protected:
    testsupport::TemporaryHome home;
    // Each gate copies this configuration when it is built; the address test changes only this
    // fixture's copy.
    AppConfiguration configuration = AppConfiguration::builtIn();
};

TEST_F(TermsGateTest, AgreeNeedsEveryBoxAndStoresTheVersion)
{
    TermsGateModel gate(configuration);
    bool accepted = false;
    gate.onAccepted = [&] { accepted = true; };
    ASSERT_TRUE(gate.isPresented());
    ASSERT_EQ(gate.documents()->rowCount(), 3);

    // Two of the three boxes are checked, which leaves Agree disabled.
    gate.setChecked(0, true);
    gate.setChecked(1, true);
    gate.accept(); // disabled Agree ignores the press
    EXPECT_TRUE(gate.isPresented());
    EXPECT_FALSE(accepted);

    gate.setChecked(2, true);
    gate.accept();
    EXPECT_FALSE(gate.isPresented());
    EXPECT_TRUE(accepted);
    // With the built-in configuration the stored version is 3. A fresh gate reads it back and
    // stays hidden.
    EXPECT_EQ(UserDefaults::standard().value(TermsGateModel::acceptedVersionKey).toInt(), 3);
    EXPECT_FALSE(TermsGateModel(configuration).isPresented()) << "accepted terms are not asked again";
}

TEST_F(TermsGateTest, DeclineBackKeepsTheChecksAndCloseQuitsWithoutStoring)
{
    // A stored version below the current one counts as not accepted, so the gate is presented
    // again.
    UserDefaults::standard().setValue(TermsGateModel::acceptedVersionKey, 2);
    TermsGateModel gate(configuration);
    EXPECT_TRUE(gate.isPresented()) << "an older accepted version asks again";
    bool quit = false;
    gate.quitApplication = [&] { quit = true; };

    // Only box 1 is checked, so the check after Back can show that the boxes survived the Declined
    // page.
    gate.setChecked(1, true);
    gate.decline();
    EXPECT_EQ(gate.mode(), TermsGateModel::Mode::Declined);
    EXPECT_TRUE(gate.explanation().startsWith(QStringLiteral(" Agreeing on terms is required")));
    gate.back();
    EXPECT_EQ(gate.mode(), TermsGateModel::Mode::Review);
    EXPECT_EQ(gate.checks(), (std::vector<bool>{false, true, false}));

    gate.decline();
    gate.closeApplication();
    // quitApplication is awaited through the event loop instead of being checked at once. The test
    // therefore holds whether Close calls it directly or later.
    ASSERT_TRUE(testsupport::waitUntil([&] { return quit; }));
    // Closing stores nothing; the older version 2 is still the stored value.
    EXPECT_EQ(UserDefaults::standard().value(TermsGateModel::acceptedVersionKey).toInt(), 2);
}

// What each page of the sheet shows, and what its two buttons (and Return,
// which presses the right one) do there.
TEST_F(TermsGateTest, EachPageDecidesItsButtons)
{
    struct Case {
        const char* what;
        bool declined;
        bool allChecked;
        const char* left;
        ActionButtonStyle::Value leftStyle;
        const char* right;
        ActionButtonState::Value rightState;
        bool showsDocuments;
    };
    const Case cases[] = {
        {"review, boxes open", false, false, "Decline", ActionButtonStyle::Cta, "Agree", ActionButtonState::Disabled, true},
        {"review, all checked", false, true, "Decline", ActionButtonStyle::Cta, "Agree", ActionButtonState::Normal, true},
        {"declined", true, false, "Close", ActionButtonStyle::Normal, "Back", ActionButtonState::Normal, false},
        {"declined, all checked", true, true, "Close", ActionButtonStyle::Normal, "Back", ActionButtonState::Normal, false},
    };
    // A new gate per row. The boxes are set before decline(), so both Declined rows show the same
    // page whatever the checks are.
    for (const Case& entry : cases) {
        TermsGateModel gate(configuration);
        for (int index = 0; index < 3; ++index)
            gate.setChecked(index, entry.allChecked);
        if (entry.declined)
            gate.decline();
        EXPECT_EQ(gate.leftButtonTitle(), QLatin1String(entry.left)) << entry.what;
        EXPECT_EQ(gate.leftButtonStyle(), entry.leftStyle) << entry.what;
        EXPECT_EQ(gate.rightButtonTitle(), QLatin1String(entry.right)) << entry.what;
        EXPECT_EQ(gate.rightButtonState(), entry.rightState) << entry.what;
        EXPECT_EQ(gate.showsDocuments(), entry.showsDocuments) << entry.what;
    }
}

TEST_F(TermsGateTest, ButtonsActOnThePageOnScreen)
{
    TermsGateModel gate(configuration);
    bool accepted = false;
    bool quit = false;
    gate.onAccepted = [&] { accepted = true; };
    gate.quitApplication = [&] { quit = true; };

    // In Review mode the right button is Agree, and the left one is Decline. In Declined mode the
    // right button becomes Back.
    gate.pressRightButton(); // Agree, disabled: ignored
    EXPECT_TRUE(gate.isPresented());
    gate.pressLeftButton(); // Decline
    EXPECT_EQ(gate.mode(), TermsGateModel::Mode::Declined);
    gate.pressRightButton(); // Back
    EXPECT_EQ(gate.mode(), TermsGateModel::Mode::Review);
    for (int index = 0; index < 3; ++index)
        gate.setChecked(index, true);
    gate.pressRightButton(); // Agree
    EXPECT_TRUE(accepted);
    EXPECT_FALSE(gate.isPresented());
    // Events run briefly, so a deferred quit would have had the chance to fire. Accepting must
    // never quit.
    testsupport::processEventsFor(std::chrono::milliseconds(20));
    EXPECT_FALSE(quit);
}

TEST_F(TermsGateTest, CheckingABoxAnnouncesItsRowOnly)
{
    TermsGateModel gate(configuration);
    QList<int> rows;
    QObject::connect(gate.documents(), &QAbstractItemModel::dataChanged,
                     [&](const QModelIndex& first, const QModelIndex& last) {
                         for (int row = first.row(); row <= last.row(); ++row)
                             rows.append(row);
                     });
    // Setting the same value twice announces only once, and index 7, beyond the three rows,
    // announces nothing.
    gate.setChecked(1, true);
    gate.setChecked(1, true);
    gate.setChecked(7, true);
    EXPECT_EQ(rows, QList<int>{1});
    EXPECT_TRUE(gate.documents()->data(gate.documents()->index(1), TermsDocumentList::CheckedRole).toBool());
    EXPECT_EQ(gate.documents()->data(gate.documents()->index(2), TermsDocumentList::TitleRole).toString(),
              QStringLiteral("License Agreement"));
}

TEST_F(TermsGateTest, DocumentAddressesAreHttpsSettings)
{
    configuration.set(QStringLiteral("TERMSOFUSEURL"), QStringLiteral("https://legal.example.test/terms"));
    configuration.set(QStringLiteral("PRIVACYPOLICYURL"), QStringLiteral("http://legal.example.test/privacy"));
    const auto items = TermsGateModel::makeItems(configuration);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].url, QUrl(QStringLiteral("https://legal.example.test/terms")));
    // The http privacy address set above is not the one offered; only the scheme of what replaces
    // it is checked.
    EXPECT_EQ(items[1].url.scheme(), QStringLiteral("https")) << "a plain http document is not offered";
    EXPECT_EQ(items[2].title, QStringLiteral("License Agreement"));
}

} // namespace

namespace {

TEST_F(TermsGateTest, ADocumentNoBrowserCouldOpenIsSaidUnderTheList)
{
    TermsGateModel gate(configuration);
    std::vector<QUrl> handed;
    bool browserOpens = false;
    std::function<void()> lateVerdict;
    // openUrl returns whether a browser took the address at once. It also gets a callback for a
    // failure found later; only the most recent callback is kept.
    gate.openUrl = [&](const QUrl& url, const std::function<void()>& whenNotOpened) {
        handed.push_back(url);
        lateVerdict = whenNotOpened;
        return browserOpens;
    };
    // The opener returns false, so the problem text is set straight away.
    gate.openDocument(0);
    EXPECT_EQ(gate.linkProblem(), "No web browser could open the page.");
    browserOpens = true;
    // A successful open clears the earlier problem text.
    gate.openDocument(1);
    EXPECT_EQ(gate.linkProblem(), "");
    // The opener took the address, then found no browser for it.
    ASSERT_TRUE(lateVerdict);
    // The late failure callback from the second open sets the problem text again after the
    // success.
    lateVerdict();
    EXPECT_EQ(gate.linkProblem(), "No web browser could open the page.");
    // Index 7 is not a document, so nothing is handed to the opener.
    gate.openDocument(7);
    ASSERT_EQ(handed.size(), 2u);
    EXPECT_EQ(handed[0], TermsGateModel::makeItems(configuration)[0].url);
    EXPECT_EQ(handed[1], TermsGateModel::makeItems(configuration)[1].url);
}

} // namespace
