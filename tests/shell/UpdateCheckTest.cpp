/*
 * Tests the update check: how the feed address gets the system uptime as a cb query item, how the
 * newest offered release is picked from an appcast, and how UpdateChecker fetches a feed and
 * reports the result. FeedServer stands in for the update host on the loopback, answering each
 * request with the fixed feed and keeping the request line. A check runs asynchronously and
 * canCheckForUpdates is false while it runs, so the tests wait for it to turn true before reading
 * the result.
 */
#include "shell/update/AppcastItem.h"
#include "shell/update/UpdateChecker.h"
#include "shell/update/UpdaterDelegate.h"

#include "support/QtTestLoop.h"

#include <gtest/gtest.h>

#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>

namespace {

TEST(UpdaterDelegate, AppendsTheUptimeAsCbAfterExistingItems)
{
    // With no query yet, uptime 4711 becomes the single item cb=4711.
    EXPECT_EQ(UpdaterDelegate::feedURL(QStringLiteral("https://updates.example.test/appcast.xml"), 4711),
              QStringLiteral("https://updates.example.test/appcast.xml?cb=4711"));
    // An existing cb=1 is kept and a second cb is appended after it rather than replacing it.
    EXPECT_EQ(UpdaterDelegate::feedURL(QStringLiteral("https://updates.example.test/a.xml?channel=beta&cb=1"), 9),
              QStringLiteral("https://updates.example.test/a.xml?channel=beta&cb=1&cb=9"));
    // This address fails to parse (a space in the host, %zz is no valid escape), so it comes back
    // unchanged.
    EXPECT_EQ(UpdaterDelegate::feedURL(QStringLiteral("http://exa mple/%zz"), 9), QStringLiteral("http://exa mple/%zz"))
        << "an address that does not parse is passed on unchanged";

    AppConfiguration configuration = AppConfiguration::builtIn();
    // The built-in configuration yields no feed address at all, so there is nothing to add the
    // uptime to.
    EXPECT_FALSE(UpdaterDelegate::feedURL(configuration));
    configuration.set(configurationkey::updateFeedUrl, QStringLiteral("https://updates.example.test/appcast.xml"));
    const QUrl withUptime(*UpdaterDelegate::feedURL(configuration));
    EXPECT_EQ(QUrlQuery(withUptime).queryItemValue(QStringLiteral("cb")),
              QString::number(UpdaterDelegate::systemUptimeSeconds()));
}

// Three releases: 1.9, 1.10, and 9.0 whose page is plain http, so 9.0 is the highest version but
// not the one offered.
const QByteArray feed = R"(<?xml version="1.0"?>
<rss version="2.0" xmlns:sparkle="http://www.andymatuschak.org/xml-namespaces/sparkle">
  <channel>
    <item><title>1.9</title><sparkle:shortVersionString>1.9</sparkle:shortVersionString>
      <link>https://www.example.test/download/1.9</link></item>
    <item><title>1.10</title><sparkle:shortVersionString>1.10</sparkle:shortVersionString>
      <link>https://www.example.test/download/1.10</link></item>
    <item><title>9.0 over http</title><sparkle:shortVersionString>9.0</sparkle:shortVersionString>
      <link>http://www.example.test/download/9.0</link></item>
  </channel>
</rss>)";

TEST(AppcastItem, NewestReleaseWithAnHttpsPage)
{
    const auto newest = AppcastItem::newestIn(feed);
    ASSERT_TRUE(newest);
    EXPECT_EQ(newest->version, QStringLiteral("1.10")) << "a release without an https page is not offered";
    EXPECT_EQ(newest->downloadPage, QUrl(QStringLiteral("https://www.example.test/download/1.10")));
    // An item with neither a version nor a link, in a document that is never closed, gives no
    // release.
    EXPECT_FALSE(AppcastItem::newestIn("<rss><channel><item><title>x</title></item>"));
    EXPECT_FALSE(AppcastItem::newestIn("not xml at all"));
    // Versions compare part by part as numbers: 10 beats 9, although "1.10" sorts before "1.9" as
    // text, and missing trailing parts count as zero.
    EXPECT_GT(AppcastItem::compareVersions(QStringLiteral("1.10"), QStringLiteral("1.9")), 0);
    EXPECT_EQ(AppcastItem::compareVersions(QStringLiteral("1.0"), QStringLiteral("1.0.0")), 0);
}

// Answers every request with the feed and remembers the request line.
class FeedServer : public QTcpServer {
public:
    QByteArray lastRequestLine;

    FeedServer()
    {
        // Listens on a port the system picks; address() reads it back, so tests never clash over a
        // fixed port.
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    const QByteArray request = socket->readAll();
                    // Keeps only the text before the first CRLF, e.g. "GET /appcast.xml?cb=123
                    // HTTP/1.1".
                    lastRequestLine = request.left(request.indexOf("\r\n"));
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/rss+xml\r\nContent-Length: "
                                  + QByteArray::number(feed.size()) + "\r\nConnection: close\r\n\r\n" + feed);
                    socket->disconnectFromHost();
                });
            }
        });
    }
    QString address() const { return QStringLiteral("http://127.0.0.1:%1/appcast.xml").arg(serverPort()); }
};

TEST(UpdateChecker, ChecksTheFeedAndReportsANewerRelease)
{
    FeedServer server;
    AppConfiguration configuration = AppConfiguration::builtIn();
    configuration.set(configurationkey::updateFeedUrl, server.address());
    configuration.set(configurationkey::shortVersion, QStringLiteral("1.0.0"));
    UpdateChecker checker(configuration);
    // Plain http is accepted here because the feed is on the loopback address.
    ASSERT_TRUE(checker.canCheckForUpdates());

    checker.checkForUpdates();
    EXPECT_FALSE(checker.canCheckForUpdates()) << "no second check while one runs";
    ASSERT_TRUE(testsupport::waitUntil([&] { return checker.canCheckForUpdates(); }));
    EXPECT_TRUE(checker.updateAvailable());
    EXPECT_EQ(checker.resultText(), QStringLiteral("Vuruvizid 1.10 is available. You have 1.0.0."));
    EXPECT_TRUE(server.lastRequestLine.startsWith("GET /appcast.xml?cb=")) << server.lastRequestLine.constData();

    // 2.0 is newer than the feed's 1.10, so the second checker finds nothing to offer.
    configuration.set(configurationkey::shortVersion, QStringLiteral("2.0"));
    UpdateChecker current(configuration);
    current.checkForUpdates();
    ASSERT_TRUE(testsupport::waitUntil([&] { return current.canCheckForUpdates(); }));
    EXPECT_FALSE(current.updateAvailable());
}

TEST(UpdateChecker, PlainHttpFeedOffTheLoopbackIsRefused)
{
    AppConfiguration configuration = AppConfiguration::builtIn();
    configuration.set(configurationkey::updateFeedUrl, QStringLiteral("http://updates.example.test/appcast.xml"));
    // Plain http to a host off the loopback is refused before any request is made.
    EXPECT_FALSE(UpdateChecker(configuration).canCheckForUpdates());
    EXPECT_FALSE(UpdateChecker(AppConfiguration::builtIn()).canCheckForUpdates());
}

} // namespace
