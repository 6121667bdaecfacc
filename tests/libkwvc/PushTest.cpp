// Push registration and long polling: the register body, the replies the
// library reads, the rate window, and whole flows against the local push
// service (registration, shared polls, noop, retries and the rate pause, with
// one retry step shortened to a second).
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <gtest/gtest.h>
#include <jansson.h>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "kwvapora.h"
#include "libkwvc/LocalServer.h"
#include "push_api.h"
#include "push_conn.h"
#include "support/LoadAdjustedStopwatch.h"
#include "support/Patience.h"

using kwvctest::LocalServer;

namespace {

// ---- what goes out and what comes back -------------------------------------------------

TEST(PushRegisterBody, isTheFixedPiecesWithTheCallersTexts)
{
    // The three source texts come out in the body as user_token, app_id and device_id, and the two
    // destination texts as app_id and device_id.
    kwvapora_push_source_t source{"tok", "app", "dev"};
    kwvapora_push_destination_t destination{"app2", "dev2"};
    // The body is compared as exact text, so spacing and key order matter; 1234 becomes the
    // JSON-RPC id, and the library's version string is built in.
    EXPECT_EQ(push_register_body(&source, &destination, "news", "linux", 1234),
              "{ \"id\": 1234, \"jsonrpc\": \"2.0\", \"method\": \"register\", \"params\" : { \"libpush\": "
              "\"KWVC v2.5.22.11240\", \"connect_source\": { \"user_token\": \"tok\", \"app_id\": \"app\", "
              "\"device_id\": \"dev\"}, \"connect_destination\": { \"app_id\": \"app2\", \"device_id\": \"dev2\" }, "
              "\"topic\" : \"news\", \"platform\" : \"linux\" } }");
}

TEST(PushRegisterBody, callerTextsAreEscaped)
{
    // If the quote and brace in this token were copied unescaped, they would close the string
    // early and add a method key of their own.
    const char *token = "t\"}, \"method\": \"drop";
    const char *topic = "a\\b\nc";
    kwvapora_push_source_t source{token, "app", "dev"};
    kwvapora_push_destination_t destination{"app2", "dev2"};
    std::string body = push_register_body(&source, &destination, topic, "linux", 1);
    json_error_t error;
    // The body must still parse as JSON, and the method and both texts must come back unchanged;
    // that only holds if the quote, backslash and newline were escaped.
    json_t *root = json_loads(body.c_str(), 0, &error);
    ASSERT_NE(root, nullptr) << body;
    EXPECT_STREQ(json_string_value(json_object_get(root, "method")), "register");
    json_t *params = json_object_get(root, "params");
    EXPECT_STREQ(json_string_value(json_object_get(json_object_get(params, "connect_source"), "user_token")), token);
    EXPECT_STREQ(json_string_value(json_object_get(params, "topic")), topic);
    // json_loads hands back a new reference, which the test has to release.
    json_decref(root);
}

TEST(PushReplies, theRegistrationReplyNamesIdentifierAndServer)
{
    struct Case {
        const char *reply;
        int rc;
        uint16_t port;
    } cases[] = {
        {R"({"result":{"push_id":"P1","address":"push.test"}})", 0, 443},
        {R"({"result":{"push_id":"P1","address":"push.test","port":8080}})", 0, 8080},
        {R"({"result":{"push_id":"P1","address":"push.test","port":0}})", 22, 0},
        {R"({"result":{"push_id":"P1","address":"push.test","port":70000}})", 22, 0},
        {R"({"result":{"push_id":"P1","address":"push.test","port":"80"}})", 22, 0},
        {R"({"result":{"push_id":"P1"}})", 22, 0},
        {R"({"result":{"address":"push.test"}})", 22, 0},
        {R"(not json)", 22, 0},
    };
    // The port is 443 when the reply has none; 0, 70000 or a string port is refused with 22, as is
    // a reply missing push_id or address, or text that is not JSON.
    for (const Case &c : cases) {
        push_register_reply reply;
        EXPECT_EQ(push_id_parse_reply(c.reply, strlen(c.reply), reply), c.rc) << c.reply;
        if (c.rc == 0) {
            EXPECT_EQ(reply.push_id, "P1");
            EXPECT_EQ(reply.host, "push.test");
            // The fields are checked only on success, since a refused reply promises nothing about
            // them.
            EXPECT_EQ(reply.port, c.port);
        }
    }
}

TEST(PushReplies, aPollReplyIsAMessageAKeepAliveOrRefused)
{
    struct Case {
        const char *reply;
        int rc;
        const char *topic;
    } cases[] = {
        {R"({"result":{"push_id":"P1","body":"{\"app_fields\":{\"topic\":\"news\"}}"}})", 0, "news"},
        {R"({"result":{"push_id":"P1","body":"{\"x\":1}"}})", 0, "vapora_push"},
        {R"({"result":{"push_id":"P1","body":"plain words"}})", 12, nullptr},
        {R"({"result":{"push_id":"P1"}})", 12, nullptr},
        {R"({"error":"noop"})", 20033, nullptr},
        {R"({"error":"other"})", 22, nullptr},
        {R"([1,2])", 22, nullptr},
        {R"({"result":)", 22, nullptr},
    };
    // A body holding app_fields.topic gives that topic, and any other JSON body gives
    // "vapora_push". A non-JSON or missing body gives 12, a noop error gives 20033, and any other
    // error, a non-object or truncated text gives 22.
    for (const Case &c : cases) {
        push_message message;
        EXPECT_EQ(push_parse_message(c.reply, strlen(c.reply), message), c.rc) << c.reply;
        if (c.topic)
            EXPECT_EQ(message.topic, c.topic);
    }
}

TEST(PushRate, theSixtyFirstMessageWithinAMinuteGives7)
{
    push_rate_window window;
    timeval now{1000, 0};
    // All sixty share one timestamp, so they fall in a single window.
    for (int i = 1; i <= 60; ++i)
        EXPECT_EQ(push_rate_check(window, now), 0) << i;
    // The refused message still counts: it starts the next window, so count is 1 and not 0.
    EXPECT_EQ(push_rate_check(window, now), 7);
    EXPECT_EQ(window.count, 1u); // the window starts over with that message
    timeval later{1060, 0}; // 60 000 ms after that message: a window of its own
    for (int i = 1; i <= 60; ++i)
        EXPECT_EQ(push_rate_check(window, later), 0) << i;
    EXPECT_EQ(push_rate_check(window, later), 7);
}

TEST(PushPollName, theIdentifierIsPercentEncodedOutsideTheUnreservedSet)
{
    // Letters, digits and -._~ pass through unchanged.
    EXPECT_EQ(push_poll_name("P1-a.b_c~"), "poll?push_id=P1-a.b_c~");
    // Space, CR, LF, colon and ampersand become upper-case %XX, so the identifier cannot end the
    // request line or add another query parameter.
    EXPECT_EQ(push_poll_name("a b\r\nX: y&z"), "poll?push_id=a%20b%0D%0AX%3A%20y%26z");
}

// ---- whole flows against the local push service ----------------------------------------

class PushServer : public LocalServer {
public:
    // The service runs kwvc_push.py with no extra arguments.
    PushServer() : LocalServer("kwvc_push.py", {}) {}
    // The scenario reaches the service as a SET command, and anything other than OK fails the
    // calling test.
    void setScenario(const std::string &json) { ASSERT_EQ(command("SET " + json), "OK"); }
    std::vector<std::string> recorded() { return records("RECORDED"); }
    size_t count(const std::string &prefix)
    {
        size_t n = 0;
        for (const std::string &request : recorded())
            n += request.compare(0, prefix.size(), prefix) == 0;
        return n;
    }
    // Any reply that is not a number reads as 0.
    int connections() { return atoi(command("CONNECTIONS").c_str()); }
    // One request and the reply to it, timed by the service's monotonic
    // clock (the one the library's timers run on).
    struct Exchange {
        int connection = 0;
        double arrived = 0;  // seconds, when the request was read
        double answered = 0; // just before the reply went out; -1 for none
        std::string path;
    };
    // Each EXCHANGES record reads "connection arrived answered path". Records that do not give all
    // four fields are dropped, as are those whose path does not start with /poll. Paths are cut at
    // 255 characters and at the first space.
    std::vector<Exchange> polls()
    {
        std::vector<Exchange> polls;
        for (const std::string &record : records("EXCHANGES")) {
            Exchange exchange;
            char path[256] = {};
            if (sscanf(record.c_str(), "%d %lf %lf %255s", &exchange.connection, &exchange.arrived,
                       &exchange.answered, path) == 4 &&
                std::string(path).compare(0, 5, "/poll") == 0) {
                exchange.path = path;
                polls.push_back(exchange);
            }
        }
        return polls;
    }
};

// What the registrations' callbacks saw.
class Inbox {
public:
    // A Receiver is the user data for one registration's callbacks, so it must outlive that
    // registration. Its name prefixes everything it records.
    struct Receiver {
        Inbox *inbox;
        std::string name;
    };
    // Records "name=id", writing <null> when there is no identifier. The notify happens under the
    // lock, so a waitIds caller cannot miss it.
    static void onPushId(const char *pushId, void *userData)
    {
        auto *receiver = static_cast<Receiver *>(userData);
        std::lock_guard<std::mutex> lock(receiver->inbox->m_mutex);
        receiver->inbox->m_ids.push_back(receiver->name + "=" + (pushId ? pushId : "<null>"));
        receiver->inbox->m_changed.notify_all();
    }
    static void onMessage(const kwvapora_push_message_t *message, void *userData)
    {
        auto *receiver = static_cast<Receiver *>(userData);
        std::lock_guard<std::mutex> lock(receiver->inbox->m_mutex);
        // The body is copied by its length, so it need not end in a NUL.
        receiver->inbox->m_messages.push_back(receiver->name + ":" + std::string(message->body, message->body_length));
        receiver->inbox->m_changed.notify_all();
    }
    // Waits at most testsupport::patience() and then returns whatever has arrived, possibly fewer
    // than count; callers check the size.
    std::vector<std::string> waitMessages(size_t count)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait_for(lock, testsupport::patience(), [&] { return m_messages.size() >= count; });
        return m_messages;
    }
    // Takes a snapshot without waiting, used to show that nothing more came.
    std::vector<std::string> messages()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_messages;
    }
    std::vector<std::string> waitIds(size_t count)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait_for(lock, testsupport::patience(), [&] { return m_ids.size() >= count; });
        return m_ids;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_ids;
    std::vector<std::string> m_messages;
};

// Gives text as a quoted JSON string literal, so a"b becomes "a\"b". JSON_ENCODE_ANY is needed
// because a bare string is neither an object nor an array.
std::string jsonString(const std::string &text)
{
    json_t *value = json_string(text.c_str());
    char *dumped = json_dumps(value, JSON_ENCODE_ANY);
    std::string out = dumped;
    // json_dumps returns memory from malloc, so it is released with free before the value itself
    // is dropped.
    free(dumped);
    json_decref(value);
    return out;
}

// A poll reply carrying `body` for push identifier P1.
std::string message(const std::string &body)
{
    // The body is escaped once into the library's reply, and that whole reply is escaped again
    // into the service's reply description next to its headers.
    std::string inner = "{\"result\":{\"push_id\":\"P1\",\"body\":" + jsonString(body) + "}}";
    return "{\"headers\":[\"Content-Type: application/json\"],\"body\":" + jsonString(inner) + "}";
}

std::string withTopic(const std::string &topic, int n)
{
    // The counter n keeps messages with the same topic apart in the inbox.
    return message("{\"app_fields\":{\"topic\":\"" + topic + "\"},\"n\":" + std::to_string(n) + "}");
}

// A noop poll reply held back 200 ms. Every scenario puts it last in the poll list.
const char *KEEP_ALIVE = R"({"delay_ms":200,"headers":["Content-Type: application/json"],"body":"{\"error\":\"noop\"}"})";

class PushFlow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The retry step is global, so it is shortened here and restored in TearDown. A one-second
        // step keeps the retry and rate-pause tests short.
        push_set_retry_step_seconds(1);
        ASSERT_EQ(kwvapora_init(&handle), 0);
        // Points the handle at the local service instead of the cloud.
        ASSERT_EQ(kwvapora_set_option(handle, KWVAPORA_OPT_LOCAL_CLOUD, server.address().c_str()), 0);
    }
    void TearDown() override
    {
        // The handle is released before the step is restored, so no timer of this test still runs
        // with the short step.
        kwvapora_uninit(handle);
        push_set_retry_step_seconds(PUSH_RETRY_STEP_SECONDS);
    }
    std::string registered() const
    {
        return R"({"headers":["Content-Type: application/json"],"body":"{\"result\":{\"push_id\":\"P1\",\"address\":\"127.0.0.1\",\"port\":)" +
               std::to_string(server.port()) + R"(}}"})";
    }
    void scenario(const std::vector<std::string> &registrations, const std::vector<std::string> &polls)
    {
        // Joins the reply objects with commas into a JSON array body.
        auto list = [](const std::vector<std::string> &items) {
            std::string out;
            for (size_t i = 0; i < items.size(); ++i)
                out += (i ? "," : "") + items[i];
            return out;
        };
        // Registration posts and polls are matched by path prefix, and each route is given its
        // replies in the listed order.
        server.setScenario(R"({"routes":[{"prefix":"/connect/push","replies":[)" + list(registrations) +
                           R"(]},{"prefix":"/poll","replies":[)" + list(polls) + "]}]}");
    }
    int subscribe(Inbox::Receiver &receiver, const char *topic)
    {
        kwvapora_push_source_t source{"token", "app", "device"};
        kwvapora_push_destination_t destination{"app2", "device2"};
        // The receiver's address becomes the user data that onPushId and onMessage cast back.
        kwvapora_push_callbacks_t callbacks{Inbox::onPushId, Inbox::onMessage, &receiver};
        // Every subscription uses the same source and destination; the scenario's registration
        // reply hands out identifier P1.
        return connect_register(handle, &source, &destination, topic, "linux", &callbacks);
    }
    // Constructed with the fixture, so its address is ready in SetUp.
    PushServer server;
    user_context_t *handle = nullptr;
    Inbox inbox;
};

TEST_F(PushFlow, registrationsOfOneIdentifierShareOnePollAndEachPairHearsEveryMessageOnce)
{
    // The poll waits until all three registrations are in.
    scenario({registered()},
             {R"({"delay_ms":800,"headers":["Content-Type: application/json"],"body":"{\"error\":\"noop\"}"})",
              withTopic("news", 1), message("{\"n\":2}"), withTopic("sports", 3), KEEP_ALIVE});
    Inbox::Receiver first{&inbox, "first"}, second{&inbox, "second"}, fallback{&inbox, "fallback"};
    ASSERT_EQ(subscribe(first, "news"), 0);
    // The first registration must have its identifier before the others start.
    ASSERT_EQ(inbox.waitIds(1).size(), 1u);
    ASSERT_EQ(subscribe(second, "news"), 0);
    // The repeated pair still gets its own registration and its own identifier callback, but the
    // expected messages show it hears each message only once.
    ASSERT_EQ(subscribe(first, "news"), 0); // the same callback and user data again
    ASSERT_EQ(subscribe(fallback, "vapora_push"), 0);
    auto ids = inbox.waitIds(4);
    std::sort(ids.begin(), ids.end()); // the last three registrations were answered in any order
    EXPECT_EQ(ids, (std::vector<std::string>{"fallback=P1", "first=P1", "first=P1", "second=P1"}));
    // Message 1 (news) reaches first and second, and message 2, which has no topic, reaches the
    // vapora_push fallback. Message 3 (sports) matches no registration, so only three arrive.
    auto messages = inbox.waitMessages(3);
    EXPECT_EQ(messages, (std::vector<std::string>{"first:{\"app_fields\":{\"topic\":\"news\"},\"n\":1}",
                                                  "second:{\"app_fields\":{\"topic\":\"news\"},\"n\":1}",
                                                  "fallback:{\"n\":2}"}));
    // There is one registration post for each subscribe call.
    EXPECT_EQ(server.count("POST /connect/push"), 4u);
    // Nothing more arrives once the polls are down to keep-alives.
    EXPECT_TRUE(testsupport::pollUntil([&] { return server.count("GET /poll") >= 6; }));
    EXPECT_EQ(inbox.messages().size(), 3u);
    std::string poll = server.recorded().back();
    // Thirty-one characters cover the request line up to and including its CRLF.
    EXPECT_EQ(poll.substr(0, 31), "GET /poll?push_id=P1 HTTP/1.1\r\n");
}

TEST_F(PushFlow, aKeepAliveSendsThePollAgainAtOnce)
{
    const char *noop = R"({"headers":["Content-Type: application/json"],"body":"{\"error\":\"noop\"}"})";
    // Three noops come before the message.
    scenario({registered()}, {noop, noop, noop, withTopic("news", 1), KEEP_ALIVE});
    Inbox::Receiver receiver{&inbox, "r"};
    testsupport::LoadAdjustedStopwatch stopwatch;
    ASSERT_EQ(subscribe(receiver, "news"), 0);
    ASSERT_EQ(inbox.waitMessages(1).size(), 1u);
    // If each noop waited a one-second retry step, the message would take over two seconds;
    // arriving in under 900 ms shows each noop is followed at once by the next poll.
    EXPECT_LT(stopwatch.elapsed(), std::chrono::milliseconds(900));
    // One connection is the registration's; the four polls share a single second connection.
    EXPECT_EQ(server.connections(), 2);
}

TEST_F(PushFlow, aFailedRegistrationIsRetriedAfterOneStep)
{
    // The first registration reply is an error, and the second succeeds.
    scenario({R"({"headers":["Content-Type: application/json"],"body":"{\"error\":{\"message\":\"busy\"}}"})",
              registered()},
             {KEEP_ALIVE});
    Inbox::Receiver receiver{&inbox, "r"};
    auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(subscribe(receiver, "news"), 0);
    EXPECT_EQ(inbox.waitIds(1), std::vector<std::string>{"r=P1"});
    // The retry waits one step, a second here; 900 ms leaves slack for the clock.
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(900));
    EXPECT_EQ(server.count("POST /connect/push"), 2u);
}

TEST_F(PushFlow, theSixtyFirstMessageIsDeliveredAndThenThePollPauses)
{
    std::vector<std::string> polls;
    // A sixty-second message lets the poll after the pause be seen and delivered.
    for (int n = 1; n <= 62; ++n)
        polls.push_back(withTopic("news", n));
    polls.push_back(KEEP_ALIVE);
    scenario({registered()}, polls);
    Inbox::Receiver receiver{&inbox, "r"};
    ASSERT_EQ(subscribe(receiver, "news"), 0);
    ASSERT_EQ(inbox.waitMessages(62).size(), 62u);
    // A pause always ends the poll's connection and the next poll comes on a
    // new one: the first sixty-one polls on one connection went out with no
    // pause between them, however slowly the machine ran them.
    const std::vector<PushServer::Exchange> asked = server.polls();
    ASSERT_GE(asked.size(), 62u);
    // The first sixty-one polls, indexes 0 to 60, each share the first poll's connection.
    for (size_t n = 1; n < 61; ++n)
        EXPECT_EQ(asked[n].connection, asked[0].connection) << "a pause before message " << n + 1;
    // The sixty-second poll, the one after the pause, comes on a different connection.
    EXPECT_NE(asked[61].connection, asked[0].connection);
    // The pause after the sixty-first is one retry step (a second here) from
    // that reply, by the clock the timer runs on; a coarse clock may start
    // the timer a tick early.
    EXPECT_GE(asked[61].arrived - asked[60].answered, 0.99);
    EXPECT_EQ(server.connections(), 3); // the registration's, the first poll's and the one after the pause
}

TEST(PushWithoutCallbackThread, messagesArriveOnTheNetworkThread)
{
    // This is a process-wide setting made with a null handle before init, so this handle's
    // callbacks run on the network thread.
    ASSERT_EQ(kwvapora_set_option(nullptr, KWVAPORA_OPT_USE_CB_THREAD, 0), 0);
    PushServer server;
    server.setScenario(
        R"({"routes":[{"prefix":"/connect/push","replies":[{"headers":["Content-Type: application/json"],"body":"{\"result\":{\"push_id\":\"P1\",\"address\":\"127.0.0.1\",\"port\":)" +
        std::to_string(server.port()) + R"(}}"}]},{"prefix":"/poll","replies":[)" + withTopic("news", 1) + "," +
        KEEP_ALIVE + "]}]}");
    user_context_t *handle = nullptr;
    ASSERT_EQ(kwvapora_init(&handle), 0);
    ASSERT_EQ(kwvapora_set_option(handle, KWVAPORA_OPT_LOCAL_CLOUD, server.address().c_str()), 0);
    Inbox inbox;
    Inbox::Receiver receiver{&inbox, "r"};
    kwvapora_push_source_t source{"token", "app", "device"};
    kwvapora_push_destination_t destination{"app2", "device2"};
    kwvapora_push_callbacks_t callbacks{Inbox::onPushId, Inbox::onMessage, &receiver};
    // Same flow as subscribe, through the call that takes one more argument, here null.
    ASSERT_EQ(connect_register_ex(handle, &source, &destination, "news", "linux", &callbacks, nullptr), 0);
    // A message arriving shows delivery works without the callback thread.
    EXPECT_EQ(inbox.waitMessages(1).size(), 1u);
    EXPECT_EQ(kwvapora_uninit(handle), 0);
    // The setting is put back to 1 so later tests run with the callback thread.
    EXPECT_EQ(kwvapora_set_option(nullptr, KWVAPORA_OPT_USE_CB_THREAD, 1), 0);
}

} // namespace
