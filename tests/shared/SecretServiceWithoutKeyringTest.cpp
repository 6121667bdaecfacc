// The keychain against a Secret Service that has no keyring yet, as on a
// headless machine whose bus starts a keyring daemon on demand. Storing would
// make the daemon wait for a person to create a keyring: nothing may hang, and
// a secret stays out of the disk.
#include "platform/libsecret/LibsecretStore.h"
#include "shared/logging/LogCapture.h"
#include "shared/storage/KeychainHelper.h"

#include "PrivateSecretService.h"
#include "support/LoadAdjustedStopwatch.h"

#include <gtest/gtest.h>


TEST(SecretServiceWithoutKeyring, RefusesAtOnceInsteadOfWaitingForAPrompt)
{
    PrivateSecretService service(PrivateSecretService::Keyring::none);
    if (!service.skipReason().empty())
        GTEST_SKIP() << service.skipReason();

    const testsupport::LoadAdjustedStopwatch stopwatch;
    QString error;
    EXPECT_FALSE(platform::LibsecretStore().store(QStringLiteral("accessToken"), "secret", &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(platform::LibsecretStore().lookup(QStringLiteral("accessToken"), &error).has_value());
    EXPECT_LT(stopwatch.elapsed(), std::chrono::seconds(9)) << "no call waited for the time limit";

    // The helper keeps the secret for this session only.
    LogCapture capture;
    KeychainHelper keychain;
    keychain.save(QStringLiteral("accessToken"), QStringLiteral("in-memory-only"));
    EXPECT_EQ(keychain.load(QStringLiteral("accessToken")), QByteArray("in-memory-only"));
}
