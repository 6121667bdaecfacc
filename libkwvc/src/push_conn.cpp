/*
 * Keeps the process-wide list of push long polls, one per identifier, host and port, each shared
 * by the registrations subscribed to it. push_connection_open derives settings, prepares the
 * connection object and sends the poll. push_connection_cb takes each reply: a message is parsed,
 * copied into a delivery for the matching subscribers and queued, then the same poll is sent again
 * at once. A failed send, a bad reply or too many messages resets the connection object and
 * schedules a reopen through post_open. That delay is the retry count times the step seconds.
 */
#include "push_conn.h"

#include <arpa/inet.h>
#include <cstdlib>
#include <cstring>
#include <event2/event.h>
#include <jansson.h>
#include <new>
#include <vector>

#include "global_state.h"
#include "kwvc_conn.h"
#include "kwvc_error.h"
#include "kwvc_utils.h"
#include "push_api.h"
#include "runtime_settings.h"
#include "unix/kwvc_log.h"
#include "user_context.h"

struct push_connection {
    kwvc_list link; // the process-wide list
    std::string host;
    uint16_t port;
    std::string push_id;
    server_info server;
    // The request descriptor the connection object sends; its name is strdup'd here and freed with
    // the connection.
    kwvc_request_desc poll;
    kwvc_conn *conn;
    // A reference held for as long as the connection object was initialized with these settings;
    // release_settings drops it.
    runtime_settings *settings;
    kwvc_list subscribers;
    // Set when an open could not go ahead (no connection object, or no timer); the next
    // push_connection_subscribe then asks for an open.
    bool pending_open;
    // Non-null only while a delayed reopen is scheduled, which keeps post_open from scheduling a
    // second one.
    event *reopen_timer;
    // Grows by one per postponed open up to PUSH_MAX_RETRIES, and drops back to 0 on every
    // delivered message.
    uint32_t retries;
    push_rate_window window;
};

namespace {

// An empty list head points at itself, so no init call is needed before first use.
kwvc_list connections = {&connections, &connections};
// Atomic, so push_set_retry_step_seconds need not run on the network thread.
std::atomic<uint32_t> retry_step_seconds{PUSH_RETRY_STEP_SECONDS};

void push_connection_cb(kwvc_conn *conn, int rc, kwvapora_response *response);

// A null body gives null, exactly like unparsable text; the parse error detail is dropped.
json_t *load(const char *body, size_t length)
{
    json_error_t error;
    return body ? json_loadb(body, length, 0, &error) : nullptr;
}

// json_object_get yields null for a missing key or a non-object, so any missing level ends in
// nullptr.
const char *string_at(json_t *object, const char *first, const char *second)
{
    json_t *value = json_object_get(json_object_get(object, first), second);
    return json_is_string(value) ? json_string_value(value) : nullptr;
}

// The RFC 3986 unreserved set: letters, digits and "-._~".
bool is_unreserved(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

uint32_t poll_timeout_ms()
{
    global_lock();
    uint32_t ms = global_state.push_poll_timeout_ms;
    global_unlock();
    return ms;
}

// Points the connection object at this connection's poll descriptor and callback. owner is how
// push_connection_cb finds the push_connection again.
int new_conn_object(push_connection *pc)
{
    int rc = kwvc_conn_new(&pc->conn);
    if (rc)
        return rc;
    kwvc_conn_set_base(pc->conn, global_state.base);
    pc->conn->request = &pc->poll;
    pc->conn->done = push_connection_cb;
    pc->conn->owner = pc;
    return 0;
}

void release_settings(push_connection *pc)
{
    if (pc->settings)
        runtime_settings_unref(pc->settings);
    pc->settings = nullptr;
}

void close_conn(push_connection *pc)
{
    if (!pc->conn)
        return;
    // The completion callback is cleared before the object goes, so no reply is reported for a
    // connection being dropped.
    pc->conn->done = nullptr;
    kwvc_conn_free(pc->conn);
    pc->conn = nullptr;
}

// Registrations are not freed here, only unhooked. Each subscriber's pc is cleared so it no longer
// points at this connection.
void push_connection_free(push_connection *pc)
{
    KWVC_LOG(3, "pc = %p, push_id: %s, host: %s, port: %hu\n", (void *)pc, pc->push_id.c_str(), pc->host.c_str(),
             pc->port);
    kwvc_list_del(&pc->link);
    if (pc->reopen_timer)
        event_free(pc->reopen_timer);
    close_conn(pc);
    release_settings(pc);
    while (kwvc_list *node = kwvc_list_pop_head(&pc->subscribers)) {
        auto *registration = KWVC_CONTAINER_OF(node, push_registration, subscriber_link);
        registration->pc = nullptr;
    }
    server_info_clear(&pc->server);
    free(pc->poll.name);
    delete pc;
}

// Leaves a fresh, uninitialized connection object. If new_conn_object fails, conn stays null and
// push_connection_open then only sets pending_open.
void push_connection_reset(push_connection *pc)
{
    KWVC_LOG(3, "pc = %p, push_id: %s, host: %s, port: %hu\n", (void *)pc, pc->push_id.c_str(), pc->host.c_str(),
             pc->port);
    close_conn(pc);
    release_settings(pc);
    new_conn_object(pc);
}

// The timer is one-shot. It is freed and nulled before opening so that a failing open can schedule
// a new one through post_open.
void reopen_cb(evutil_socket_t, short, void *arg)
{
    auto *pc = static_cast<push_connection *>(arg);
    event_free(pc->reopen_timer);
    pc->reopen_timer = nullptr;
    push_connection_open(pc);
}

// With no subscribers there is nothing to reopen, so no timer is set and the connection stays
// idle. When the timer cannot be made, pending_open lets the next subscriber trigger the open.
int post_open(push_connection *pc)
{
    if (kwvc_list_empty(&pc->subscribers))
        return KWVAPORA_EINVAL;
    if (pc->reopen_timer)
        return 0; // already postponed
    pc->reopen_timer = evtimer_new(global_state.base, reopen_cb, pc);
    if (!pc->reopen_timer) {
        pc->pending_open = true;
        return KWVAPORA_ENOMEM;
    }
    if (pc->retries < PUSH_MAX_RETRIES)
        ++pc->retries;
    // Delay = retries × step. With the 60-second step, the first postponement waits 60 s, the
    // second 120 s, and from the 30th on 1800 s.
    timeval delay{(time_t)pc->retries * retry_step_seconds.load(), 0};
    evtimer_add(pc->reopen_timer, &delay);
    KWVC_LOG(3, "pc = %p postponed\n", (void *)pc);
    return 0;
}

// The settings the poll goes out with: the first subscriber's local cloud
// when it has one, else the process-wide ones; none while suspended.
runtime_settings *derive_settings(push_connection *pc)
{
    // The process-wide settings are referenced under the lock so they stay alive after the unlock.
    global_lock();
    bool suspended = global_state.suspend_all;
    runtime_settings *source = global_state.current;
    if (source)
        runtime_settings_ref(source);
    global_unlock();
    if (suspended) {
        if (source)
            runtime_settings_unref(source);
        return nullptr;
    }
    // The list is not empty here, because push_connection_open frees an empty connection before
    // calling this.
    auto *first = KWVC_CONTAINER_OF(pc->subscribers.next, push_registration, subscriber_link);
    user_context *uc = first->uc;
    if (uc) {
        // The handle's mutex guards uc->local; its reference replaces the process-wide one.
        pthread_mutex_lock(&uc->mutex);
        if (uc->local) {
            if (source)
                runtime_settings_unref(source);
            source = uc->local;
            runtime_settings_ref(source);
        }
        pthread_mutex_unlock(&uc->mutex);
    }
    runtime_settings *derived = runtime_settings_create_derived(source);
    if (source)
        runtime_settings_unref(source);
    return derived;
}

// Owns copies of the identifier and body, so the callback thread never touches the reply. Each
// listed registration carries a reference taken when it was collected.
struct push_delivery {
    std::string push_id;
    std::string body;
    std::vector<push_registration *> subscribers; // one per (callback, user data)
};

// The message's pointers reach into the delivery and are valid only during the callback. detached
// is checked at delivery time, so a registration released after queuing gets no callback. Its
// reference is dropped either way.
void run_delivery(void *arg)
{
    auto *delivery = static_cast<push_delivery *>(arg);
    kwvapora_push_message_t message{delivery->push_id.c_str(), delivery->body.c_str(),
                                    (uint32_t)delivery->body.size()};
    for (push_registration *registration : delivery->subscribers) {
        if (!registration->detached && registration->callbacks.message)
            registration->callbacks.message(&message, registration->callbacks.user_data);
        push_registration_unref(registration);
    }
    delete delivery;
}

// Two registrations with the same callback and user data get the message once.
bool already_listed(const push_delivery &delivery, const push_registration *registration)
{
    for (const push_registration *listed : delivery.subscribers)
        if (listed->callbacks.message == registration->callbacks.message &&
            listed->callbacks.user_data == registration->callbacks.user_data)
            return true;
    return false;
}

// On success the return value is the rate check's result, so a burst of messages is reported as a
// failure to push_connection_cb.
int push_response_fill_info(push_connection *pc, kwvapora_response *response)
{
    if (kwvc_list_empty(&pc->subscribers))
        return KWVAPORA_ENOENT;
    if (!response)
        return KWVAPORA_EINVAL;
    auto *body = static_cast<const char *>(response->priv_body);
    KWVC_LOG(2, "JSON:\n%.*s\n", (int)response->priv_body_length, body ? body : "");
    push_message message;
    int rc = push_parse_message(body, response->priv_body_length, message);
    if (rc)
        return rc;
    KWVC_LOG(3, "push_id : %s\n", message.push_id.c_str());
    KWVC_LOG(3, "topic   : %s\n", message.topic.c_str());
    auto *delivery = new (std::nothrow) push_delivery;
    if (!delivery)
        return KWVAPORA_ENOMEM;
    delivery->push_id = message.push_id;
    delivery->body = message.body;
    // The hash filters cheaply; the identifier and topic are still compared in full.
    uint32_t hash = push_string_hash(message.push_id.c_str(), message.topic.c_str());
    for (kwvc_list *node = pc->subscribers.next; node != &pc->subscribers; node = node->next) {
        auto *registration = KWVC_CONTAINER_OF(node, push_registration, subscriber_link);
        if (registration->hash != hash || registration->push_id != message.push_id ||
            registration->topic != message.topic || already_listed(*delivery, registration))
            continue;
        push_registration_ref(registration);
        delivery->subscribers.push_back(registration);
    }
    // On the callback thread when it runs; without it, right here on the
    // network thread, so that no message waits for a reader that never comes.
    if (kwvc_queue_call(run_delivery, delivery) != 0)
        run_delivery(delivery);
    // A message got through, so the next failure starts again from the shortest delay.
    pc->retries = 0;
    timeval now;
    gettimeofday(&now, nullptr);
    return push_rate_check(pc->window, now);
}

// Success or a keep-alive re-sends the same poll on the same connection object. Any other outcome,
// including a send failure, resets the object and postpones the reopen.
void push_connection_cb(kwvc_conn *conn, int rc, kwvapora_response *response)
{
    auto *pc = static_cast<push_connection *>(conn->owner);
    KWVC_LOG(3, "pc = %p, status: %d, response %p\n", (void *)pc, rc, (void *)response);
    int delivered = rc == 0 ? push_response_fill_info(pc, response) : rc;
    // The reply is freed here in every case; the delivery already holds its own copies.
    kwvapora_free_response(response);
    if (delivered == 0 || delivered == KWVC_ENOOP) {
        int sent = kwvc_conn_connect(conn);
        if (sent == 0)
            return;
        KWVC_ERR("kwvc_conn_send_request failed %d\n", sent);
    }
    push_connection_reset(pc);
    post_open(pc);
}

} // namespace

// A zero step would make every reopen immediate, so zero becomes 1.
void push_set_retry_step_seconds(uint32_t seconds) { retry_step_seconds = seconds ? seconds : 1; }
uint32_t push_retry_step_seconds() { return retry_step_seconds; }

// Example for push_id "a" and an empty topic: h starts at 1, rotated left by 5 it is 0x20, XOR 'a'
// (0x61) gives 0x41.
uint32_t push_string_hash(const char *push_id, const char *topic)
{
    uint32_t h = (uint32_t)(strlen(push_id) + strlen(topic));
    for (const char *text : {push_id, topic})
        for (const unsigned char *c = reinterpret_cast<const unsigned char *>(text); *c; ++c)
            h = *c ^ ((h << 5) | (h >> 27));
    return h & 0x7FFFFFFFu;
}

// out changes only on success. Without a "port", out.port keeps its prior value; a non-integer
// port counts as 0 and is rejected.
int push_id_parse_reply(const char *body, size_t length, push_register_reply &out)
{
    json_t *root = load(body, length);
    if (!root) {
        KWVC_ERR("json load error\n");
        return KWVAPORA_EINVAL;
    }
    const char *push_id = string_at(root, "result", "push_id");
    const char *address = string_at(root, "result", "address");
    json_t *port = json_object_get(json_object_get(root, "result"), "port");
    int rc = push_id && *push_id && address && *address ? 0 : KWVAPORA_EINVAL;
    if (rc == 0 && port) {
        json_int_t value = json_is_integer(port) ? json_integer_value(port) : 0;
        if (value < 1 || value > 65535)
            rc = KWVAPORA_EINVAL;
        else
            out.port = (uint16_t)value;
    }
    if (rc == 0) {
        out.push_id = push_id;
        out.host = address;
    }
    json_decref(root);
    return rc;
}

// result.body is itself a JSON text, and its app_fields.topic names the topic, falling back to
// PUSH_DEFAULT_TOPIC. out.push_id is set even when body or topic then fail.
int push_parse_message(const char *body, size_t length, push_message &out)
{
    json_t *root = load(body, length);
    if (!root) {
        KWVC_ERR("json load error\n");
        return KWVAPORA_EINVAL;
    }
    const char *push_id = string_at(root, "result", "push_id");
    if (!push_id) {
        json_t *error = json_object_get(root, "error");
        int rc = json_is_string(error) && strcmp(json_string_value(error), "noop") == 0 ? KWVC_ENOOP : KWVAPORA_EINVAL;
        json_decref(root);
        return rc;
    }
    out.push_id = push_id;
    const char *message = string_at(root, "result", "body");
    bool has_topic = false;
    if (message) {
        out.body = message;
        KWVC_LOG(3, "body: %s\n", message);
        json_t *inner = load(message, strlen(message));
        if (!inner) {
            KWVC_ERR("json 'body' load error\n");
        } else {
            const char *topic = string_at(inner, "app_fields", "topic");
            out.topic = topic ? topic : PUSH_DEFAULT_TOPIC;
            has_topic = true;
            json_decref(inner);
        }
    }
    json_decref(root);
    return message && has_topic ? 0 : KWVAPORA_ENOMEM;
}

// Example: a window opened at t = 0 accepts messages until count 60. A 61st at t = 30 s gives
// E2BIG and starts a new window with count 1. An elapsed time of 60 s or more, or a negative one
// from a clock step back, also starts over.
int push_rate_check(push_rate_window &window, const timeval &now)
{
    int64_t elapsed = ((int64_t)now.tv_sec - window.start.tv_sec) * 1000 + (now.tv_usec - window.start.tv_usec) / 1000;
    if (window.count == 0 || elapsed < 0 || elapsed >= PUSH_RATE_WINDOW_MS) {
        window.start = now;
        window.count = 1;
        return 0;
    }
    if (++window.count <= PUSH_RATE_MAX_MESSAGES)
        return 0;
    window.start = now;
    window.count = 1;
    return KWVAPORA_E2BIG;
}

// Example: identifier "a b" becomes "poll?push_id=a%20b".
std::string push_poll_name(const std::string &push_id)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string name = "poll?push_id=";
    for (unsigned char c : push_id) {
        if (is_unreserved(c)) {
            name += (char)c;
        } else {
            name += '%';
            name += hex[c >> 4];
            name += hex[c & 15];
        }
    }
    return name;
}

push_connection *push_connection_search(const std::string &push_id, const std::string &host, uint16_t port)
{
    push_connection *found = nullptr;
    for (kwvc_list *node = connections.next; node != &connections; node = node->next) {
        auto *pc = KWVC_CONTAINER_OF(node, push_connection, link);
        if (pc->push_id == push_id && pc->host == host && pc->port == port) {
            found = pc;
            break;
        }
    }
    KWVC_LOG(3, "pc = %p, push_id %s, host: %s, port : %hu\n", (void *)found, push_id.c_str(), host.c_str(), port);
    return found;
}

// link is initialized first, so push_connection_free can unlink a connection that never made it
// into the list.
push_connection *push_connection_alloc(const std::string &push_id, const std::string &host, uint16_t port)
{
    auto *pc = new (std::nothrow) push_connection{};
    if (!pc)
        return nullptr;
    kwvc_list_init(&pc->link);
    kwvc_list_init(&pc->subscribers);
    pc->host = host;
    pc->port = port;
    pc->push_id = push_id;
    pc->server.host = strdup(host.c_str());
    pc->server.host_length = (uint32_t)host.size();
    pc->server.port = port;
    pc->server.avg_time_ms = 0xFFFFFFFFu;
    pc->server.address.sin_family = AF_INET;
    // Left unresolved unless the host is a dotted IPv4 literal; push_connection_open then starts
    // the resolver.
    pc->server.address.sin_addr.s_addr = KWVC_ADDR_NONE;
    in_addr literal;
    if (inet_pton(AF_INET, host.c_str(), &literal) == 1)
        pc->server.address.sin_addr = literal;
    pc->server.address.sin_port = htons(port);
    std::string name = push_poll_name(push_id);
    KWVC_LOG_FN(2, "prepare_ri", "'%s'\n", name.c_str());
    pc->poll.name = strdup(name.c_str());
    pc->poll.kind = 2;
    // Read once, so a later change to the global poll timeout affects only new connections.
    pc->poll.timeout_ms = poll_timeout_ms();
    if (!pc->server.host || !pc->poll.name || new_conn_object(pc) != 0) {
        push_connection_free(pc);
        return nullptr;
    }
    kwvc_list_add_tail(&connections, &pc->link);
    KWVC_LOG(3, "pc = %p, push_id: %s, host: %s, port: %hu\n", (void *)pc, push_id.c_str(), host.c_str(), port);
    return pc;
}

bool push_connection_subscribe(push_connection *pc, push_registration *registration, bool created)
{
    registration->pc = pc;
    kwvc_list_add_tail(&pc->subscribers, &registration->subscriber_link);
    // The caller opens at once, so the pending request is used up.
    bool open_now = created || pc->pending_open;
    pc->pending_open = false;
    return open_now;
}

void push_connection_open(push_connection *pc)
{
    if (!pc->conn) {
        pc->pending_open = true;
        return;
    }
    if (kwvc_list_empty(&pc->subscribers)) {
        push_connection_free(pc);
        return;
    }
    runtime_settings *settings = derive_settings(pc);
    if (!settings) {
        post_open(pc);
        return;
    }
    bool proxy = settings->proxy.address.sin_addr.s_addr != KWVC_ADDR_NONE;
    // The resolver is needed only for a host name reached without a proxy.
    if (pc->server.address.sin_addr.s_addr == KWVC_ADDR_NONE && !proxy && rt_resolver_init(settings, global_state.base) != 0) {
        runtime_settings_unref(settings);
        post_open(pc);
        return;
    }
    release_settings(pc);
    pc->settings = settings;
    // Only the default port 443 is opened pooled over TLS; any other port gets no flags.
    kwvc_conn_init(pc->conn, &pc->server, settings,
                   pc->port == PUSH_DEFAULT_PORT ? (uint32_t)(CONN_F_POOLED | CONN_F_TLS) : 0u);
    // A literal address skips resolution; behind a proxy the proxy is dialled instead.
    if (!proxy && pc->server.address.sin_addr.s_addr != KWVC_ADDR_NONE)
        pc->conn->address = pc->server.address;
    int rc = kwvc_conn_connect(pc->conn);
    if (rc == 0)
        return;
    KWVC_ERR("kwvc_conn_send_request failed %d\n", rc);
    push_connection_reset(pc);
    post_open(pc);
}

void push_connections_free()
{
    while (!kwvc_list_empty(&connections))
        push_connection_free(KWVC_CONTAINER_OF(connections.next, push_connection, link));
}

void push_connections_forget()
{
    // Every connection is unhooked from its subscribers before push_connections_free, so no
    // registration is touched.
    for (kwvc_list *node = connections.next; node != &connections; node = node->next) {
        auto *pc = KWVC_CONTAINER_OF(node, push_connection, link);
        if (pc->conn)
            pc->conn->flags &= ~CONN_F_PEER_EOF; // close our copy, never shut the parent's down
        kwvc_list_init(&pc->subscribers);      // the registrations went with the parent's handles
    }
    push_connections_free();
}

// Walks the list each call; there is no stored count.
size_t push_connection_count()
{
    size_t count = 0;
    for (kwvc_list *node = connections.next; node != &connections; node = node->next)
        ++count;
    return count;
}
