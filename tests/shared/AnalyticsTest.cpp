/*
 * Exercises the analytics manager end to end against a loopback HTTP collector, alongside unit
 * checks of the event-info map, the JSON writer, tracking-response coding and error-text path
 * scrubbing. Each manager test builds an Installation, which holds a temporary home, an in-memory
 * keychain, a manual clock and a configuration, and calls start() to get a manager over that
 * state. Dropping a manager and starting another acts as an application restart over the same
 * stored data. A test points the event URL at a LocalCollector, triggers events and spins the Qt
 * loop with waitUntil until enough requests have been parsed. It then checks request lines,
 * headers and JSON bodies, and checks the log through LogCapture.
 */
#include "platform/MemorySecretStore.h"
#include "shared/analytics/AnalyticsErrorText.h"
#include "shared/analytics/AnalyticsEventInfo.h"
#include "shared/analytics/AnalyticsJsonWriter.h"
#include "shared/analytics/ElasticAnalyticsManager.h"
#include "shared/analytics/TrackingResponse.h"
#include "shared/logging/LogCapture.h"
#include "shared/model/JsonCoding.h"
#include "shared/network/IdentifiedRequest.h"
#include "shared/storage/KeychainHelper.h"
#include "shared/time/ManualTimeProvider.h"

#include "support/QtTestLoop.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>

namespace {

// 2025-01-01 00:00:00.125 UTC (the test runs with TZ=UTC).
constexpr double newYear2025 = 757'382'400.125;

// Constant machine identifiers let bodies be compared as exact text; firstLaunchDate is 86,400
// seconds before the clock's starting instant, which agrees with daysSinceFirstLaunch returning 1
// and the "Age" of 1 in the expected launch body.
class FixedSystemIDs final : public SystemIDProviding {
public:
    QString hardwareUUID() const override { return QStringLiteral("0F1E2D3C-4B5A-4968-8776-655443322110"); }
    Date firstLaunchDate() const override { return Date(757'296'000); }
    int daysSinceFirstLaunch() const override { return 1; }
    QString computerName() const override { return QStringLiteral("ada-laptop"); }
    QString osVersion() const override { return QStringLiteral("Debian GNU/Linux 12"); }
    QString primaryMACAddress() const override { return QStringLiteral("aa:bb:cc:dd:ee:ff"); }
    std::int64_t osBuild() const override { return 0; }
};

// One request as the collector parsed it; because headers go through QMap::insert, a repeated
// header keeps only its last value.
struct ReceivedRequest {
    QByteArray requestLine;
    QMap<QByteArray, QByteArray> headers; // lower-case names
    QByteArray body;
};

// A one-request-per-connection HTTP collector on 127.0.0.1.
class LocalCollector : public QTcpServer {
public:
    // The same status, answer body and raw extra header lines are replayed for every request; each
    // extra header line must end in CRLF, because it is spliced into the response head as is.
    explicit LocalCollector(int status = 200, QByteArray answer = "ok", QByteArray extraHeaders = {})
        : m_status(status)
        , m_answer(std::move(answer))
        , m_extraHeaders(std::move(extraHeaders))
    {
        // No port is given, so the system picks a free one; address() reports it through
        // serverPort().
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal can stand for several queued connections, so the loop
            // drains them all.
            while (QTcpSocket* socket = nextPendingConnection())
                serve(socket);
        });
    }

    QString address() const { return QStringLiteral("http://127.0.0.1:%1/events").arg(serverPort()); }
    // Filled in the order request bodies complete, not the order connections arrive; tests wait on
    // its size.
    QList<ReceivedRequest> requests;

private:
    // Bytes are collected per socket across readyRead calls, because a request may arrive in
    // pieces; the handler returns early until the blank line ending the headers and Content-Length
    // bytes of body are both present. Example: if the header block ends at index 100 and
    // Content-Length is 20, nothing is answered until the buffer holds 124 bytes (100, plus 4 for
    // CRLFCRLF, plus 20).
    void serve(QTcpSocket* socket)
    {
        // Held by shared_ptr so the buffer lives inside the lambda's captures for as long as the
        // connection does.
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            buffer->append(socket->readAll());
            const qsizetype headerEnd = buffer->indexOf("\r\n\r\n");
            if (headerEnd < 0)
                return;
            ReceivedRequest request;
            // Split on LF only; the trimmed() calls below remove the CR left at the end of each
            // CRLF line.
            const QList<QByteArray> lines = buffer->left(headerEnd).split('\n');
            request.requestLine = lines.value(0).trimmed();
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const qsizetype colon = lines[i].indexOf(':');
                // colon > 0 skips lines with no colon and lines that begin with one.
                if (colon > 0)
                    request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
            }
            // A missing or non-numeric Content-Length reads as 0, so a bodyless request completes
            // as soon as its headers do.
            const qsizetype length = request.headers.value("content-length").toLongLong();
            if (buffer->size() < headerEnd + 4 + length)
                return;
            request.body = buffer->mid(headerEnd + 4, length);
            requests.append(request);
            // "Connection: close" followed by disconnectFromHost limits each connection to one
            // exchange; the extra headers go in just before it.
            socket->write("HTTP/1.1 " + QByteArray::number(m_status) + " Status\r\nContent-Length: "
                          + QByteArray::number(m_answer.size()) + "\r\n" + m_extraHeaders
                          + "Connection: close\r\n\r\n" + m_answer);
            socket->disconnectFromHost();
        });
        // deleteLater defers freeing the socket until control is back in the event loop, outside
        // the socket's own signal handling.
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

    int m_status;
    QByteArray m_answer;
    QByteArray m_extraHeaders;
};

// One installation: its settings file and keychain survive "restarts".
struct Installation {
    // The members of one Installation are shared by every manager start() creates, so stored
    // markers and settings outlive any single manager.
    testsupport::TemporaryHome home;
    std::shared_ptr<platform::MemorySecretStore> keychainStore = std::make_shared<platform::MemorySecretStore>();
    // The clock stays at its starting value until a test calls advance(), which keeps the
    // timestamps in the bodies fixed.
    std::shared_ptr<ManualTimeProvider> clock = std::make_shared<ManualTimeProvider>(Date(newYear2025));
    // Tests edit this before calling start(); the restart loop below changes the version between
    // starts.
    AppConfiguration configuration = AppConfiguration::builtIn();

    // Each call builds a new manager over the same secret store, clock and settings, which counts
    // as one launch. The C locale is used here; the launch-body test expects Country "ZZ" under
    // it, and a test that installs an English/US locale expects "US".
    std::unique_ptr<ElasticAnalyticsManager> start()
    {
        auto manager = std::make_unique<ElasticAnalyticsManager>(
            std::make_shared<FixedSystemIDs>(), clock, configuration, UserDefaults::standard(),
            std::make_shared<KeychainHelper>(keychainStore, nullptr));
        manager->setLocaleSource([] { return QLocale::c(); });
        return manager;
    }
    // Reads the install marker directly from the in-memory store under the manager's account name;
    // nullopt means none is stored, and the error text is ignored.
    std::optional<QByteArray> keychainMarker()
    {
        QString error;
        return keychainStore->lookup(QLatin1String(ElasticAnalyticsManager::installMarkerAccount), &error);
    }
    // The same marker as held in the settings file, which one restart case deletes.
    std::optional<QString> settingsMarker() { return UserDefaults::standard().string(QStringLiteral("installMarker")); }
};

// A malformed body makes nlohmann throw, which fails the calling test.
nlohmann::json parse(const QByteArray& body)
{
    return nlohmann::json::parse(body.toStdString());
}

// The first start must store a marker in both the keychain and the settings; the restart cases
// then run in order, and each depends on the state the one before it left.
TEST(ElasticAnalyticsManager, LaunchKindAcrossRestarts)
{
    Installation installation;
    auto fresh = installation.start();
    EXPECT_EQ(fresh->launchKind(), QStringLiteral("InstallFirstRun"));
    ASSERT_TRUE(installation.keychainMarker().has_value());
    EXPECT_EQ(installation.settingsMarker(), QString::fromUtf8(*installation.keychainMarker()));
    // The same length as the hardware UUID text above, 36 characters.
    EXPECT_EQ(installation.keychainMarker()->size(), 36);
    // The first manager is destroyed before any restart so that only one manager works over the
    // state at a time.
    fresh.reset();

    struct Restart {
        const char* what;
        std::function<void()> before;
        QString launchKind;
    };
    const QList<Restart> restarts = {
        {"plain restart", [] {}, QStringLiteral("Launch")},
        {"new version", [&] { installation.configuration.set(configurationkey::shortVersion, QStringLiteral("1.1.0")); },
         QStringLiteral("UpdateFirstRun")},
        {"same version again", [] {}, QStringLiteral("Launch")},
        {"version removed", [&] { installation.configuration.remove(configurationkey::shortVersion); },
         QStringLiteral("UpdateFirstRun")},
        {"settings deleted, keychain kept", [] { QFile::remove(UserDefaults::standard().filePath()); },
         QStringLiteral("AlreadyInstalled")},
        {"after the reinstall", [] {}, QStringLiteral("Launch")},
    };
    for (const Restart& restart : restarts) {
        restart.before();
        // The manager returned by start() is destroyed at the end of this full expression, so each
        // iteration is a whole launch and shutdown.
        EXPECT_EQ(installation.start()->launchKind(), restart.launchKind) << restart.what;
    }
    // The surviving keychain marker was copied back into the settings.
    EXPECT_EQ(installation.settingsMarker(), QString::fromUtf8(*installation.keychainMarker()));
}

// The whole body is compared as text, so key order, two-space indentation, " : " separators and
// escaped slashes are all checked, as LayoutOfEveryKind checks for writeAnalyticsJson; only
// InstallId and SessionID change per run, so they are read back and substituted in.
TEST(ElasticAnalyticsManager, LaunchEventBodyAndHeadersAreExact)
{
    Installation installation;
    LocalCollector collector;
    installation.configuration.set(configurationkey::analyticsEventUrl, collector.address());
    installation.configuration.set(configurationkey::analyticsEventToken, QStringLiteral("dGVzdDp0b2tlbg=="));
    auto manager = installation.start();
    TrackingResponse tracking;
    tracking.src = "JXRDPE";
    tracking.utmMedium = "cpc";
    tracking.hostBrowser = "FF";
    manager->setTrackingResponse(tracking);

    manager->trackLaunch();
    ASSERT_TRUE(testsupport::waitUntil([&] { return collector.requests.size() == 1; }));

    const ReceivedRequest& request = collector.requests[0];
    EXPECT_EQ(request.requestLine, QByteArray("POST /events HTTP/1.1"));
    EXPECT_EQ(request.headers.value("content-type"), QByteArray("application/json"));
    // The configured token is sent unchanged after "Basic ".
    EXPECT_EQ(request.headers.value("authorization"), QByteArray("Basic dGVzdDp0b2tlbg=="));

    const auto installId = UserDefaultsHelper().storedString(UserDefaultsKey::installId);
    ASSERT_TRUE(installId.has_value());
    // The session ID is created per event, so the only place to learn it is the body itself.
    const QString sessionId = QString::fromStdString(parse(request.body)["Data"]["SessionID"].get<std::string>());
    EXPECT_EQ(sessionId.size(), 36);
    // The Timestamp fraction .1250000 is the .125 of the clock's start value written to seven
    // digits; Tracking holds only the three fields that were set, under their JSON spellings.
    const QString expected = QStringLiteral(R"({
  "Data" : {
    "Age" : 1,
    "Country" : "ZZ",
    "InstallDate" : "2024-12-31",
    "InstallId" : "%1",
    "MachineId" : "0F1E2D3C-4B5A-4968-8776-655443322110",
    "OsBit" : "64bit",
    "OsBuild" : 0,
    "OsVersion" : "Debian GNU\/Linux 12",
    "PhysicalMAC" : "aa:bb:cc:dd:ee:ff",
    "Platform" : "prod",
    "SessionID" : "%2",
    "Timestamp" : "2025-01-01 00:00:00.1250000",
    "Tracking" : {
      "HostBrowser" : "FF",
      "src" : "JXRDPE",
      "utm_medium" : "cpc"
    }
  },
  "EventInfo" : {
    "EventVersion" : 1,
    "Launch" : "InstallFirstRun",
    "ProductId" : "redivodivi",
    "Status" : "Success",
    "Trigger" : "Installer",
    "Type" : "Launch"
  }
})").arg(*installId, sessionId);
    EXPECT_EQ(QString::fromUtf8(request.body), expected);
}

// One manager sends two events: the persisted install ID is the same in both, while each event
// gets its own session ID.
TEST(ElasticAnalyticsManager, EventsShareTheInstallIdButNotTheSession)
{
    Installation installation;
    LocalCollector collector;
    installation.configuration.set(configurationkey::analyticsEventUrl, collector.address());
    auto manager = installation.start();
    // Replacing the locale source after start() still takes effect for later events, which is why
    // Country becomes "US".
    manager->setLocaleSource([] { return QLocale(QLocale::English, QLocale::UnitedStates); });

    manager->trackError(QStringLiteral("MalwareScanner"), QStringLiteral("-3"), QStringLiteral("no definitions"),
                        QStringLiteral("MalwareScannerInit"));
    manager->trackLaunch();
    ASSERT_TRUE(testsupport::waitUntil([&] { return collector.requests.size() == 2; }));

    // The two requests may finish in either order, so they are keyed by event type rather than by
    // position.
    std::map<std::string, nlohmann::json> byType;
    for (const ReceivedRequest& request : collector.requests) {
        EXPECT_FALSE(request.headers.contains("authorization")); // no token configured
        const nlohmann::json body = parse(request.body);
        byType[body["EventInfo"]["Type"].get<std::string>()] = body;
    }
    const nlohmann::json& error = byType.at("Error");
    const nlohmann::json& launch = byType.at("Launch");
    EXPECT_EQ(error["Data"]["InstallId"], launch["Data"]["InstallId"]);
    EXPECT_NE(error["Data"]["SessionID"], launch["Data"]["SessionID"]);
    EXPECT_EQ(error["Data"]["Country"], "US");
    // No tracking response was set, so the Error body carries no Tracking key at all.
    EXPECT_FALSE(error["Data"].contains("Tracking"));
    // Error events carry Status "Fail" and the launch kind of this first run, and the four
    // trackError arguments appear in order as ErrorType, ErrorCode, ErrorMessage and FeatureName.
    EXPECT_EQ(error["EventInfo"],
              nlohmann::json({{"Type", "Error"}, {"Status", "Fail"}, {"EventVersion", 1}, {"ProductId", "redivodivi"},
                              {"Launch", "InstallFirstRun"}, {"ErrorType", "MalwareScanner"}, {"ErrorCode", "-3"},
                              {"ErrorMessage", "no definitions"}, {"FeatureName", "MalwareScannerInit"}}));
}

// The second call counts as a new day only from a full 86,400 seconds on: 86,399 seconds later
// sends one event, 86,400 sends two, and a clock moved back 60 seconds also sends one.
TEST(ElasticAnalyticsManager, DailyActivityIsSentAtMostOncePerDay)
{
    struct Case {
        double secondsLater;
        int events;
    };
    for (const Case& testCase : {Case{86'399, 1}, Case{86'400, 2}, Case{-60, 1}}) {
        Installation installation;
        LocalCollector collector;
        installation.configuration.set(configurationkey::analyticsEventUrl, collector.address());
        auto manager = installation.start();

        manager->trackDailyActivity(true, std::nullopt);
        installation.clock->advance(testCase.secondsLater);
        manager->trackDailyActivity(false, QStringLiteral("Premium"));
        ASSERT_TRUE(testsupport::waitUntil([&] { return collector.requests.size() == testCase.events; }));
        // waitUntil returns as soon as the expected count is reached; the extra 50 ms gives a
        // surplus request time to arrive so that an overcount fails the next check.
        testsupport::processEventsFor(std::chrono::milliseconds(50));
        EXPECT_EQ(collector.requests.size(), testCase.events) << testCase.secondsLater;

        const nlohmann::json first = parse(collector.requests[0].body)["EventInfo"];
        EXPECT_EQ(first["Type"], "DailyActivity");
        EXPECT_EQ(first["IsAnonymous"], true);
        // The first call passed no product name, so the key is absent rather than empty.
        EXPECT_FALSE(first.contains("ProductName"));
        if (testCase.events == 2)
            EXPECT_EQ(parse(collector.requests[1].body)["EventInfo"]["ProductName"], "Premium");
    }
}

// The collector answers 500, and the test waits for the resulting non-2xx log line before checking
// what the log holds.
TEST(ElasticAnalyticsManager, LogsNeitherIdentifiersNorTokenAndReportsFailures)
{
    Installation installation;
    LocalCollector collector(500, "collector broke");
    installation.configuration.set(configurationkey::analyticsEventUrl, collector.address());
    installation.configuration.set(configurationkey::analyticsEventToken, QStringLiteral("c2VjcmV0"));
    auto manager = installation.start();
    TrackingResponse tracking;
    tracking.mkey2 = "INSTALL-ID-IN-TRACKING";
    tracking.uid = "person-42";
    manager->setTrackingResponse(tracking);

    LogCapture capture;
    manager->trackLaunch();
    ASSERT_TRUE(testsupport::waitUntil([&] { return capture.contains(QStringLiteral("non-2xx")); }));

    const QString installId = *UserDefaultsHelper().storedString(UserDefaultsKey::installId);
    // None of these values may appear anywhere in the captured log: the hardware UUID's first
    // group, the MAC, the install ID, two tracking fields and the token.
    for (const QString& secret : {QStringLiteral("0F1E2D3C"), QStringLiteral("aa:bb:cc:dd:ee:ff"), installId,
                                  QStringLiteral("person-42"), QStringLiteral("INSTALL-ID-IN-TRACKING"),
                                  QStringLiteral("c2VjcmV0")})
        EXPECT_FALSE(capture.contains(secret)) << qPrintable(secret);
    // The payload is still logged with its structure, and identifier values are replaced by
    // "<redacted>".
    EXPECT_TRUE(capture.contains(QStringLiteral("\"Type\" : \"Launch\"")));
    EXPECT_TRUE(capture.contains(QStringLiteral("\"MachineId\" : \"<redacted>\"")));
    // The failure line comes right after the collector address and a newline, and it gives the
    // status and the collector's answer text.
    EXPECT_TRUE(capture.contains(collector.address() + QStringLiteral("\nAnalytics POST non-2xx: status 500 body: collector broke")));
    // The collector itself got the real values.
    EXPECT_EQ(parse(collector.requests[0].body)["Data"]["Tracking"]["uid"], "person-42");
}

TEST(ElasticAnalyticsManager, SendsOnlyToHttpsOrALoopbackCollector)
{
    struct Case {
        QString address;
        bool enabled;
    };
    const QList<Case> cases = {
        {QString(), false},
        {QStringLiteral("http://collector.example.com/events"), false},
        {QStringLiteral("ftp://127.0.0.1/events"), false},
        {QStringLiteral("not a url"), false},
        {QStringLiteral("https://collector.example.com/events"), true},
        {QStringLiteral("http://127.0.0.1:9/events"), true},
        {QStringLiteral("http://[::1]:9/events"), true},
    };
    for (const Case& testCase : cases) {
        Installation installation;
        installation.configuration.set(configurationkey::analyticsEventUrl, testCase.address);
        // The capture starts before start(), because the warning naming the APPEVENTURL key is
        // logged while the manager is built.
        LogCapture capture;
        auto manager = installation.start();
        EXPECT_EQ(manager->isEnabled(), testCase.enabled) << qPrintable(testCase.address);
        if (!testCase.enabled) {
            EXPECT_TRUE(capture.contains(QStringLiteral("APPEVENTURL"))) << qPrintable(testCase.address);
            manager->trackLaunch();
            // A disabled manager logs no payload when asked to track a launch.
            EXPECT_FALSE(capture.contains(QStringLiteral("Analytics payload")));
        }
    }
}

// An event carries the collector token and the machine's identifiers: a
// collector's 3xx is its answer, never followed to the address it names, and
// an answer larger than a collector ever sends is cut off, not read whole.
TEST(ElasticAnalyticsManager, NeverFollowsARedirectAndBoundsTheAnswer)
{
    // Declared outside the block so it still listens during the 200 ms wait after the redirecting
    // collector and its manager are gone.
    LocalCollector elsewhere;
    {
        Installation installation;
        // A 307 with an empty body and a Location header that names the other collector.
        LocalCollector redirecting(307, "", "Location: " + elsewhere.address().toUtf8() + "\r\n");
        installation.configuration.set(configurationkey::analyticsEventUrl, redirecting.address());
        installation.configuration.set(configurationkey::analyticsEventToken, QStringLiteral("c2VjcmV0"));
        auto manager = installation.start();
        // requestFinished is counted rather than collector requests, because a failed or
        // redirected exchange still ends with it.
        QSignalSpy finished(manager.get(), &ElasticAnalyticsManager::requestFinished);
        LogCapture capture;
        manager->trackLaunch();
        ASSERT_TRUE(testsupport::waitUntil([&] { return finished.count() == 1; }));
        EXPECT_EQ(redirecting.requests.size(), 1);
        // The 307 is reported as a non-2xx outcome, not followed.
        EXPECT_TRUE(capture.contains(QStringLiteral("Analytics POST non-2xx: status 307")));
    }
    testsupport::processEventsFor(std::chrono::milliseconds(200));
    EXPECT_TRUE(elsewhere.requests.isEmpty());

    Installation installation;
    // The answer is one byte over maximumAnswerBytes; the expected log line gives the limit as
    // 262144 bytes.
    LocalCollector oversize(500, QByteArray(identifiedrequest::maximumAnswerBytes + 1, 'x'));
    installation.configuration.set(configurationkey::analyticsEventUrl, oversize.address());
    auto manager = installation.start();
    QSignalSpy finished(manager.get(), &ElasticAnalyticsManager::requestFinished);
    LogCapture capture;
    manager->trackLaunch();
    ASSERT_TRUE(testsupport::waitUntil([&] { return finished.count() == 1; }));
    EXPECT_TRUE(capture.contains(QStringLiteral("Analytics POST answer dropped: larger than 262144 bytes")));
    // No run of the answer's bytes reaches the log.
    EXPECT_FALSE(capture.contains(QStringLiteral("xxxxxxxx")));
}

// An error event says what kind of failure it was, never which files: the
// paths in the message, the home folder's first, become "<path>".
TEST(ElasticAnalyticsManager, ErrorEventsCarryNoPaths)
{
    // withoutPaths is checked directly with a fixed home first, then through trackError with the
    // test's real home folder.
    struct Case {
        QString message;
        QString sent;
    };
    const QString home = QStringLiteral("/home/Ada Lovelace");
    // The cases cover a path under home, an absolute path elsewhere, a relative path that ends at
    // the first space, a file URL, text with no path and empty text.
    const Case cases[] = {
        {QStringLiteral("Failed to enumerate directory /home/Ada Lovelace/Downloads"),
         QStringLiteral("Failed to enumerate directory <path>")},
        {QStringLiteral("Failed to load dynamic library.\n\nPath: /opt/app/lib/libkwscan.dylib\n\nError: gone"),
         QStringLiteral("Failed to load dynamic library.\n\nPath: <path>\n\nError: gone")},
        {QStringLiteral("cannot open 'Documents/tax 2024.pdf' (file:///tmp/x)"),
         QStringLiteral("cannot open '<path> 2024.pdf' (<path>)")},
        {QStringLiteral("Error code: -5"), QStringLiteral("Error code: -5")},
        {QString(), QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(analyticserrortext::withoutPaths(c.message, home), c.sent) << qPrintable(c.message);

    // Through the real sender, with the test's own home in the message.
    Installation installation;
    LocalCollector collector;
    installation.configuration.set(configurationkey::analyticsEventUrl, collector.address());
    auto manager = installation.start();
    const QString homeFolder = installation.home.path();
    manager->trackError(QStringLiteral("Scan"), QStringLiteral("2"),
                        QStringLiteral("Failed to enumerate directory ") + homeFolder + QStringLiteral("/Downloads"),
                        QStringLiteral("SecurityScan"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return collector.requests.size() == 1; }));
    const auto eventInfo = parse(collector.requests[0].body)["EventInfo"];
    EXPECT_EQ(eventInfo["ErrorMessage"], "Failed to enumerate directory <path>");
    EXPECT_EQ(eventInfo["ErrorType"], "Scan");
    // The raw body must not contain the home folder anywhere, not only in ErrorMessage.
    EXPECT_FALSE(collector.requests[0].body.contains(homeFolder.toUtf8()));
}

// The probe server takes a free port and closes at the end of its scope, so the POST goes to a
// port where nothing listens and must be logged as a failure.
TEST(ElasticAnalyticsManager, ConnectionFailureIsLogged)
{
    Installation installation;
    quint16 closedPort = 0;
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        closedPort = probe.serverPort();
    }
    installation.configuration.set(configurationkey::analyticsEventUrl,
                                   QStringLiteral("http://127.0.0.1:%1/events").arg(closedPort));
    auto manager = installation.start();
    LogCapture capture;
    manager->trackLaunch();
    ASSERT_TRUE(testsupport::waitUntil([&] { return capture.contains(QStringLiteral("Analytics POST failed: ")); }));
}

// A bare event info has only Type, Status, Launch, EventVersion 1 and ProductId; optional fields
// add keys only once set.
TEST(AnalyticsEventInfo, UnsetFieldsLeaveNoKeys)
{
    const AnalyticsEventInfo bare(QStringLiteral("PageView"), QStringLiteral("Success"), QStringLiteral("Launch"));
    nlohmann::json expected = {{"Type", "PageView"}, {"EventVersion", 1}, {"ProductId", "redivodivi"},
                               {"Launch", "Launch"}, {"Status", "Success"}};
    EXPECT_EQ(bare.dictionary(), expected);

    AnalyticsEventInfo full = bare;
    full.startupItemsNames = QStringList{QStringLiteral("Dropbox"), QStringLiteral("Slack")};
    full.isFirstActivation = false;
    full.junkFilesFoundGB = 3;
    const nlohmann::json map = full.dictionary();
    // 8 is the five base keys plus the three set fields; IsFirstActivation is present even though
    // false, so whether a field is set decides, not its value.
    EXPECT_EQ(map.size(), 8u);
    EXPECT_EQ(map["StartupItemsNames"], nlohmann::json({"Dropbox", "Slack"}));
    EXPECT_EQ(map["IsFirstActivation"], false);
    EXPECT_EQ(map["JunkFilesFoundGB"], 3);
}

// Input keys are deliberately unsorted ("b" before "a"); the writer sorts keys, puts each empty
// container's brackets on separate lines with a blank line between, escapes "/" as "\/" along with
// quotes and newlines, and writes non-ASCII text as raw UTF-8.
TEST(AnalyticsJsonWriter, LayoutOfEveryKind)
{
    const nlohmann::json value = {
        {"b", nlohmann::json::array()}, {"a", nlohmann::json::object()}, {"path", "/tmp/x \"q\"\n"},
        {"list", {1, 2.5, true}},        {"name", "Müller"},
    };
    EXPECT_EQ(writeAnalyticsJson(value),
              QByteArray("{\n  \"a\" : {\n\n  },\n  \"b\" : [\n\n  ],\n  \"list\" : [\n    1,\n    2.5,\n    true\n  ],\n"
                         "  \"name\" : \"M\xC3\xBCller\",\n  \"path\" : \"\\/tmp\\/x \\\"q\\\"\\n\"\n}"));
}

// Only set fields are encoded, under their JSON spellings, and an empty record gives {}. When
// reading, null counts as absent and unknown keys are ignored, while a known key of the wrong type
// or a non-object fails.
TEST(TrackingResponse, JsonKeysAndReading)
{
    TrackingResponse response;
    response.utmMedium = "cpc";
    response.hostBrowser = "SF";
    response.installdate = "2025-03-01";
    EXPECT_EQ(nlohmann::json(response),
              nlohmann::json({{"utm_medium", "cpc"}, {"HostBrowser", "SF"}, {"installdate", "2025-03-01"}}));
    EXPECT_EQ(nlohmann::json(TrackingResponse{}), nlohmann::json::object());

    const auto read = decodeJsonText<TrackingResponse>(R"({"src":"JXRDPE","uid":null,"extra":5,"utm_medium":"cpc"})");
    ASSERT_TRUE(read.ok());
    const TrackingResponse& record = read.value();
    EXPECT_EQ(record.src, "JXRDPE");
    EXPECT_EQ(record.utmMedium, "cpc");
    EXPECT_FALSE(record.uid.has_value());

    EXPECT_FALSE(decodeJsonText<TrackingResponse>(R"({"src":5})").ok());
    EXPECT_FALSE(decodeJsonText<TrackingResponse>(R"(["src"])").ok());
}

} // namespace
