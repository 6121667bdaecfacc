// The keychain against a real Secret Service: a private session bus with its
// own gnome-keyring, in a fresh home, started and stopped by this test.
#include "platform/libsecret/LibsecretStore.h"
#include "shared/logging/LogCapture.h"
#include "shared/storage/KeychainHelper.h"

#include "PrivateSecretService.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>

namespace {

// One PrivateSecretService is shared by every test of the suite, so secrets saved by one test stay
// in the keyring and in the home for the tests that run after it.
class SecretServiceKeychain : public testing::Test {
protected:
    static void SetUpTestSuite() { service = new PrivateSecretService(PrivateSecretService::Keyring::unlocked); }
    static void TearDownTestSuite()
    {
        delete service;
        service = nullptr;
    }
    void SetUp() override
    {
        // If the bus, the keyring daemon or the service registration failed, each test skips with
        // that reason instead of failing.
        if (!service->skipReason().empty())
            GTEST_SKIP() << service->skipReason();
    }

    static inline PrivateSecretService* service = nullptr;
};

TEST_F(SecretServiceKeychain, SavesReplacesAndLoadsThroughTheSecretService)
{
    LogCapture capture;
    KeychainHelper keychain;
    keychain.save(QStringLiteral("com.vuruvizid.installMarker"), QStringLiteral("first"));
    keychain.save(QStringLiteral("com.vuruvizid.installMarker"), QStringLiteral("second"));
    // The explicit length of 4 is needed because the literal starts with a NUL byte; without it
    // the array would be empty.
    const QByteArray binary("\x00\x01\xfe\xff", 4);
    keychain.save(QStringLiteral("binary"), binary);

    // A fresh helper (and the raw store) read what the service holds.
    EXPECT_EQ(KeychainHelper().load(QStringLiteral("com.vuruvizid.installMarker")), QByteArray("second"));
    EXPECT_EQ(KeychainHelper().load(QStringLiteral("binary")), binary);
    EXPECT_FALSE(KeychainHelper().load(QStringLiteral("never.saved")).has_value());
    QString error;
    // LibsecretStore bypasses KeychainHelper, so this proves the value lives in the Secret Service
    // itself.
    EXPECT_EQ(platform::LibsecretStore().lookup(QStringLiteral("com.vuruvizid.installMarker"), &error),
              QByteArray("second"));
    // The service answered, so nothing went to a fallback.
    EXPECT_FALSE(capture.contains(QStringLiteral("Keychain unavailable")));
}

TEST_F(SecretServiceKeychain, SecretsNeverReachTheDiskInTheClear)
{
    KeychainHelper keychain;
    keychain.save(QStringLiteral("accessToken"), QStringLiteral("plain-text-secret-4711"));
    KeychainHelper::forNonSecrets().save(QStringLiteral("com.vuruvizid.installMarker"), QStringLiteral("marker-4712"));
    // Asserting the round trip first keeps the scan from passing only because nothing was stored.
    ASSERT_EQ(keychain.load(QStringLiteral("accessToken")), QByteArray("plain-text-secret-4711"));

    // Walks every regular and hidden file under the private home, recursively, including the
    // keyring's own files; files that cannot be opened are skipped.
    QDirIterator files(service->home().path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray contents = file.readAll();
        EXPECT_FALSE(contents.contains("plain-text-secret-4711")) << qPrintable(file.fileName());
        EXPECT_FALSE(contents.contains("marker-4712")) << qPrintable(file.fileName());
    }
}

} // namespace
