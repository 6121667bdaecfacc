#include "shared/storage/UserDefaults.h"

#include "support/DeepSettingsValue.h"
#include "support/Patience.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>

namespace {

// Starts the real application on the virtual display with a test
// configuration and a fresh home, has it write its settled main window to
// a picture, and checks the picture. Pictures stay in the build folder.
class ShellSmokeTest : public testing::Test {
protected:
    testsupport::TemporaryHome home;

    void SetUp() override
    {
        const QString configuration = home.writeFile(
            QStringLiteral("test-configuration.json"),
            R"({"ACCOUNTSURL": "http://127.0.0.1:9", "MYACCOUNTURL": "https://my.example.test/account",
                "APPEVENTURL": "", "UPDATEFEEDURL": ""})");
        qputenv("VURUVIZID_CONFIG", configuration.toUtf8());
    }

    QImage runOnce(const QString& pictureName)
    {
        const QString picture = QDir(qEnvironmentVariable("TEST_BINARY_DIR")).filePath(pictureName);
        QFile::remove(picture);
        QProcess application;
        application.setProcessEnvironment(applicationEnvironment());
        application.start(QStringLiteral(VURUVIZID_APP_PATH), {QStringLiteral("--screenshot"), picture});
        EXPECT_TRUE(application.waitForFinished(testsupport::patienceMs()));
        const QString errors = QString::fromUtf8(application.readAllStandardError());
        EXPECT_EQ(application.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(application.exitCode(), 0) << qPrintable(errors);
        EXPECT_FALSE(errors.contains(QStringLiteral("QML warning"))) << qPrintable(errors);
        return QImage(picture);
    }

    // No session bus: a fresh home's keyring would wait for a person to
    // answer its prompt, so the keychain falls back to memory instead.
    QProcessEnvironment applicationEnvironment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                           QStringLiteral("unix:path=") + home.filePath(QStringLiteral("no-session-bus")));
        return environment;
    }

    static int brightness(const QImage& image, int x, int y) { return qGray(image.pixel(x, y)); }
};

TEST_F(ShellSmokeTest, FirstStartShowsTheTermsGateThenTheMainWindow)
{
    const QImage gate = runOnce(QStringLiteral("shell-terms-gate.png"));
    ASSERT_FALSE(gate.isNull());
    EXPECT_EQ(gate.size(), QSize(1202, 762));
    // The sheet (600 x 420, centred) lies lighter than the dimmed window around it.
    const int sheet = brightness(gate, 601 - 250, 381 - 150);
    const int around = brightness(gate, 20, 20);
    EXPECT_GT(sheet, around);

    UserDefaults::standard().setValue(QStringLiteral("terms.acceptedVersion"), 3);
    const QImage window = runOnce(QStringLiteral("shell-main-window.png"));
    ASSERT_FALSE(window.isNull());
    EXPECT_EQ(window.size(), QSize(1202, 762));
    // The frosted sidebar panel's border stands out from the background beside it.
    bool panelEdgeFound = false;
    for (int x = 15; x < 30 && !panelEdgeFound; ++x)
        panelEdgeFound = std::abs(brightness(window, x, 300) - brightness(window, 8, 300)) > 3;
    EXPECT_TRUE(panelEdgeFound);
    // The dashboard home writes its question in light text across the middle of the page.
    int lightPixels = 0;
    for (int x = 560; x < 760; ++x)
        for (int y = 430; y < 475; ++y)
            lightPixels += brightness(window, x, y) > 200 ? 1 : 0;
    EXPECT_GT(lightPixels, 50);
    EXPECT_EQ(UserDefaults::standard().string(QStringLiteral("userTheme")), QStringLiteral("dark"));
}

// Both settings the start reads hold a value nested far deeper than
// QDataStream's reader can follow, which overflowed the stack at every start:
// the application starts, takes neither as set (the terms gate shows, the
// default theme is saved in place of the one), and the user's other settings
// stay as they were.
TEST_F(ShellSmokeTest, SettingsTooDeepToReadStillStartWithTheTermsGate)
{
    // Both within the file's size bound, each far too deep for the stack.
    const QByteArray deep = testsupport::deeplyNestedSettingsValue(110'000);
    const QByteArray kept = "; mine\n[General]\nMaximumMemoryPurgeBytes=1048576\nfutureKey=\"a, b\"\n";
    const QString file = home.writeFile(QStringLiteral(".config/Vuruvizid/Vuruvizid.conf"),
                                        kept + "userTheme=" + deep + "\nterms.acceptedVersion=" + deep + "\n");

    const QImage gate = runOnce(QStringLiteral("shell-terms-gate-unreadable-settings.png"));
    ASSERT_FALSE(gate.isNull());
    EXPECT_GT(brightness(gate, 601 - 250, 381 - 150), brightness(gate, 20, 20)) << "the terms sheet shows";
    QFile settings(file);
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    // Settings the start saves of its own come after the user's.
    const QByteArray now = settings.readAll();
    EXPECT_TRUE(now.startsWith(kept + "userTheme=dark\nterms.acceptedVersion=" + deep + "\n"))
        << now.left(200).toStdString() << " … " << now.right(300).toStdString();
}

TEST_F(ShellSmokeTest, RefusedServiceAddressStopsStartUpNamingTheKey)
{
    home.writeFile(QStringLiteral("bad-configuration.json"), R"({"ACCOUNTSURL": "http://accounts.example.test"})");
    qputenv("VURUVIZID_CONFIG", home.filePath(QStringLiteral("bad-configuration.json")).toUtf8());
    QProcess application;
    application.setProcessEnvironment(applicationEnvironment());
    application.start(QStringLiteral(VURUVIZID_APP_PATH), {});
    ASSERT_TRUE(application.waitForFinished(testsupport::patienceMs()));
    EXPECT_EQ(application.exitCode(), 2);
    EXPECT_TRUE(QString::fromUtf8(application.readAllStandardError()).contains(QStringLiteral("ACCOUNTSURL")));
}

} // namespace
