#include "shell/terms/TermsGateModel.h"

#include "support/QtTestLoop.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

namespace {

class TermsGateTest : public testing::Test {
protected:
    testsupport::TemporaryHome home;
    AppConfiguration configuration = AppConfiguration::builtIn();
};

TEST_F(TermsGateTest, AgreeNeedsEveryBoxAndStoresTheVersion)
{
    TermsGateModel gate(configuration);
    bool accepted = false;
    gate.onAccepted = [&] { accepted = true; };
    ASSERT_TRUE(gate.isPresented());
    ASSERT_EQ(gate.itemsForView().size(), 3);

    gate.setChecked(0, true);
    gate.setChecked(1, true);
    gate.accept(); // disabled Agree ignores the press
    EXPECT_TRUE(gate.isPresented());
    EXPECT_FALSE(accepted);

    gate.setChecked(2, true);
    gate.accept();
    EXPECT_FALSE(gate.isPresented());
    EXPECT_TRUE(accepted);
    EXPECT_EQ(UserDefaults::standard().value(TermsGateModel::acceptedVersionKey).toInt(), 3);
    EXPECT_FALSE(TermsGateModel(configuration).isPresented()) << "accepted terms are not asked again";
}

TEST_F(TermsGateTest, DeclineBackKeepsTheChecksAndCloseQuitsWithoutStoring)
{
    UserDefaults::standard().setValue(TermsGateModel::acceptedVersionKey, 2);
    TermsGateModel gate(configuration);
    EXPECT_TRUE(gate.isPresented()) << "an older accepted version asks again";
    bool quit = false;
    gate.quitApplication = [&] { quit = true; };

    gate.setChecked(1, true);
    gate.decline();
    EXPECT_EQ(gate.mode(), QStringLiteral("declined"));
    EXPECT_TRUE(gate.explanation().startsWith(QStringLiteral(" Agreeing on terms is required")));
    gate.back();
    EXPECT_EQ(gate.mode(), QStringLiteral("review"));
    EXPECT_EQ(gate.checks(), (std::vector<bool>{false, true, false}));

    gate.decline();
    gate.closeApplication();
    ASSERT_TRUE(testsupport::waitUntil([&] { return quit; }));
    EXPECT_EQ(UserDefaults::standard().value(TermsGateModel::acceptedVersionKey).toInt(), 2);
}

TEST_F(TermsGateTest, DocumentAddressesAreHttpsSettings)
{
    configuration.set(QStringLiteral("TERMSOFUSEURL"), QStringLiteral("https://legal.example.test/terms"));
    configuration.set(QStringLiteral("PRIVACYPOLICYURL"), QStringLiteral("http://legal.example.test/privacy"));
    const auto items = TermsGateModel::makeItems(configuration);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].url, QUrl(QStringLiteral("https://legal.example.test/terms")));
    EXPECT_EQ(items[1].url.scheme(), QStringLiteral("https")) << "a plain http document is not offered";
    EXPECT_EQ(items[2].title, QStringLiteral("License Agreement"));
}

} // namespace
