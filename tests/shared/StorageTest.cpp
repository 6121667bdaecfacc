#include "platform/MemorySecretStore.h"
#include "platform/PrivateFileStore.h"
#include "shared/logging/LogCapture.h"
#include "shared/model/Date.h"
#include "shared/storage/KeychainHelper.h"
#include "shared/storage/UserDefaultsHelper.h"

#include "support/HangGuard.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include <cmath>

namespace {

// A Secret Service that is not there: every call fails.
class UnreachableStore final : public platform::SecretStore {
public:
    bool store(const QString&, const QByteArray&, QString* error) override
    {
        *error = QStringLiteral("no Secret Service");
        return false;
    }
    std::optional<QByteArray> lookup(const QString&, QString* error) override
    {
        *error = QStringLiteral("no Secret Service");
        return std::nullopt;
    }
    bool remove(const QString&, QString*) override { return false; }
};

TEST(UserDefaultsHelper, StoresJsonAndReadsStringsBack)
{
    testsupport::TemporaryHome home;
    UserDefaultsHelper helper;
    EXPECT_TRUE(helper.userDefaults().filePath().startsWith(home.path() + QStringLiteral("/.config/Vuruvizid/")));

    helper.store(std::optional<std::string>("5B0C6D2E-0000-4000-8000-000000000001"), UserDefaultsKey::installId);
    EXPECT_EQ(helper.storedData(UserDefaultsKey::installId), QByteArray("\"5B0C6D2E-0000-4000-8000-000000000001\""));
    EXPECT_EQ(helper.storedString(UserDefaultsKey::installId),
              QStringLiteral("5B0C6D2E-0000-4000-8000-000000000001"));
    // Another helper over the same file sees it at once.
    EXPECT_TRUE(UserDefaultsHelper().storedString(UserDefaultsKey::installId).has_value());

    helper.store(std::optional<std::string>(), UserDefaultsKey::installId);
    EXPECT_FALSE(helper.storedData(UserDefaultsKey::installId).has_value());
    EXPECT_FALSE(helper.storedString(UserDefaultsKey::installId).has_value());
}

TEST(UserDefaultsHelper, ValuesThatAreNotJsonStringsReadAsNothing)
{
    testsupport::TemporaryHome home;
    UserDefaultsHelper helper;
    for (const QByteArray& stored : {QByteArray("42"), QByteArray("{\"a\":1}"), QByteArray("not json")}) {
        helper.storeEncoded(stored, UserDefaultsKey::installId);
        EXPECT_FALSE(helper.storedString(UserDefaultsKey::installId).has_value()) << stored.constData();
    }
    // A plain text value (not bytes) under the key is not JSON data either.
    helper.userDefaults();
    UserDefaults defaults = UserDefaults::standard();
    defaults.setValue(QStringLiteral("installId"), QStringLiteral("plain"));
    EXPECT_FALSE(helper.storedString(UserDefaultsKey::installId).has_value());
}

TEST(UserDefaultsHelper, DatesRoundTripAndUnencodableValuesKeepTheOld)
{
    testsupport::TemporaryHome home;
    UserDefaultsHelper helper;
    helper.store(std::optional<Date>(Date(7.25)), UserDefaultsKey::firstLaunchDate);
    EXPECT_EQ(helper.storedData(UserDefaultsKey::firstLaunchDate), QByteArray("7.25"));

    helper.store(std::optional<std::string>("ok"), UserDefaultsKey::accountData);
    helper.store(std::optional<std::string>("\xff\xfe"), UserDefaultsKey::accountData); // not UTF-8
    EXPECT_EQ(helper.storedString(UserDefaultsKey::accountData), QStringLiteral("ok"));
}

TEST(UserDefaults, TypedReadsAndDatesSurviveTheFile)
{
    testsupport::TemporaryHome home;
    UserDefaults defaults = UserDefaults::standard();
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(1'700'000'000'123, Qt::UTC);
    defaults.setValue(QStringLiteral("didCompleteFirstRun"), true);
    defaults.setValue(QStringLiteral("lastDailyActivityTrackDate"), when);
    defaults.setValue(QStringLiteral("lastKnownAppVersion"), QStringLiteral("1.2.3"));

    const UserDefaults reopened(defaults.filePath());
    EXPECT_TRUE(reopened.boolean(QStringLiteral("didCompleteFirstRun")));
    EXPECT_EQ(reopened.date(QStringLiteral("lastDailyActivityTrackDate")), when);
    EXPECT_FALSE(reopened.date(QStringLiteral("lastKnownAppVersion")).has_value());
    EXPECT_EQ(reopened.string(QStringLiteral("lastKnownAppVersion")), QStringLiteral("1.2.3"));
    EXPECT_FALSE(reopened.boolean(QStringLiteral("missing")));
}

TEST(KeychainHelper, SavingTwiceKeepsTheSecondAndUnknownKeysReadAsNothing)
{
    KeychainHelper keychain(std::make_shared<platform::MemorySecretStore>(), nullptr);
    keychain.save(QStringLiteral("com.vuruvizid.installMarker"), QStringLiteral("first"));
    keychain.save(QStringLiteral("com.vuruvizid.installMarker"), QStringLiteral("second"));
    EXPECT_EQ(keychain.load(QStringLiteral("com.vuruvizid.installMarker")), QByteArray("second"));
    EXPECT_FALSE(keychain.load(QStringLiteral("never.saved")).has_value());
}

TEST(KeychainHelper, WithoutSecretServiceKeepsTheValueInTheFallbackAndNeverLogsIt)
{
    LogCapture capture;
    auto fallback = std::make_shared<platform::MemorySecretStore>();
    KeychainHelper keychain(std::make_shared<UnreachableStore>(), fallback);
    keychain.save(QStringLiteral("token"), QStringLiteral("s3cr3t-value"));

    EXPECT_EQ(keychain.load(QStringLiteral("token")), QByteArray("s3cr3t-value"));
    EXPECT_TRUE(capture.contains(QStringLiteral("no Secret Service")));
    EXPECT_FALSE(capture.contains(QStringLiteral("s3cr3t-value")));
}

TEST(PrivateFileStore, WritesUserOnlyFilesAndRefusesNamesThatLeaveTheFolder)
{
    testsupport::TemporaryHome home;
    platform::PrivateFileStore store(platform::PrivateFileStore::defaultFolder());
    QString error;
    ASSERT_TRUE(store.store(QStringLiteral("com.vuruvizid.installMarker"), "ABC", &error)) << qPrintable(error);
    const QByteArray path =
        QFile::encodeName(platform::PrivateFileStore::defaultFolder() + QStringLiteral("/com.vuruvizid.installMarker"));
    struct stat status {};
    ASSERT_EQ(::stat(path.constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    EXPECT_EQ(store.lookup(QStringLiteral("com.vuruvizid.installMarker"), &error), QByteArray("ABC"));

    for (const QString& bad : {QStringLiteral("../escape"), QStringLiteral(""), QStringLiteral(".hidden")})
        EXPECT_FALSE(store.store(bad, "x", &error)) << qPrintable(bad);
}

QByteArray contentsOf(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

// A FIFO (or a link to one) where the settings file belongs must not hold the
// application up: every setting reads as its default, with one clear line,
// and the next write puts a real settings file in its place.
TEST(UserDefaults, ASettingsFileThatIsNoRegularFileReadsAsDefaultsWithoutWaiting)
{
    testsupport::TemporaryHome home;
    UserDefaults defaults = UserDefaults::standard();
    QDir().mkpath(QFileInfo(defaults.filePath()).path());
    testsupport::makeFifo(home.filePath(QStringLiteral("pipe")));
    for (const QString& planted : {QStringLiteral("fifo"), QStringLiteral("link to a FIFO")}) {
        SCOPED_TRACE(planted.toStdString());
        LogCapture capture;
        if (planted == QStringLiteral("fifo"))
            testsupport::makeFifo(defaults.filePath());
        else
            ASSERT_TRUE(QFile::link(home.filePath(QStringLiteral("pipe")), defaults.filePath()));
        {
            const testsupport::FifoHangGuard guard(defaults.filePath());
            EXPECT_FALSE(defaults.contains(QStringLiteral("didCompleteFirstRun")));
            EXPECT_FALSE(defaults.boolean(QStringLiteral("didCompleteFirstRun")));
            defaults.setValue(QStringLiteral("didCompleteFirstRun"), true);
        }
        EXPECT_TRUE(capture.contains(QStringLiteral("The settings file cannot be used, so every setting has its default: ")
                                     + defaults.filePath()));
        EXPECT_FALSE(QFileInfo(defaults.filePath()).isSymLink());
        EXPECT_TRUE(QFileInfo(defaults.filePath()).isFile());
        EXPECT_TRUE(defaults.boolean(QStringLiteral("didCompleteFirstRun")));
        ASSERT_TRUE(QFile::remove(defaults.filePath()));
    }
}

// A link at the settings file's name is never read or written through: the
// link's target keeps its contents, and a real settings file replaces the link.
TEST(UserDefaults, ALinkAtTheSettingsFileIsReplacedAndItsTargetLeftAlone)
{
    testsupport::TemporaryHome home;
    UserDefaults defaults = UserDefaults::standard();
    const QString target = home.writeFile(QStringLiteral("Documents/precious.ini"), "[General]\nuserTheme=light\n");
    QDir().mkpath(QFileInfo(defaults.filePath()).path());
    ASSERT_TRUE(QFile::link(target, defaults.filePath()));

    EXPECT_FALSE(defaults.string(QStringLiteral("userTheme"))) << "the link is not read through";
    defaults.setValue(QStringLiteral("userTheme"), QStringLiteral("dark"));

    EXPECT_EQ(contentsOf(target), QByteArray("[General]\nuserTheme=light\n"));
    EXPECT_FALSE(QFileInfo(defaults.filePath()).isSymLink());
    EXPECT_EQ(defaults.string(QStringLiteral("userTheme")), QStringLiteral("dark"));
}

// A settings file that exists but cannot be read whole is kept, not
// overwritten by a write that would lose its other settings.
TEST(UserDefaults, ASettingsFileBeyondTheLimitIsNeitherReadNorReplaced)
{
    testsupport::TemporaryHome home;
    UserDefaults defaults = UserDefaults::standard();
    QByteArray huge = "[General]\nuserTheme=light\n";
    huge += QByteArray(UserDefaults::maximumFileBytes, '#');
    home.writeFile(QStringLiteral(".config/Vuruvizid/Vuruvizid.conf"), huge);
    LogCapture capture;

    EXPECT_FALSE(defaults.string(QStringLiteral("userTheme")));
    defaults.setValue(QStringLiteral("userTheme"), QStringLiteral("dark"));

    EXPECT_EQ(contentsOf(defaults.filePath()), huge);
    EXPECT_TRUE(capture.contains(QStringLiteral("A setting was not saved: ") + defaults.filePath()
                                 + QStringLiteral(" is larger than")));
}

TEST(PrivateFileStore, ALinkAtAnAccountIsReplacedOnWritingAndNeverReadThrough)
{
    testsupport::TemporaryHome home;
    platform::PrivateFileStore store(platform::PrivateFileStore::defaultFolder());
    const QString target = home.writeFile(QStringLiteral("Documents/precious.txt"), "precious");
    const QString marker = platform::PrivateFileStore::defaultFolder() + QStringLiteral("/com.vuruvizid.installMarker");
    QDir().mkpath(platform::PrivateFileStore::defaultFolder());
    ASSERT_TRUE(QFile::link(target, marker));

    QString error;
    EXPECT_FALSE(store.lookup(QStringLiteral("com.vuruvizid.installMarker"), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("is a link"))) << qPrintable(error);

    ASSERT_TRUE(store.store(QStringLiteral("com.vuruvizid.installMarker"), "ABC", &error)) << qPrintable(error);
    EXPECT_EQ(contentsOf(target), QByteArray("precious"));
    EXPECT_FALSE(QFileInfo(marker).isSymLink());
    EXPECT_EQ(store.lookup(QStringLiteral("com.vuruvizid.installMarker"), &error), QByteArray("ABC"));

    ASSERT_TRUE(QFile::link(target, marker + QStringLiteral("2")));
    EXPECT_TRUE(store.remove(QStringLiteral("com.vuruvizid.installMarker2"), &error));
    EXPECT_FALSE(QFileInfo(marker + QStringLiteral("2")).isSymLink()) << "the link itself goes";
    EXPECT_EQ(contentsOf(target), QByteArray("precious"));
}

} // namespace
