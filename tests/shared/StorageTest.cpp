#include "platform/MemorySecretStore.h"
#include "platform/PrivateFileStore.h"
#include "shared/logging/LogCapture.h"
#include "shared/model/Date.h"
#include "platform/AtomicFileWriter.h"
#include "shared/storage/KeychainHelper.h"
#include "shared/storage/SettingsIniDocument.h"
#include "shared/storage/UserDefaultsHelper.h"

#include "support/DeepSettingsValue.h"
#include "support/HangGuard.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QSize>
#include <QUuid>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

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
        // Read through the link, the FIFO behind it is the problem just
        // reported for the FIFO itself, which is not reported twice running.
        if (planted == QStringLiteral("fifo"))
            EXPECT_TRUE(capture.contains(QStringLiteral("The settings file cannot be used, so every setting has its default: ")
                                         + defaults.filePath()));
        EXPECT_FALSE(QFileInfo(defaults.filePath()).isSymLink());
        EXPECT_TRUE(QFileInfo(defaults.filePath()).isFile());
        EXPECT_TRUE(defaults.boolean(QStringLiteral("didCompleteFirstRun")));
        ASSERT_TRUE(QFile::remove(defaults.filePath()));
    }
}

// Dotfile managers keep the settings file as a link to their own copy. It is
// read through the link, and a write changes the file the link leads to (the
// link and every other key stay); it once replaced the link with a new file
// that dropped the user's keys, the memory purge bound among them.
TEST(UserDefaults, ASettingsFileKeptAsALinkIsReadAndWrittenThroughIt)
{
    testsupport::TemporaryHome home;
    UserDefaults defaults = UserDefaults::standard();
    const QString target = home.writeFile(QStringLiteral("dotfiles/Vuruvizid.conf"),
                                          "[General]\nuserTheme=light\nMaximumMemoryPurgeBytes=1048576\n");
    ASSERT_TRUE(QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    QDir().mkpath(QFileInfo(defaults.filePath()).path());
    ASSERT_TRUE(QFile::link(QStringLiteral("../../dotfiles/Vuruvizid.conf"), defaults.filePath()));

    EXPECT_EQ(defaults.string(QStringLiteral("userTheme")), QStringLiteral("light"));
    defaults.setValue(QStringLiteral("userTheme"), QStringLiteral("dark"));

    EXPECT_TRUE(QFileInfo(defaults.filePath()).isSymLink()) << "the link stays";
    EXPECT_EQ(contentsOf(target), QByteArray("[General]\nuserTheme=dark\nMaximumMemoryPurgeBytes=1048576\n"));
    EXPECT_EQ(QFile::permissions(target), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
                                              | QFileDevice::WriteUser);
    EXPECT_TRUE(QDir(QFileInfo(target).path()).entryList(QDir::Hidden | QDir::Files).size() == 1)
        << "no temporary file is left beside the target";
}

// A settings file its owner made read-only (directly or behind a link) is
// the owner's word: a write fails with a line and the file keeps its bytes.
TEST(UserDefaults, ASettingsFileMadeReadOnlyIsNotRewritten)
{
    for (const bool throughLink : {false, true}) {
        SCOPED_TRACE(throughLink ? "behind a link" : "the file itself");
        testsupport::TemporaryHome home;
        UserDefaults defaults = UserDefaults::standard();
        const QByteArray contents = "[General]\nuserTheme=light\n";
        const QString file = throughLink ? home.writeFile(QStringLiteral("dotfiles/Vuruvizid.conf"), contents)
                                         : home.writeFile(QStringLiteral(".config/Vuruvizid/Vuruvizid.conf"), contents);
        if (throughLink) {
            QDir().mkpath(QFileInfo(defaults.filePath()).path());
            ASSERT_TRUE(QFile::link(file, defaults.filePath()));
        }
        ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::ReadUser));
        LogCapture capture;

        defaults.setValue(QStringLiteral("userTheme"), QStringLiteral("dark"));

        EXPECT_EQ(contentsOf(file), contents);
        EXPECT_EQ(defaults.string(QStringLiteral("userTheme")), QStringLiteral("light"));
        EXPECT_TRUE(capture.contains(QStringLiteral("A setting was not saved: ") + file + QStringLiteral(" is read-only")));
        EXPECT_EQ(QFileInfo(defaults.filePath()).isSymLink(), throughLink);
    }
}

// A link that leads to no settings (nothing, or a folder) holds none: it is
// replaced by a real settings file, and what it pointed at is left alone.
TEST(UserDefaults, ALinkToNoSettingsFileIsReplacedAndItsTargetLeftAlone)
{
    testsupport::TemporaryHome home;
    UserDefaults defaults = UserDefaults::standard();
    QDir().mkpath(QFileInfo(defaults.filePath()).path());
    const QString folderTarget = home.filePath(QStringLiteral("Documents/folder/x"));
    home.writeFile(QStringLiteral("Documents/folder/kept.txt"), "kept");
    for (const QString& target : {home.filePath(QStringLiteral("nowhere")), QFileInfo(folderTarget).path()}) {
        SCOPED_TRACE(target.toStdString());
        QFile::remove(defaults.filePath());
        ASSERT_TRUE(QFile::link(target, defaults.filePath()));
        defaults.setValue(QStringLiteral("userTheme"), QStringLiteral("dark"));
        EXPECT_FALSE(QFileInfo(defaults.filePath()).isSymLink());
        EXPECT_EQ(defaults.string(QStringLiteral("userTheme")), QStringLiteral("dark"));
    }
    EXPECT_EQ(contentsOf(home.filePath(QStringLiteral("Documents/folder/kept.txt"))), QByteArray("kept"));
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

// The settings file keeps the INI text QSettings wrote for it: a file written
// by the application's earlier versions reads the same, and what is written
// now is byte for byte what QSettings would have written.
TEST(SettingsIniDocument, ReadsAndWritesEachValueAsQSettingsDoes)
{
    const QList<std::pair<const char*, QVariant>> values = {
        {"plain", QStringLiteral("dark")},
        {"separators", QStringLiteral("a, b; c = d")},
        {"padded", QStringLiteral("  padded  ")},
        {"at", QStringLiteral("@ByteArray(not bytes)")},
        {"controls", QStringLiteral("tab\tline\nquote\"slash\\bell\a\x01" "0end")},
        {"unicode", QStringLiteral("Grüße ✓ 😀")},
        {"empty", QString()},
        {"json", QByteArray(R"({"path":"/home/u","device":2049,"inode":131})")},
        {"bytes", QByteArray("\0\x01\x7f\xff" "9a ,;=\"\\", 13)},
        {"flag", true},
        {"number", 3},
        {"bound", QVariant::fromValue<qulonglong>(4194304)},
        {"fraction", 1.25},
        {"date", QDateTime::fromMSecsSinceEpoch(1'700'000'000'123, Qt::UTC)},
        {"list", QStringList{QStringLiteral("a"), QStringLiteral("b c")}},
        {"nested", QVariantMap{{QStringLiteral("sizes"), QVariantList{QSize(3, 4), 5}},
                               {QStringLiteral("names"), QStringList{QStringLiteral("a")}}}},
        {"uuid", QUuid::fromString(QStringLiteral("{67c8770b-44f1-410a-ab9a-f9b5446f13ee}"))},
        {"slash/inGroup", QStringLiteral("grouped")},
        {"Name With Space%", QStringLiteral("escaped key")},
    };
    QTemporaryDir folder;
    for (const auto& [key, value] : values) {
        SCOPED_TRACE(key);
        const QString path = folder.filePath(QString::fromLatin1(key).replace(u'/', u'-') + QStringLiteral(".ini"));
        {
            QSettings settings(path, QSettings::IniFormat);
            settings.setValue(QString::fromLatin1(key), value);
        }
        QFile written(path);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        const QByteArray byQSettings = written.readAll();
        const QVariant readByQSettings = QSettings(path, QSettings::IniFormat).value(QString::fromLatin1(key));

        SettingsIniDocument document;
        document.setValue(QString::fromLatin1(key), value);
        EXPECT_EQ(document.contents(), byQSettings);
        EXPECT_EQ(SettingsIniDocument(byQSettings).value(QString::fromLatin1(key)), readByQSettings);
    }
}

// A file edited by hand: comments, blank lines, keys of other programs and
// other sections stay as they are; only the line of the key written changes.
// A file cut off inside a quote, or after a backslash, ends in a line that
// would read whatever followed it as its own: a change keeps that line's value
// and reads back as written, in its section or a new one.
TEST(SettingsIniDocument, AChangeAfterALastLineLeftOpenKeepsBothValues)
{
    struct Case {
        const char* contents;
        const char* openKey;
        const char* openValue;
    };
    for (const auto& [contents, openKey, openValue] : {
             Case{"[General]\nuserTheme=dark\nbookmark=\"@ByteArray({\\\"path\\\":\\\"/home/u\\", "bookmark", nullptr},
             Case{"[General]\nuserTheme=dark\nbookmark=\"half a value", "bookmark", "half a value"},
             Case{"[a]\nb=\"quot\nAat=@@text", "a/b", nullptr},
             Case{"[General]\nuserTheme=dark\nbookmark=ends in \\", "bookmark", nullptr},
         }) {
        for (const QString& changed : {QStringLiteral("userTheme"), QStringLiteral("a/new"), QStringLiteral("Fresh/key"),
                                       QStringLiteral("x")}) {
            SettingsIniDocument document{QByteArray(contents)};
            const std::optional<QVariant> before = document.value(QString::fromLatin1(openKey));
            if (openValue)
                EXPECT_EQ(before, QVariant(QString::fromLatin1(openValue))) << contents;
            document.setValue(changed, QStringLiteral("light"));
            const SettingsIniDocument reread(document.contents());
            EXPECT_EQ(reread.value(changed), QVariant(QStringLiteral("light")))
                << contents << " then " << changed.toStdString() << ":\n" << document.contents().toStdString();
            EXPECT_EQ(reread.value(QString::fromLatin1(openKey)), before) << contents << " then " << changed.toStdString();
        }
    }
}

TEST(SettingsIniDocument, AChangeRewritesOnlyTheLinesOfItsKey)
{
    const QByteArray edited = "; my settings, keep them\r\n"
                              "[General]\r\n"
                              "userTheme = light ; chosen by hand\r\n"
                              "somethingNew=\"kept, as is\"\r\n"
                              "\r\n"
                              "# not ours\r\n"
                              "[Window]\r\n"
                              "geometry=@ByteArray(\\x1\\x2)\r\n"
                              "didCompleteFirstRun=true";
    SettingsIniDocument document(edited);
    EXPECT_EQ(document.value(QStringLiteral("userTheme")), QVariant(QStringLiteral("light")));
    EXPECT_EQ(document.value(QStringLiteral("somethingNew")), QVariant(QStringLiteral("kept, as is")));
    EXPECT_EQ(document.value(QStringLiteral("Window/geometry")), QVariant(QByteArray("\x01\x02")));
    EXPECT_FALSE(document.value(QStringLiteral("didCompleteFirstRun")));

    document.setValue(QStringLiteral("userTheme"), QStringLiteral("dark"));
    document.setValue(QStringLiteral("didCompleteFirstRun"), true);
    document.setValue(QStringLiteral("Window/zoom"), 2);
    document.setValue(QStringLiteral("Other/x"), QStringLiteral("y"));
    document.remove(QStringLiteral("somethingNew"));
    EXPECT_EQ(document.contents(), QByteArray("; my settings, keep them\r\n"
                                              "[General]\r\n"
                                              "userTheme=dark\r\n"
                                              "didCompleteFirstRun=true\r\n"
                                              "\r\n"
                                              "# not ours\r\n"
                                              "[Window]\r\n"
                                              "geometry=@ByteArray(\\x1\\x2)\r\n"
                                              "didCompleteFirstRun=true\r\n"
                                              "zoom=2\r\n"
                                              "\r\n"
                                              "[Other]\r\n"
                                              "x=y\r\n"));
}

// Reading and writing settings needs no temporary folder: with TMPDIR gone
// the stored values, the home bookmark among them, still read and save.
TEST(UserDefaults, ReadsAndWritesWithoutATemporaryFolder)
{
    testsupport::TemporaryHome home;
    UserDefaults defaults = UserDefaults::standard();
    home.writeFile(QFileInfo(defaults.filePath()).absoluteFilePath().mid(home.path().size() + 1),
                   // As QSettings writes it: the quotes of the value escaped inside a quoted string.
                   R"ini([General]
SecurityScopedBookmarkKey="@ByteArray({\"path\":\"/home/u\"})"
MaximumMemoryPurgeBytes=4194304
)ini");
    const QByteArray savedTemporaryFolder = qgetenv("TMPDIR");
    qputenv("TMPDIR", home.filePath(QStringLiteral("no-such-folder")).toUtf8());

    const auto bookmark = defaults.data(QStringLiteral("SecurityScopedBookmarkKey"));
    const UserDefaults::Lookup bound = defaults.lookup(QStringLiteral("MaximumMemoryPurgeBytes"));
    defaults.setValue(QStringLiteral("userTheme"), QStringLiteral("light"));
    const auto theme = defaults.string(QStringLiteral("userTheme"));

    if (savedTemporaryFolder.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", savedTemporaryFolder);
    EXPECT_EQ(bookmark, QByteArray(R"({"path":"/home/u"})"));
    EXPECT_EQ(bound.state, UserDefaults::Lookup::State::present);
    EXPECT_EQ(bound.value.toULongLong(), 4194304u);
    EXPECT_EQ(theme, QStringLiteral("light"));
}

// A settings file the user annotated keeps its notes and the keys the
// application does not own when the application saves a setting.
TEST(UserDefaults, AWriteKeepsCommentsAndKeysItDoesNotOwn)
{
    testsupport::TemporaryHome home;
    UserDefaults defaults = UserDefaults::standard();
    const QByteArray annotated = "; lowered by hand, see the wiki\n[General]\nMaximumMemoryPurgeBytes=4194304\n"
                                 "futureKey=\"a, b\"\n";
    home.writeFile(QFileInfo(defaults.filePath()).absoluteFilePath().mid(home.path().size() + 1), annotated);

    defaults.setValue(QStringLiteral("didCompleteFirstRun"), true);
    defaults.remove(QStringLiteral("userTheme"));

    EXPECT_EQ(contentsOf(defaults.filePath()), annotated + "didCompleteFirstRun=true\n");
}

TEST(UserDefaults, AbsentAndUnreadableAreTold)
{
    testsupport::TemporaryHome home;
    UserDefaults defaults = UserDefaults::standard();
    EXPECT_EQ(defaults.lookup(QStringLiteral("userTheme")).state, UserDefaults::Lookup::State::absent);
    defaults.setValue(QStringLiteral("userTheme"), QStringLiteral("light"));
    EXPECT_EQ(defaults.lookup(QStringLiteral("other")).state, UserDefaults::Lookup::State::absent);
    ASSERT_TRUE(QFile::remove(defaults.filePath()));
    ASSERT_TRUE(QDir().mkdir(defaults.filePath()));
    EXPECT_EQ(defaults.lookup(QStringLiteral("userTheme")).state, UserDefaults::Lookup::State::unreadable);
}

// A streamed value nested far deeper than QDataStream's reader can follow
// (it would overflow the stack), alone and in a list: it is not used and a
// line names its key and why, while every other key reads as written. A
// write of another key keeps it byte for byte; a write of its own key
// replaces it, and removing the key removes it.
TEST(UserDefaults, AValueThatCannotBeReadSafelyIsNotUsedAndTheOthersStay)
{
    testsupport::TemporaryHome home;
    UserDefaults defaults = UserDefaults::standard();
    // Both together within the file's size bound, each far too deep for the stack.
    const QByteArray kept = "; tuned by hand\n[General]\nuserTheme=light\nMaximumMemoryPurgeBytes=1048576\n";
    const QByteArray contents = kept + "accountData=" + testsupport::deeplyNestedSettingsValue(180'000)
                                + "\nrecent=a, " + testsupport::deeplyNestedSettingsValue(40'000) + "\nfutureKey=\"a, b\"\n";
    ASSERT_LT(contents.size(), UserDefaults::maximumFileBytes);
    home.writeFile(QFileInfo(defaults.filePath()).absoluteFilePath().mid(home.path().size() + 1), contents);
    LogCapture capture;

    for (const QString& key : {QStringLiteral("accountData"), QStringLiteral("recent")}) {
        SCOPED_TRACE(key.toStdString());
        const UserDefaults::Lookup lookup = defaults.lookup(key);
        EXPECT_EQ(lookup.state, UserDefaults::Lookup::State::unreadable);
        EXPECT_FALSE(lookup.value.isValid());
        EXPECT_FALSE(defaults.contains(key));
        EXPECT_FALSE(defaults.data(key));
        EXPECT_TRUE(capture.contains(QStringLiteral("The setting ") + key
                                     + QStringLiteral(" is not used: it cannot be read safely (it nests deeper than 64 levels).")))
            << capture.messages().join(u'\n').toStdString();
    }
    EXPECT_FALSE(UserDefaultsHelper(defaults).storedString(UserDefaultsKey::accountData));
    EXPECT_EQ(defaults.string(QStringLiteral("userTheme")), QStringLiteral("light"));
    EXPECT_EQ(defaults.lookup(QStringLiteral("MaximumMemoryPurgeBytes")).value.toULongLong(), 1048576u);
    EXPECT_EQ(defaults.string(QStringLiteral("futureKey")), QStringLiteral("a, b"));

    defaults.setValue(QStringLiteral("didCompleteFirstRun"), true);
    EXPECT_EQ(contentsOf(defaults.filePath()), contents + "didCompleteFirstRun=true\n");
    defaults.setValue(QStringLiteral("accountData"), QByteArray("{}"));
    defaults.remove(QStringLiteral("recent"));
    EXPECT_EQ(contentsOf(defaults.filePath()),
              kept + "accountData=@ByteArray({})\nfutureKey=\"a, b\"\ndidCompleteFirstRun=true\n");
}

// Another process that changes another key while this one writes keeps its
// change: the writer waits for the lock beside the file and reads the file
// again under it. The test plays that process: it holds the lock, and while
// the write waits it saves a key of its own.
TEST(UserDefaults, AWriteKeepsAKeyAnotherProcessWroteMeanwhile)
{
    testsupport::TemporaryHome home;
    UserDefaults defaults = UserDefaults::standard();
    defaults.setValue(QStringLiteral("userTheme"), QStringLiteral("dark"));
    const QByteArray lockPath = QFile::encodeName(defaults.filePath() + QStringLiteral(".lock"));
    const int lock = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(::flock(lock, LOCK_EX), 0);

    std::atomic<bool> written = false;
    std::thread writer([&] {
        defaults.setValue(QStringLiteral("didCompleteFirstRun"), true);
        written = true;
    });
    // The other process saves once the write has either finished or is seen
    // waiting for the lock (/proc/locks lists a waiter with "->").
    struct stat lockFile {};
    ASSERT_EQ(::fstat(lock, &lockFile), 0);
    const QByteArray inode = ':' + QByteArray::number(qulonglong(lockFile.st_ino)) + ' ';
    const auto writerWaits = [&] {
        QFile locks(QStringLiteral("/proc/locks"));
        if (!locks.open(QIODevice::ReadOnly))
            return false;
        for (const QByteArray& line : locks.readAll().split('\n')) {
            if (line.contains("->") && line.contains(inode))
                return true;
        }
        return false;
    };
    while (!written && !writerWaits())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    platform::writeFileAtomically(defaults.filePath(),
                                  "[General]\nuserTheme=dark\nSecurityScopedBookmarkKey=@ByteArray({})\n");
    ::flock(lock, LOCK_UN);
    ::close(lock);
    writer.join();

    EXPECT_EQ(contentsOf(defaults.filePath()),
              QByteArray("[General]\nuserTheme=dark\nSecurityScopedBookmarkKey=@ByteArray({})\ndidCompleteFirstRun=true\n"));
}

} // namespace
