/*
 * Builds HTTP request heads and the identity headers through the library and compares the exact
 * text. Head ties a server_info, a runtime_settings object and a request descriptor to a new
 * kwvc_conn; build passes optional extra header text and a connection state to
 * kwvc_request_head_build and copies the result into a string. The tests cover the Host port
 * suffix, the absolute form through a proxy, proxy headers dropped inside a tunnel, the CONNECT
 * head, and the 36-character rule for the UUID header. set_identity_for_test swaps the global
 * identity under the global lock.
 */
#include <arpa/inet.h>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

#include "kwvc_conn.h"
#include "kwvc_utils.h"
#include "request.h"
#include "global_state.h"
#include "request_head.h"
#include "runtime_settings.h"

// Declared here so the tests inside the anonymous namespace can call it; it is defined at the end
// of the file.
void set_identity_for_test(const char *uuid, const char *client);

namespace {

// The exact User-Agent line every head and the CONNECT head are expected to carry.
const std::string agent = "User-Agent: KWVC v2.5.22.11240 darwin_armel64 (d55a55c)\r\n";
const std::string common = "Accept: */*\r\nConnection: Keep-Alive\r\n";
const std::string encoding = "Accept-Encoding: gzip,deflate\r\n";

struct Head {
    server_info server{};
    // Created with the Head and released in its destructor after the connection is freed.
    runtime_settings *settings = runtime_settings_create();
    kwvc_request_desc desc{};
    kwvc_conn *conn = nullptr;

    Head(const char *host, uint16_t port, uint32_t flags)
    {
        // The host is duplicated because the destructor frees it.
        server.host = strdup(host);
        server.host_length = (uint32_t)strlen(host);
        server.port = port;
        kwvc_conn_new(&conn);
        conn->server = &server;
        conn->settings = settings;
        conn->flags = flags;
        // The connection points into this Head's own members, so a Head must stay where it was
        // built.
        conn->request = &desc;
        desc.timeout_ms = 1000;
    }
    ~Head()
    {
        kwvc_buf_release(desc.body);
        // The settings pointer is cleared before the connection is freed, and the settings are
        // then released by the unref that follows.
        conn->settings = nullptr;
        kwvc_conn_free(conn);
        runtime_settings_unref(settings);
        free(server.host);
    }
    std::string build(int state = 0, const char *extra = nullptr)
    {
        // The extra buffer is released right after the build, and the head's text is copied into
        // the string before its buffer goes.
        kwvc_buf *extraBuf = extra ? kwvc_buf_new(extra, (uint32_t)strlen(extra)) : nullptr;
        kwvc_buf *head = kwvc_request_head_build(conn, extraBuf, state);
        kwvc_buf_release(extraBuf);
        std::string text(head->data, head->length);
        kwvc_buf_release(head);
        return text;
    }
};

TEST(RequestHead, tlsDefaultPortHasNoSuffix)
{
    // Port 443 with TLS gives a bare Host; after the port changes to 8443 the suffix appears.
    Head h("cloud.example", 443, CONN_F_TLS);
    h.desc.name = const_cast<char *>("/kwvc/config");
    EXPECT_EQ(h.build(), "GET /kwvc/config HTTP/1.1\r\nHost: cloud.example\r\n" + agent + common + encoding +
                             "X-Connection-State: 0\r\n\r\n");
    h.server.port = 8443;
    EXPECT_EQ(h.build(1).substr(0, 53), "GET /kwvc/config HTTP/1.1\r\nHost: cloud.example:8443\r\n");
    EXPECT_NE(h.build(1).find("X-Connection-State: 1\r\n"), std::string::npos);
    EXPECT_NE(h.build(2).find("X-Connection-State: 2\r\n"), std::string::npos);
    // State 7 is written as 0, while states 1 and 2 appear as given.
    EXPECT_NE(h.build(7).find("X-Connection-State: 0\r\n"), std::string::npos);
    h.desc.name = nullptr;
    // A null name gives the path "/".
    EXPECT_EQ(h.build().substr(0, 16), "GET / HTTP/1.1\r\n");
}

TEST(RequestHead, plainThroughAProxyUsesTheAbsoluteForm)
{
    Head h("cloud.example", 8080, CONN_F_PROXY);
    h.desc.name = const_cast<char *>("svc/a");
    h.desc.flags = REQ_F_NO_CALLBACK;
    h.desc.kind = 2;
    h.desc.body = kwvc_buf_new("{}", 2);
    // This flag leaves out X-Connection-State, which is why the expected head has none.
    h.settings->flags |= RTS_F_NO_CONNECTION_STATE;
    // 23 is the length of the header text, including its CRLF.
    runtime_settings_set_headers(h.settings, "X-Vapora-ClientID: c1\r\n", 23);
    // Without a tunnel the proxy sees the absolute URI with the port, plus Proxy-Connection. The
    // extra text comes last, right before the blank line.
    std::string want = "POST http://cloud.example:8080/svc/a HTTP/1.1\r\nHost: cloud.example:8080\r\n" + agent + common +
                       "Proxy-Connection: Keep-Alive\r\n" + encoding + "X-Vapora-ClientID: c1\r\n" +
                       "X-Vapora-Report: 1\r\nContent-Type: application/json\r\nContent-Length: 2\r\n" +
                       "Proxy-Authorization: Basic eA==\r\n\r\n";
    EXPECT_EQ(h.build(0, "Proxy-Authorization: Basic eA==\r\n"), want);
}

TEST(RequestHead, insideATunnelNoProxyHeadersTravel)
{
    Head h("cloud.example", 443, CONN_F_PROXY | CONN_F_TLS | CONN_F_TUNNEL | CONN_F_FALLBACK);
    h.desc.name = const_cast<char *>("svc/a");
    h.desc.kind = 0;
    h.desc.body = kwvc_buf_new("ab", 2);
    // Inside the tunnel the extra Proxy-Authorization text is dropped along with every other
    // Proxy- header. Kind 0 with a body gives application/octet-stream.
    std::string head = h.build(0, "Proxy-Authorization: Basic eA==\r\n");
    EXPECT_EQ(head.substr(0, 26), "POST /svc/a HTTP/1.1\r\nHost");
    EXPECT_EQ(head.find("Proxy-"), std::string::npos);
    EXPECT_NE(head.find("X-Vapora-Fallback: 1\r\nX-Connection-State: 0\r\n"
                        "Content-Type: application/octet-stream\r\nContent-Length: 2\r\n\r\n"),
              std::string::npos);
}

TEST(RequestHead, connectHead)
{
    // Port 0 with TLS becomes 443 in both the CONNECT target and the Host line.
    Head h("cloud.example", 0, CONN_F_PROXY | CONN_F_TLS);
    // 33 is the length of the header text, including its CRLF.
    kwvc_buf *extra = kwvc_buf_new("Proxy-Authorization: Basic eA==\r\n", 33);
    kwvc_buf *head = kwvc_connect_head_build(h.conn, extra);
    EXPECT_EQ(std::string(head->data, head->length),
              "CONNECT cloud.example:443 HTTP/1.1\r\nHost: cloud.example:443\r\n" + agent +
                  "Proxy-Authorization: Basic eA==\r\n\r\n");
    kwvc_buf_release(head);
    kwvc_buf_release(extra);
}

TEST(IdentityHeaders, uuidOnlyWhenExactly36Characters)
{
    runtime_settings *settings = runtime_settings_create();
    set_identity_for_test("123e4567-e89b-12d3-a456-426614174000", "client-7");
    ASSERT_EQ(fill_kwvc_headers(settings), 0);
    EXPECT_EQ(std::string(settings->headers, settings->headers_length),
              "X-Vapora-UUID: 123e4567-e89b-12d3-a456-426614174000\r\nX-Vapora-ClientID: client-7\r\n");
    // A 35-character UUID and no client id leave no header text at all: a null pointer and length
    // 0.
    set_identity_for_test("123e4567-e89b-12d3-a456-42661417400", nullptr);
    ASSERT_EQ(fill_kwvc_headers(settings), 0);
    EXPECT_EQ(settings->headers, nullptr);
    EXPECT_EQ(settings->headers_length, 0u);
    // Clears the global identity so later tests do not inherit it.
    set_identity_for_test(nullptr, nullptr);
    runtime_settings_unref(settings);
}

} // namespace

#include "global_state.h"

void set_identity_for_test(const char *uuid, const char *client)
{
    // The old strings are freed and replaced while the global lock is held, so code that takes the
    // lock never reads a freed pointer.
    global_lock();
    free(global_state.uuid);
    free(global_state.client_id);
    global_state.uuid = uuid ? strdup(uuid) : nullptr;
    global_state.client_id = client ? strdup(client) : nullptr;
    global_unlock();
}
