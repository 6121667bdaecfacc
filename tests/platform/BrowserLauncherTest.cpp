// The browser launcher with stand-in openers (small shell scripts in a
// temporary folder): what reaches the opener, what it reports when there is
// no opener, and that the address reaches neither Qt's messages nor the
// application's standard error.
#include "platform/BrowserLauncher.h"

#include "support/QtTestLoop.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileDevice>
#include <QStringList>

#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

namespace {

const QUrl signInAddress(QStringLiteral(
    "https://accounts.example.test/connect/authorize?client_id=c&code_challenge=Chal-lenge_1&state=St4te-secret"));

class BrowserLauncherTest : public testing::Test {
protected:
    // An opener that writes its arguments, one a line, to `received`, and
    // repeats the address on standard error, as some openers do on failure.
    QString standInOpener()
    {
        const QString script = home.writeFile(
            QStringLiteral("bin/opener"),
            QStringLiteral("#!/bin/sh\necho \"cannot open $1\" >&2\nprintf '%s\\n' \"$@\" > \"%1.part\"\nmv \"%1.part\" \"%1\"\n")
                .arg(received())
                .toUtf8());
        QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return script;
    }
    QString received() const { return home.filePath(QStringLiteral("received")); }

    testsupport::TemporaryHome home;
};

// Qt's messages, and the bytes written to this process's standard error, while alive.
class OutputCapture {
public:
    OutputCapture()
    {
        s_messages.clear();
        m_previousHandler = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& message) {
            s_messages.append(message);
        });
        std::fflush(stderr);
        m_savedError = ::dup(STDERR_FILENO);
        m_file = std::tmpfile();
        ::dup2(::fileno(m_file), STDERR_FILENO);
    }
    ~OutputCapture() { restore(); }
    void restore()
    {
        if (m_savedError < 0)
            return;
        std::fflush(stderr);
        ::dup2(m_savedError, STDERR_FILENO);
        ::close(m_savedError);
        m_savedError = -1;
        qInstallMessageHandler(m_previousHandler);
    }
    QString everything()
    {
        restore();
        QByteArray written;
        std::rewind(m_file);
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, m_file)) > 0;)
            written.append(buffer, qsizetype(n));
        std::fclose(m_file);
        return s_messages.join(QLatin1Char('\n')) + QString::fromUtf8(written);
    }

private:
    static inline QStringList s_messages;
    QtMessageHandler m_previousHandler = nullptr;
    int m_savedError = -1;
    std::FILE* m_file = nullptr;
};

TEST_F(BrowserLauncherTest, HandsTheWholeAddressAsOneArgumentAndKeepsItOffStandardError)
{
    const BrowserLauncher launcher(standInOpener());
    OutputCapture capture;
    EXPECT_EQ(launcher.open(signInAddress), BrowserLauncher::Outcome::started);
    ASSERT_TRUE(testsupport::waitUntil([&] { return QFile::exists(received()); }));
    const QString output = capture.everything();
    QFile file(received());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), signInAddress.toString(QUrl::FullyEncoded).toUtf8() + "\n");
    EXPECT_FALSE(output.contains(QStringLiteral("St4te-secret"))) << qPrintable(output);
}

TEST_F(BrowserLauncherTest, SaysWhenNothingCanOpenTheAddressWithoutNamingIt)
{
    const QString missing = home.filePath(QStringLiteral("bin/no-such-opener"));
    struct Case {
        QString opener;
        QUrl address;
        BrowserLauncher::Outcome outcome;
    };
    const Case cases[] = {
        {QStringLiteral("vuruvizid-no-such-opener"), signInAddress, BrowserLauncher::Outcome::noOpener},
        {missing, signInAddress, BrowserLauncher::Outcome::noOpener},
        {home.writeFile(QStringLiteral("bin/not-executable"), "#!/bin/sh\n"), signInAddress,
         BrowserLauncher::Outcome::noOpener},
        {standInOpener(), QUrl(QStringLiteral("-St4te-secret")), BrowserLauncher::Outcome::notAnAddress},
    };
    OutputCapture capture;
    for (const Case& c : cases) {
        EXPECT_EQ(BrowserLauncher(c.opener).open(c.address), c.outcome) << qPrintable(c.opener);
        EXPECT_FALSE(BrowserLauncher(c.opener).asUrlOpener()(c.address, {})) << qPrintable(c.opener);
    }
    const QString output = capture.everything();
    EXPECT_FALSE(output.contains(QStringLiteral("St4te-secret"))) << qPrintable(output);
    EXPECT_FALSE(QFile::exists(received()));
}

// The desktop's opener runs, then finds no browser and exits with a failure
// (xdg-open does, with status 3): the caller hears of it once it exits, and
// not when the opener succeeded, however long it stayed.
TEST_F(BrowserLauncherTest, AnOpenerThatEndsInFailureIsReportedOnceItExits)
{
    struct Case {
        QString script;
        bool reportedNotOpened;
    };
    const QString ended = home.filePath(QStringLiteral("ended"));
    const Case cases[] = {
        {QStringLiteral("#!/bin/sh\necho \"xdg-open: no method available for opening '$1'\" >&2\nexit 3\n"), true},
        {QStringLiteral("#!/bin/sh\nkill -9 $$\n"), true},
        {QStringLiteral("#!/bin/sh\nsleep 0.3\ntouch '%1'\nexit 0\n").arg(ended), false},
    };
    int index = 0;
    for (const Case& c : cases) {
        const QString opener = home.writeFile(QStringLiteral("bin/opener-%1").arg(index++), c.script.toUtf8());
        QFile::setPermissions(opener, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        int notOpened = 0;
        OutputCapture capture;
        ASSERT_EQ(BrowserLauncher(opener).open(signInAddress, [&] { ++notOpened; }), BrowserLauncher::Outcome::started);
        if (c.reportedNotOpened) {
            ASSERT_TRUE(testsupport::waitUntil([&] { return notOpened > 0; })) << qPrintable(c.script);
        } else {
            ASSERT_TRUE(testsupport::waitUntil([&] { return QFile::exists(ended); }));
        }
        // Nothing more comes after the opener's one verdict.
        testsupport::processEventsFor(std::chrono::milliseconds(300));
        EXPECT_EQ(notOpened, c.reportedNotOpened ? 1 : 0) << qPrintable(c.script);
        EXPECT_FALSE(capture.everything().contains(QStringLiteral("St4te-secret")));
    }
}

} // namespace
