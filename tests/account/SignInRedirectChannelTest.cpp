// The redirect socket between two instances: where it lives and who may
// reach it, which instance keeps it, and what it lets through.
#include "account/SignInRedirectChannel.h"
#include "support/QtTestLoop.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

mode_t modeOf(const QString& path)
{
    struct stat status {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &status), 0) << path.toStdString();
    return status.st_mode;
}

// A socket file left by an instance that died without removing it.
void leaveDeadSocketAt(const QString& path)
{
    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(descriptor, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray encoded = QFile::encodeName(path);
    ASSERT_LT(std::size_t(encoded.size()), sizeof(address.sun_path));
    std::memcpy(address.sun_path, encoded.constData(), encoded.size());
    ASSERT_EQ(::bind(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ::close(descriptor);
}

class SignInRedirectChannelTest : public ::testing::Test {
protected:
    QTemporaryDir runtime;
    QString folder() const { return runtime.filePath(QStringLiteral("com.vuruvizid.Vuruvizid")); }
    QString socketPath() const { return folder() + QStringLiteral("/sign-in-redirect"); }
};

TEST_F(SignInRedirectChannelTest, ListensOnAFileOnlyTheUserCanReach)
{
    // A folder someone else's umask left open is closed before the socket goes in.
    ASSERT_TRUE(QDir().mkpath(folder()));
    ASSERT_EQ(::chmod(QFile::encodeName(folder()).constData(), 0755), 0);

    SignInRedirectChannel channel;
    ASSERT_TRUE(channel.listen(socketPath()));

    EXPECT_EQ(modeOf(folder()) & 0777, mode_t(0700));
    const mode_t socketMode = modeOf(socketPath());
    EXPECT_TRUE(S_ISSOCK(socketMode)) << "a path socket, never the abstract namespace";
    EXPECT_EQ(socketMode & 077, mode_t(0)) << std::oct << socketMode;
}

TEST_F(SignInRedirectChannelTest, TheFirstInstanceKeepsTheSocketAndADeadOneIsReplaced)
{
    ASSERT_TRUE(QDir().mkpath(folder()));
    leaveDeadSocketAt(socketPath());

    SignInRedirectChannel first;
    ASSERT_TRUE(first.listen(socketPath())) << "a socket nobody answers on is a leftover";
    SignInRedirectChannel second;
    EXPECT_FALSE(second.listen(socketPath())) << "a live instance keeps its socket";

    QSignalSpy received(&first, &SignInRedirectChannel::redirectReceived);
    const QUrl redirect(QStringLiteral("com.duvivevav.redi-vodivi:/oauth?code=c&state=s"));
    ASSERT_TRUE(SignInRedirectChannel::forward(redirect, socketPath()));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !received.isEmpty(); }));
    EXPECT_EQ(received.at(0).at(0).toUrl(), redirect);
}

TEST_F(SignInRedirectChannelTest, OversizedOrNoListenerLosesNothingAndSaysSo)
{
    EXPECT_FALSE(SignInRedirectChannel::forward(QUrl(QStringLiteral("x:/y")), socketPath(), 200))
        << "nobody listens yet";

    SignInRedirectChannel channel;
    ASSERT_TRUE(channel.listen(socketPath()));
    QSignalSpy received(&channel, &SignInRedirectChannel::redirectReceived);

    const QUrl oversized(QStringLiteral("x:/") + QString(SignInRedirectChannel::maximumMessageBytes, 'a'));
    EXPECT_FALSE(SignInRedirectChannel::forward(oversized, socketPath()));

    // A peer that floods the socket without a line end is cut off.
    QLocalSocket flood;
    flood.connectToServer(socketPath());
    ASSERT_TRUE(flood.waitForConnected(testsupport::patienceMs()));
    QSignalSpy cutOff(&flood, &QLocalSocket::disconnected);
    flood.write(QByteArray(SignInRedirectChannel::maximumMessageBytes + 64, 'a'));
    // Both ends live on this thread: the event loop must turn for the server to read.
    EXPECT_TRUE(testsupport::waitUntil([&] { return !cutOff.isEmpty(); }));
    EXPECT_EQ(received.count(), 0);
}

} // namespace
