/*
 * Checks how AppContext turns an AppConfiguration into the application's services. The static
 * validate() throws a StartupConfigurationError that names the offending key. A constructed
 * context exposes the sign-in settings and the scanner and optimising services, and it installs a
 * delegate on the notification centre. The install identifier sent with token requests is made
 * once, kept in user defaults and read back by later contexts in the same home.
 */
#include "shared/logging/LogCapture.h"
#include "shared/storage/UserDefaultsHelper.h"
#include "app/context/AppContext.h"
#include "shared/configuration/StartupConfigurationError.h"

#include "support/fakes/ShellFakes.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

namespace {

// Starts from the compiled-in values, points ACCOUNTSURL at a loopback port and MYACCOUNTURL at an
// HTTPS address, and validation accepts the result.
AppConfiguration testConfiguration()
{
    AppConfiguration configuration = AppConfiguration::builtIn();
    configuration.set(QStringLiteral("ACCOUNTSURL"), QStringLiteral("http://127.0.0.1:9/"));
    configuration.set(QStringLiteral("MYACCOUNTURL"), QStringLiteral("https://my.example.test/account"));
    return configuration;
}

// Returns the key named by the error that validate() throws, or an empty string when validation
// passes. Exceptions of other types are not caught here.
QString refusedKey(const AppConfiguration& configuration)
{
    try {
        AppContext::validate(configuration);
    } catch (const StartupConfigurationError& error) {
        return error.key();
    }
    return {};
}

TEST(AppContextConfiguration, MissingOrRefusedValuesStopStartUpNamingTheKey)
{
    EXPECT_EQ(refusedKey(testConfiguration()), QString());
    EXPECT_EQ(refusedKey(AppConfiguration::builtIn()), QString()) << "the compiled-in values start";

    struct Case {
        const char* key;
        const char* value; // nullptr removes the key
    };
    // Each case breaks one key in a different way: removed, emptied, plain http to a non-loopback
    // host, a non-HTTP scheme, http to a private address, or text that is not a URL. Each must be
    // refused under its own key.
    for (const Case& bad : {Case{"ENVIRONMENT", nullptr}, Case{"ACCOUNTSURL", nullptr}, Case{"MYACCOUNTURL", ""},
                            Case{"ACCOUNTSURL", "http://accounts.example.test"},
                            Case{"MYACCOUNTURL", "ftp://my.example.test"}, Case{"AUTHBASEURL", "http://10.0.0.1/"},
                            Case{"APPEVENTURL", "not an address"}}) {
        SCOPED_TRACE(bad.key);
        AppConfiguration configuration = testConfiguration();
        if (bad.value)
            configuration.set(QString::fromUtf8(bad.key), QString::fromUtf8(bad.value));
        else
            configuration.remove(QString::fromUtf8(bad.key));
        EXPECT_EQ(refusedKey(configuration), QString::fromUtf8(bad.key));
    }
    AppConfiguration loopback6 = testConfiguration();
    loopback6.set(QStringLiteral("AUTHBASEURL"), QStringLiteral("http://[::1]:8080/"));
    EXPECT_EQ(refusedKey(loopback6), QString());
}

class AppContextTest : public testing::Test {
protected:
    testsupport::TemporaryHome home;
    std::shared_ptr<FakeNotificationCenter> center = std::make_shared<FakeNotificationCenter>();
};

TEST_F(AppContextTest, BuildsTheSignInConfigurationAndKeepsTheInstallIdentifier)
{
    LogCapture capture;
    QString firstId;
    {
        // The context is scoped so it is destroyed before the second one is built. The second
        // context therefore has to read the identifier back from user defaults.
        AppContext context(testConfiguration(), center);
        const UserManagerConfiguration& signIn = context.signInConfiguration();
        // Appended as plain text: a base ending in a slash gives a double slash.
        EXPECT_EQ(signIn.authorizationEndpoint, QStringLiteral("http://127.0.0.1:9//connect/authorize"));
        EXPECT_EQ(signIn.tokenEndpoint, QStringLiteral("http://127.0.0.1:9//connect/token"));
        EXPECT_EQ(signIn.myAccountURL, QStringLiteral("https://my.example.test/account"));
        EXPECT_EQ(signIn.redirectURI, QStringLiteral("com.duvivevav.redi-vodivi:/oauth2redirect"));
        ASSERT_TRUE(signIn.tokenAdditionalParameters);
        const auto& parameters = *signIn.tokenAdditionalParameters;
        // Four extra token parameters. The second one carries the identifier under machineKey as
        // an upper-case, 36-character string.
        ASSERT_EQ(parameters.size(), 4);
        EXPECT_EQ(parameters[1].first, QStringLiteral("machineKey"));
        firstId = parameters[1].second;
        EXPECT_EQ(firstId, firstId.toUpper());
        EXPECT_EQ(firstId.size(), 36);
        EXPECT_TRUE(context.malwareScannerService());
        EXPECT_TRUE(context.ramOptimizingService());
        EXPECT_NE(center->delegate, nullptr) << "the notices' manager answers the centre";
        // No identifier or token parameter reaches the log.
        for (const auto& [name, value] : parameters) {
            // Empty values are skipped, since an empty string is contained in any log.
            if (!value.isEmpty())
                EXPECT_FALSE(capture.contains(value)) << qPrintable(name);
        }
    }
    AppContext again(testConfiguration(), center);
    EXPECT_EQ(again.signInConfiguration().tokenAdditionalParameters->at(1).second, firstId);
}

TEST_F(AppContextTest, StoredInstallIdentifierThatIsNoJsonStringIsReplaced)
{
    // The stored value is raw bytes that do not parse as a JSON string. installIdentifier must not
    // return it; it must make a new 36-character value and store that in its place.
    UserDefaults::standard().setValue(QStringLiteral("installId"), QByteArray("not json"));
    UserDefaultsHelper helper;
    const QString fresh = AppContext::installIdentifier(helper);
    EXPECT_EQ(fresh.size(), 36);
    EXPECT_EQ(helper.storedString(UserDefaultsKey::installId), fresh);
}

} // namespace
