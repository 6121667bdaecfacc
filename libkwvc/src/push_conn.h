// The long polls of push registration: one connection per (push identifier,
// push server), shared by every registration with that identifier and server.
// A message that arrives goes to the matching registrations' callbacks on the
// callback thread (on the network thread when that thread is off); a broken
// poll retries after a delay that grows by one step per attempt.
//
// Connections and subscriber lists are touched only on the network thread;
// teardown frees them after that thread has stopped.
#pragma once

#include <cstdint>
#include <string>
#include <sys/time.h>

#include "kwvc_list.h"

struct push_registration;
struct push_connection;
struct user_context;

// One retry step: 60 seconds, scaled down only by tests.
constexpr uint32_t PUSH_RETRY_STEP_SECONDS = 60;
constexpr uint32_t PUSH_MAX_RETRIES = 30;
// At most 60 messages within 60 000 ms of a window's first one.
constexpr uint32_t PUSH_RATE_WINDOW_MS = 60000;
constexpr uint32_t PUSH_RATE_MAX_MESSAGES = 60;
constexpr char PUSH_DEFAULT_TOPIC[] = "vapora_push";
constexpr uint16_t PUSH_DEFAULT_PORT = 443;

// The seconds of one retry step (tests shorten it).
void push_set_retry_step_seconds(uint32_t seconds);
uint32_t push_retry_step_seconds();

// h starts as the sum of both lengths; each byte of the identifier, then of
// the topic, is XORed into h rotated left by 5; the top bit is cleared.
uint32_t push_string_hash(const char *push_id, const char *topic);

// What the "register" reply names: the identifier and its push server.
struct push_register_reply {
    std::string push_id;
    std::string host;
    uint16_t port = PUSH_DEFAULT_PORT;
};
// 0, or 22 for anything but JSON with "result"."push_id", "result"."address"
// and an optional "result"."port" of 1 to 65535.
int push_id_parse_reply(const char *body, size_t length, push_register_reply &out);

// One poll reply: 0 with identifier, body and topic; 20033 for a keep-alive
// ({"error": "noop"}); 22 for anything else; 12 without body or topic.
struct push_message {
    std::string push_id;
    std::string body;
    std::string topic;
};
int push_parse_message(const char *body, size_t length, push_message &out);

// The message-rate window of one connection: 7 when this message is the
// 61st within the window (the window then starts over with it).
struct push_rate_window {
    timeval start{};
    uint32_t count = 0;
};
int push_rate_check(push_rate_window &window, const timeval &now);

// The poll request's name: "poll?push_id=" and the identifier, with every
// byte outside the URL's unreserved set percent-encoded.
std::string push_poll_name(const std::string &push_id);

// Connections (network thread).
push_connection *push_connection_search(const std::string &push_id, const std::string &host, uint16_t port);
push_connection *push_connection_alloc(const std::string &push_id, const std::string &host, uint16_t port);
// Adds a subscriber; true when the connection is to be opened now (it is
// new, or an open waited for it).
bool push_connection_subscribe(push_connection *pc, push_registration *registration, bool created);
void push_connection_open(push_connection *pc);
// A child after fork: the polls and their sockets are the parent's; the
// child's copies go without a word on the wire.
void push_connections_forget();
size_t push_connection_count();
