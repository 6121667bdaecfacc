// The accounts client against the fake accounts service: where each request
// goes, what it carries, and how each answer ends.
#include "account/AccountsAPIError.h"
#include "account/AccountsAPIService.h"
#include "account/NetworkTransportError.h"
#include "account/TokenEndpointNetwork.h"
#include "shared/logging/LogCapture.h"
#include "shared/network/IdentifiedRequest.h"

#include "AccountsServer.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <QCoreApplication>
#include <QPointer>

#include <chrono>
#include <functional>
#include <thread>

namespace {

// Each test starts its own AccountsServer and is skipped, not failed, when that server could not
// start.
class AccountsAPI : public testing::Test {
protected:
    void SetUp() override
    {
        if (!server.problem().empty())
            GTEST_SKIP() << server.problem();
    }
    // The same base is passed for both addresses the service takes, so every request reaches the
    // test server.
    AccountsAPIService service(const QString& base) { return AccountsAPIService(network, base, base); }

    AccountsServer server;
    QNetworkAccessManager network;
};

// URL building needs no server. Each case gives the finalize and data addresses expected for a
// base, or empty strings where the service must build none.
TEST(AccountsAPIURLs, KeepTheBaseHostAndUseTheRequestsOwnPathAndQuery)
{
    QNetworkAccessManager network;
    struct Case {
        QString base;
        QString endSession;  // empty: no URL
        QString accountData;
    };
    const Case cases[] = {
        {"https://accounts.example.test", "https://accounts.example.test/api/account/sessions/current/finalize",
         "https://accounts.example.test/api/account/data?isIncludeModules=true"},
        // A path of the base's own is dropped; a query of the base is replaced for the data request.
        {"https://accounts.example.test:8443/base/path?keep=1",
         "https://accounts.example.test:8443/api/account/sessions/current/finalize?keep=1",
         "https://accounts.example.test:8443/api/account/data?isIncludeModules=true"},
        {"http://127.0.0.1:9/x", "http://127.0.0.1:9/api/account/sessions/current/finalize",
         "http://127.0.0.1:9/api/account/data?isIncludeModules=true"},
        // A bearer token never travels in the clear to another host, nor anywhere but http(s).
        {"http://accounts.example.test", "", ""},
        {"ftp://accounts.example.test", "", ""},
        {"not a url", "", ""},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        const AccountsAPIService service(network, c.base, c.base);
        const auto endSession = service.endSessionURL();
        const auto accountData = service.accountDataURL();
        // An absent optional is compared as an empty string, which matches the empty cells of the
        // table.
        EXPECT_EQ(endSession ? endSession->toString() : QString(), c.endSession) << qPrintable(c.base);
        EXPECT_EQ(accountData ? accountData->toString() : QString(), c.accountData) << qPrintable(c.base);
    }
}

TEST_F(AccountsAPI, FetchSendsTheBearerTokenAndDecodesOnlyTheDetails)
{
    // The answer has an extra detail field and a modules array; the reply keeps neither, as the
    // JSON comparison below shows.
    server.script("/api/account/data", 200,
                  R"({"details":{"id":"7","language":"de","status":3,"optin":false,"firstName":"A","lastName":"B",)"
                  R"("email":"a@b.test","extra":1},"modules":[1,2]})");
    const auto reply = testsupport::runTask(service(server.base()).fetchAccountData(QStringLiteral("token-1")));
    // The AccountDetails fields are in this order: id, language, status, optin, first name, last
    // name, email.
    EXPECT_EQ(reply.details, (AccountDetails{"7", "de", 3, false, "A", "B", "a@b.test"}));
    EXPECT_EQ(nlohmann::json(reply),
              nlohmann::json::parse(R"({"details":{"id":"7","language":"de","status":3,"optin":false,)"
                                    R"("firstName":"A","lastName":"B","email":"a@b.test"}})"));
    // requestsTo filters the server's full request log by path, so exactly one entry shows that a
    // single GET was made.
    const auto requests = server.requestsTo("/api/account/data");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0]["method"], "GET");
    EXPECT_EQ(requests[0]["query"], "isIncludeModules=true");
    EXPECT_EQ(requests[0]["headers"]["Authorization"], "Bearer token-1");
    EXPECT_EQ(requests[0]["headers"]["Accept"], "application/json");
}

TEST_F(AccountsAPI, AnswersEndInTheirOwnErrorCase)
{
    using Kind = FetchAccountDataError::Case;
    struct Case {
        int status;
        std::string body;
        Kind expected;
        int expectedStatus;
    };
    // A 2xx answer that does not decode (empty, missing optin, or with status as text) is
    // decodingFailed with status 0; the other statuses are badStatus carrying their code.
    const Case cases[] = {
        {204, "", Kind::decodingFailed, 0},
        {200, "", Kind::decodingFailed, 0},
        {200, R"({"details":{"id":"1","language":"en","status":1,"firstName":"A","lastName":"B","email":"e"}})",
         Kind::decodingFailed, 0},  // no "optin"
        {200, R"({"details":{"id":"1","language":"en","status":"1","optin":true,"firstName":"A","lastName":"B","email":"e"}})",
         Kind::decodingFailed, 0},  // "status" as text
        {200, R"({"profile":{}})", Kind::decodingFailed, 0},
        {401, R"({"error":"invalid_token"})", Kind::badStatus, 401},
        {500, "", Kind::badStatus, 500},
        {302, "", Kind::badStatus, 302},  // a redirect is not followed with a token
    };
    for (const Case& c : cases) {
        // Only the 302 row gets a Location header, pointing at /elsewhere on the same server, so
        // the check after the loop can see whether the redirect was followed.
        server.script("/api/account/data", c.status, c.body, 0,
                      c.status == 302 ? nlohmann::json{{"Location", server.url("/elsewhere").toStdString()}}
                                      : nlohmann::json::object());
        try {
            testsupport::runTask(service(server.base()).fetchAccountData(QStringLiteral("t")));
            // runTask returns normally only on success, which none of these answers may reach.
            ADD_FAILURE() << "status " << c.status << " " << c.body << " succeeded";
        } catch (const FetchAccountDataError& error) {
            EXPECT_EQ(error.errorCase(), c.expected) << c.status << " " << c.body;
            EXPECT_EQ(error.statusCode(), c.expectedStatus) << c.status;
        }
    }
    // No request reached /elsewhere, so the token was not carried along a redirect.
    EXPECT_TRUE(server.requestsTo("/elsewhere").empty());
}

// A profile is a few hundred bytes: a huge answer is cut off at the bound
// instead of being taken into memory, the fetch fails as a transport error,
// and the next fetch works as usual.
TEST_F(AccountsAPI, AnOversizeProfileIsStoppedAndTheFetchFails)
{
    // 64 MiB is far above the 262144-byte bound named in the message below, so stopping at the
    // bound leaves most of the answer unsent.
    constexpr qint64 answerBytes = 64 * 1024 * 1024;
    server.scriptLargeAnswer("/api/account/data", 200, answerBytes);
    try {
        testsupport::runTask(service(server.base()).fetchAccountData(QStringLiteral("t")));
        ADD_FAILURE() << "an oversize profile was taken";
    } catch (const NetworkTransportError& error) {
        EXPECT_LT(error.numericCode(), 0);
        EXPECT_NE(std::string(error.what()).find("larger than 262144 bytes"), std::string::npos) << error.what();
    }
    // The server records how many bytes it wrote before the client ended the answer; any number
    // below the full size shows that the client stopped reading.
    const qint64 sent = server.bytesSentOfLargeAnswer();
    ASSERT_GE(sent, 0) << "the server wrote no record of the answer";
    EXPECT_LT(sent, answerBytes);

    // The next fetch uses the same network manager and decodes normally, so the stop left nothing
    // behind that breaks later fetches.
    server.script("/api/account/data", 200,
                  R"({"details":{"id":"7","language":"de","status":3,"optin":false,"firstName":"A","lastName":"B","email":"e"}})");
    EXPECT_EQ(testsupport::runTask(service(server.base()).fetchAccountData(QStringLiteral("t"))).details.id, "7");
}

// The network thread reads an answer whether or not the application's own
// thread is free to look at it. While that thread is busy, the bound alone
// keeps an oversize answer out of memory: for the requests sent here and for
// the sign-in's token request alike.
TEST_F(AccountsAPI, ABusyApplicationTakesNoMoreOfAnOversizeAnswerThanTheBound)
{
    constexpr qint64 answerBytes = 64 * 1024 * 1024;
    const QString path = QStringLiteral("/api/account/data");
    const QNetworkRequest request{QUrl(server.url(path))};
    QNetworkRequest formRequest = request;
    formRequest.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    TokenEndpointNetwork tokenNetwork;
    // Both ways of sending get the same oversize answer: a GET through identifiedrequest::send and
    // a form POST through the token network. Each entry pairs a label for the messages with a
    // function that sends one request.
    const std::pair<const char*, std::function<QNetworkReply*()>> senders[] = {
        {"identified request", [&] { return identifiedrequest::send(network, request, "GET"); }},
        {"token request", [&] { return tokenNetwork.post(formRequest, QByteArray("grant_type=refresh_token")); }},
    };
    std::size_t answers = 0;
    for (const auto& [name, sendOne] : senders) {
        server.scriptLargeAnswer(path, 200, answerBytes);
        // QPointer becomes null if the reply is deleted elsewhere, so the deleteLater at the end
        // runs only on a reply that still exists.
        const QPointer<QNetworkReply> reply = sendOne();
        bool finished = false;
        bool stoppedAsOversize = false;
        // The slot captures the reply by value so it can ask wasStoppedAsOversize when the reply
        // finishes, and it captures the flags by reference for the checks below.
        QObject::connect(reply, &QNetworkReply::finished, [&, reply] {
            finished = true;
            stoppedAsOversize = identifiedrequest::wasStoppedAsOversize(*reply);
        });
        // Hand the request to the network thread, then keep this thread
        // busy for longer than that thread needs to read the whole answer.
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::seconds(2));

        EXPECT_TRUE(testsupport::waitUntil([&] { return finished; })) << name;
        EXPECT_TRUE(stoppedAsOversize) << name;
        // ++answers selects the first large answer's record on the first pass and the second one
        // on the next, since the server keeps every record in order.
        const qint64 sent = server.bytesSentOfLargeAnswer(++answers);
        ASSERT_GE(sent, 0) << name << ": the server wrote no record of the answer";
        EXPECT_LT(sent, answerBytes) << name;
        if (reply)
            reply->deleteLater();
    }
}

TEST_F(AccountsAPI, EndSessionStatusCases)
{
    LogCapture capture;
    // No body is given, because only the 500 status matters here.
    server.script("/api/account/sessions/current/finalize", 500);
    try {
        testsupport::runTask(service(server.base()).endSession(QStringLiteral("tok")));
        ADD_FAILURE() << "500 succeeded";
    } catch (const EndSessionError& error) {
        EXPECT_EQ(error.errorCase(), EndSessionError::Case::badStatus);
        EXPECT_EQ(error.statusCode(), 500);
        // A bad status has numeric code 0, while the invalid-address case below has 1.
        EXPECT_EQ(error.numericCode(), 0);
    }
    EXPECT_TRUE(capture.contains(QStringLiteral("Session finalize failed with status code: 500")));

    server.script("/api/account/sessions/current/finalize", 204);
    testsupport::runTask(service(server.base()).endSession(QStringLiteral("tok")));
    const auto requests = server.requestsTo("/api/account/sessions/current/finalize");
    // There are two entries, the failed 500 request and this one, so each call sent its own
    // finalize request.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1]["method"], "POST");
    EXPECT_EQ(requests[1]["headers"]["Authorization"], "Bearer tok");
    // The token travels only in the Authorization header; the POST body is empty.
    EXPECT_EQ(requests[1]["body"], "");

    try {
        testsupport::runTask(AccountsAPIService(network, "http://accounts.example.test", "http://accounts.example.test")
                                 .endSession(QStringLiteral("tok")));
        ADD_FAILURE() << "a clear-text address was used";
    } catch (const EndSessionError& error) {
        // An http address to a host other than loopback gives no URL, so the call fails with
        // invalidURL.
        EXPECT_EQ(error.errorCase(), EndSessionError::Case::invalidURL);
        EXPECT_EQ(error.numericCode(), 1);
    }
    // No log record may contain the token directly followed by a double quote, the way a quoted
    // value would appear in a message.
    EXPECT_FALSE(capture.contains(QStringLiteral("tok\"")));
}

// debugDescription nests the details' own text inside the response's text, with each field on its
// own indented line.
TEST(AccountDetailsText, ReadsLikeTheRecord)
{
    const AccountDataResponse response{{"7", "en", 2, true, "Ada", "L", "a@l.test"}};
    EXPECT_EQ(response.debugDescription(),
              QStringLiteral("AccountDataResponse(\n  details: AccountDetails(\n  id: 7,\n  language: en,\n  status: 2,\n"
                             "  optin: true,\n  firstName: Ada,\n  lastName: L,\n  email: a@l.test\n)\n)"));
}

} // namespace
