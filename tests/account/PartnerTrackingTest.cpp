// The partner-tracking client against the fake service: the attribution
// address, the defaults and the fill rule, the install id, the browser code
// and the install-complete post.
#include "account/BrowserCode.h"
#include "account/ParterTrackingAPIService.h"
#include "account/TrackingServiceError.h"
#include "shared/model/DecodingError.h"
#include "shared/storage/UserDefaultsHelper.h"

#include "AccountsServer.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <QDateTime>

namespace {

// Each test gets a temporary home for the stored defaults and its own test server, and it is
// skipped when the server cannot start.
class PartnerTracking : public testing::Test {
protected:
    void SetUp() override
    {
        if (!server.problem().empty())
            GTEST_SKIP() << server.problem();
    }

    // A new service is made for each call, with a browser lookup that adds one to browserLookups
    // and returns the browser member, so tests can see whether a lookup happened.
    ParterTrackingAPIService service()
    {
        return ParterTrackingAPIService(network, server.url("/api/tracking/vuruvizid"),
                                        server.url("/desktop/install_complete"), userDefaults, [this] {
                                            ++browserLookups;
                                            return browser;
                                        });
    }
    // Every fetch passes the same download time, so each request carries the same downloadedDate.
    TrackingResponse fetch() { return testsupport::runTask(service().fetchTrackingData(Date::fromUnixSeconds(1740816309))); }
    // Reads the install id kept under installId, or an empty string if none has been kept yet.
    QString storedInstallId() const { return userDefaults->storedString(UserDefaultsKey::installId).value_or(QString()); }

    // home is declared before userDefaults, so the temporary home exists by the time the defaults
    // object is made.
    testsupport::TemporaryHome home;
    AccountsServer server;
    QNetworkAccessManager network;
    std::shared_ptr<UserDefaultsHelper> userDefaults = std::make_shared<UserDefaultsHelper>(UserDefaults::standard());
    // This is what the lookup returns when the service names no browser; firefox-esr.desktop maps
    // to FF.
    std::optional<QString> browser = QStringLiteral("firefox-esr.desktop");
    int browserLookups = 0;
};

TEST_F(PartnerTracking, AttributionAddressCarriesTheDateThenLooseMatching)
{
    // The .75 fraction is dropped: downloadedDate keeps whole seconds in UTC, and
    // loosematching=true follows it.
    const auto url = service().attributionURL(Date::fromUnixSeconds(1740816309.75));
    ASSERT_TRUE(url);
    EXPECT_EQ(url->query(), QStringLiteral("downloadedDate=2025-03-01T08:05:09Z&loosematching=true"));
    EXPECT_EQ(url->path(), QStringLiteral("/api/tracking/vuruvizid"));
    // A clear-text address to a host other than loopback gives no attribution address, just as
    // with the accounts client.
    const ParterTrackingAPIService clearText(network, "http://tracking.example.test/api/tracking/vuruvizid", "", userDefaults);
    EXPECT_FALSE(clearText.attributionURL(Date()));
}

TEST_F(PartnerTracking, NoContentGivesExactlyTheEightDefaults)
{
    const TrackingResponse record = fetch();
    const QString installId = storedInstallId();
    // The install id is made of 36 upper-case characters.
    ASSERT_EQ(installId.size(), 36);
    EXPECT_EQ(installId, installId.toUpper());
    // With no content from the service, each of the eight fields gets a default: four take
    // DEFAULT_REDIRECT_TRACKING, mkey2 takes the install id, HostBrowser takes the code of the
    // looked-up browser, and src and software take fixed values.
    EXPECT_EQ(nlohmann::json(record), nlohmann::json({{"mkey5", "DEFAULT_REDIRECT_TRACKING"},
                                                      {"mkey1", "DEFAULT_REDIRECT_TRACKING"},
                                                      {"cmp", "DEFAULT_REDIRECT_TRACKING"},
                                                      {"key1", "DEFAULT_REDIRECT_TRACKING"},
                                                      {"src", "JXRDPE"},
                                                      {"mkey2", installId.toStdString()},
                                                      {"HostBrowser", "FF"},
                                                      {"software", "vuruvizid"}}));
    // The install id is made once: the next answer carries the same.
    EXPECT_EQ(fetch().mkey2, installId.toStdString());
    EXPECT_EQ(storedInstallId(), installId);
    const auto requests = server.requestsTo("/api/tracking/vuruvizid");
    // Two fetches make two requests; keeping the install id does not skip the request.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0]["query"], "downloadedDate=2025-03-01T08:05:09Z&loosematching=true");
}

TEST_F(PartnerTracking, FillRuleKeepsWhatTheServiceSentAndOwnsMkey2)
{
    // The service's empty src is kept and its mkey2 is replaced by the install id. The unknown key
    // is ignored, and utm_medium is read into utmMedium.
    server.script("/api/tracking/vuruvizid", 200, R"({"src":"","mkey2":"theirs","utm_medium":"cpc","unknown":5})");
    const TrackingResponse record = fetch();
    EXPECT_EQ(record.src, "");
    EXPECT_EQ(record.mkey2, storedInstallId().toStdString());
    EXPECT_EQ(record.utmMedium, "cpc");
    for (const auto& field : {record.mkey5, record.mkey1, record.cmp, record.key1})
        EXPECT_EQ(field, "DEFAULT_REDIRECT_TRACKING");
    EXPECT_EQ(record.hostBrowser, "FF");
    EXPECT_EQ(record.software, "vuruvizid");
    // gclid is optional and stays absent when the answer has none.
    EXPECT_FALSE(record.gclid);
    // The service named no browser, so one lookup filled HostBrowser.
    EXPECT_EQ(browserLookups, 1);

    server.script("/api/tracking/vuruvizid", 200, R"({"HostBrowser":"CH","software":"other"})");
    const TrackingResponse kept = fetch();
    EXPECT_EQ(kept.hostBrowser, "CH");
    EXPECT_EQ(kept.software, "other");
    EXPECT_EQ(browserLookups, 1) << "a browser the service named is not looked up";
}

TEST_F(PartnerTracking, OtherAnswersFail)
{
    // 201, 304, 404 and 500 alike end as serverError carrying their own status.
    for (const int status : {201, 304, 404, 500}) {
        server.script("/api/tracking/vuruvizid", status, "{}");
        try {
            fetch();
            ADD_FAILURE() << status << " succeeded";
        } catch (const TrackingServiceError& error) {
            EXPECT_EQ(error.errorCase(), TrackingServiceError::Case::serverError);
            EXPECT_EQ(error.statusCode(), status);
        }
    }
    // A 200 answer fails decoding when a field is not text, as with a number for src, or when the
    // body is an array rather than an object.
    server.script("/api/tracking/vuruvizid", 200, R"({"src":5})");
    EXPECT_THROW(fetch(), DecodingError);
    server.script("/api/tracking/vuruvizid", 200, R"([1])");
    EXPECT_THROW(fetch(), DecodingError);
}

TEST_F(PartnerTracking, InstallCompletePostsTheRecordAsJson)
{
    // Only three fields are set, and the body below carries just those three, so the fields left
    // unset are not sent.
    TrackingResponse record;
    record.src = "JXRDPE";
    record.mkey2 = "ID-1";
    record.utmMedium = "cpc";
    testsupport::runTask(service().sendInstallComplete(record));
    const auto requests = server.requestsTo("/desktop/install_complete");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0]["method"], "POST");
    EXPECT_EQ(requests[0]["headers"]["Content-Type"], "application/json");
    EXPECT_EQ(nlohmann::json::parse(requests[0]["body"].get<std::string>()),
              nlohmann::json({{"src", "JXRDPE"}, {"mkey2", "ID-1"}, {"utm_medium", "cpc"}}));

    // A 503 on the post ends in a TrackingServiceError with that status.
    server.script("/desktop/install_complete", 503);
    try {
        testsupport::runTask(service().sendInstallComplete(record));
        ADD_FAILURE() << "503 succeeded";
    } catch (const TrackingServiceError& error) {
        EXPECT_EQ(error.statusCode(), 503);
    }
}

TEST(BrowserCodes, ByIdentifierWhateverTheCase)
{
    // Matching by identifier ignores letter case, and desktop file names map as well; an unknown
    // browser, or none at all, gets SF.
    const std::pair<std::optional<QString>, QString> cases[] = {
        {QStringLiteral("com.Google.Chrome"), "CH"},          {QStringLiteral("com.apple.Safari"), "SF"},
        {QStringLiteral("org.mozilla.firefox"), "FF"},        {QStringLiteral("com.microsoft.edgemac"), "ED"},
        {QStringLiteral("com.operasoftware.Opera"), "OP"},    {QStringLiteral("com.brave.Browser"), "BR"},
        {QStringLiteral("com.vivaldi.Vivaldi"), "VV"},        {QStringLiteral("com.duckduckgo.macos.browser"), "DD"},
        {QStringLiteral("company.thebrowser.Browser"), "AR"}, {QStringLiteral("firefox-esr.desktop"), "FF"},
        {QStringLiteral("google-chrome.desktop"), "CH"},      {QStringLiteral("org.gnome.Epiphany.desktop"), "SF"},
        {QStringLiteral("some.other.browser"), "SF"},         {std::nullopt, "SF"},
    };
    for (const auto& [identifier, code] : cases)
        EXPECT_EQ(browsercode::forIdentifier(identifier), code) << qPrintable(identifier.value_or("none"));
}

TEST(BrowserCodes, DefaultHandlerComesFromTheUsersMimeapps)
{
    // An empty temporary home has no mimeapps.list, so there is no default handler.
    testsupport::TemporaryHome home;
    EXPECT_FALSE(browsercode::defaultHttpsHandler());
    // text/html names firefox but the https line starts with google-chrome, and google-chrome is
    // the one returned: the first entry of the https line.
    home.writeFile(".config/mimeapps.list",
                   "[Default Applications]\ntext/html=firefox.desktop\n"
                   "x-scheme-handler/https=google-chrome.desktop;firefox.desktop;\n");
    EXPECT_EQ(browsercode::defaultHttpsHandler(), QStringLiteral("google-chrome.desktop"));
}

} // namespace
