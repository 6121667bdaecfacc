/*
 * Registers a device for push messages. connect_register_ex builds a JSON-RPC "register" body and
 * sends it; push_id_parse_resp reads the returned push ID, host and port; attach then finds or
 * creates the push connection and subscribes the registration to it. Failed sends and unusable
 * replies re-arm a timer whose delay grows with each retry, and when no timer can be armed the
 * caller's push_id callback gets null. A push_registration is reference-counted: the reference
 * made at creation travels through the request and the retry timer and, on success, stays with the
 * user context's list. The last unref calls the release hook once and deletes the object.
 */
#include "push_api.h"

#include <new>

#include "global_state.h"
#include "kwvapora.h"
#include "kwvc_utils.h"
#include "push_conn.h"
#include "request.h"
#include "unix/kwvc_log.h"
#include "user_context.h"

namespace {

// Sent as the libpush field of every register body.
constexpr char LIBPUSH[] = "KWVC v2.5.22.11240";

// A caller's text inside the body's quotes, escaped as JSON wants it.
void append_text(std::string &body, const char *text)
{
    // kwvc_json_quote yields the text inside quotes. Dropping the first and last characters keeps
    // only the escaped content, because the body already supplies the quotes.
    std::string quoted;
    kwvc_json_quote(quoted, text);
    body.append(quoted, 1, quoted.size() - 2);
}

void push_id_parse_resp(kwvapora_response_t *response, void *user_data);

// Sends the stored body to PUSH_SERVICE within PUSH_REGISTER_TIMEOUT_MS. On success, the
// registration's reference goes with the request and returns in push_id_parse_resp.
int submit(push_registration *registration, uint32_t extra_mode)
{
    kwvapora_request_t record{PUSH_SERVICE, PUSH_REGISTER_TIMEOUT_MS, 1, registration->body.data(),
                              registration->body.size()};
    // Issued as if from the callback thread: the reply is handled right on the network thread.
    return request_perform(registration->uc, &record, push_id_parse_resp, registration,
                           KWVC_MODE_JSON | KWVC_MODE_ON_CB_THREAD | extra_mode);
}

void retry_fire(void *arg);

// 0 when a retry is armed.
int schedule_retry(push_registration *registration)
{
    // retries stops growing at PUSH_MAX_RETRIES, so the delay (retries times
    // push_retry_step_seconds()) rises step by step and then holds. A step of s gives s, 2s, 3s
    // and so on, up to PUSH_MAX_RETRIES times s.
    if (registration->retries < PUSH_MAX_RETRIES)
        ++registration->retries;
    return user_context_add_timer(registration->uc, retry_fire, registration,
                                  registration->retries * push_retry_step_seconds());
}

// No retry could be armed: the caller hears of the failure.
void give_up(push_registration *registration, int rc)
{
    // After a cancellation the caller is not told; for any other error, a null push ID reports
    // that registration failed.
    if (rc != KWVAPORA_ECANCELED && registration->callbacks.push_id)
        registration->callbacks.push_id(nullptr, registration->callbacks.user_data);
    push_registration_unref(registration);
}

void retry_or_give_up(push_registration *registration)
{
    int rc = schedule_retry(registration);
    if (rc)
        give_up(registration, rc);
}

// Timer callback; retries are sent with KWVC_MODE_INTERNAL. On success the reference goes with the
// new request. On cancellation it is dropped. Any other error schedules the next retry.
void retry_fire(void *arg)
{
    auto *registration = static_cast<push_registration *>(arg);
    int rc = submit(registration, KWVC_MODE_INTERNAL);
    if (rc == 0)
        return;
    if (rc == KWVAPORA_ECANCELED) {
        push_registration_unref(registration); // the handle is closing
        return;
    }
    retry_or_give_up(registration);
}

// Records the push ID and its hash with the topic, then reuses a connection found for the same
// push ID, host and port or allocates a new one. The push ID is reported to the caller before
// subscribing, and the registration is linked into the user context before the connection is
// opened. Only an allocation failure returns non-zero, which the caller turns into a retry.
int attach(push_registration *registration, const push_register_reply &reply)
{
    registration->push_id = reply.push_id;
    registration->hash = push_string_hash(reply.push_id.c_str(), registration->topic.c_str());
    push_connection *pc = push_connection_search(reply.push_id, reply.host, reply.port);
    bool created = false;
    if (!pc) {
        pc = push_connection_alloc(reply.push_id, reply.host, reply.port);
        if (!pc)
            return KWVAPORA_ENOMEM;
        created = true;
    }
    if (registration->callbacks.push_id)
        registration->callbacks.push_id(registration->push_id.c_str(), registration->callbacks.user_data);
    bool open_now = push_connection_subscribe(pc, registration, created);
    kwvc_list_add_tail(&registration->uc->push_registrations, &registration->uc_link);
    if (open_now)
        push_connection_open(pc);
    return 0;
}

void push_id_parse_resp(kwvapora_response_t *response, void *user_data)
{
    auto *registration = static_cast<push_registration *>(user_data);
    // A null response is treated as out of memory and takes the retry path.
    int rc = response ? response->rc : KWVAPORA_ENOMEM;
    // A cancelled request drops the registration's reference without retrying and without calling
    // the caller.
    if (rc == KWVAPORA_ECANCELED) {
        kwvapora_free_response(response);
        push_registration_unref(registration);
        return;
    }
    if (rc == 0) {
        // An empty reply has no part at all.
        auto *body = response->count ? static_cast<const char *>(KWVAPORA_RESPONSE_PART(response, 0)) : nullptr;
        uint32_t length = response->count ? KWVAPORA_RESPONSE_PART_LENGTH(response, 0) : 0;
        KWVC_LOG(2, "JSON:\n%.*s\n", (int)length, body ? body : "");
        push_register_reply reply;
        // A parse failure, a failed attach, or any non-zero request result all lead to a retry.
        rc = push_id_parse_reply(body, length, reply);
        if (rc == 0)
            rc = attach(registration, reply);
    }
    kwvapora_free_response(response);
    if (rc)
        retry_or_give_up(registration);
}

} // namespace

// The count is atomic; fetch_sub returning 1 in unref means that was the last reference.
void push_registration_ref(push_registration *registration) { registration->refs.fetch_add(1); }

// The last reference calls release with the caller's user data exactly once, then deletes the
// registration.
void push_registration_unref(push_registration *registration)
{
    if (registration->refs.fetch_sub(1) != 1)
        return;
    if (registration->release)
        registration->release(registration->callbacks.user_data);
    delete registration;
}

// Every caller string is escaped by append_text. id is written as a plain number;
// connect_register_ex passes the current time.
std::string push_register_body(const kwvapora_push_source_t *source, const kwvapora_push_destination_t *destination,
                               const char *topic, const char *platform, time_t id)
{
    std::string body = "{ \"id\": " + std::to_string((long long)id);
    body += ", \"jsonrpc\": \"2.0\", \"method\": \"register\", \"params\" : { \"libpush\": \"";
    body += LIBPUSH;
    body += "\", \"connect_source\": { \"user_token\": \"";
    append_text(body, source->user_token);
    body += "\", \"app_id\": \"";
    append_text(body, source->app_id);
    body += "\", \"device_id\": \"";
    append_text(body, source->device_id);
    body += "\"}, \"connect_destination\": { \"app_id\": \"";
    append_text(body, destination->app_id);
    body += "\", \"device_id\": \"";
    append_text(body, destination->device_id);
    body += "\" }, \"topic\" : \"";
    append_text(body, topic);
    body += "\", \"platform\" : \"";
    append_text(body, platform);
    body += "\" } }";
    return body;
}

// release_now covers only failures before the registration exists; afterwards release runs from
// push_registration_unref. Missing fields are checked after creation, so their release also goes
// through unref.
int connect_register_ex(user_context *uc, const kwvapora_push_source_t *source,
                        const kwvapora_push_destination_t *destination, const char *topic, const char *platform,
                        const kwvapora_push_callbacks_t *callbacks, void (*release)(void *))
{
    auto release_now = [&] {
        if (release && callbacks)
            release(callbacks->user_data);
    };
    if (!uc || !callbacks) {
        release_now();
        return KWVAPORA_EINVAL;
    }
    auto *registration = new (std::nothrow) push_registration{};
    if (!registration) {
        release_now();
        return KWVAPORA_ENOMEM;
    }
    kwvc_list_init(&registration->uc_link);
    kwvc_list_init(&registration->subscriber_link);
    registration->refs.store(1);
    registration->uc = uc;
    registration->callbacks = *callbacks;
    registration->release = release;
    if (!source || !destination || !topic || !platform || !source->user_token || !source->app_id ||
        !source->device_id || !destination->app_id || !destination->device_id) {
        push_registration_unref(registration);
        return KWVAPORA_EINVAL;
    }
    registration->topic = topic;
    registration->body = push_register_body(source, destination, topic, platform, time(nullptr));
    KWVC_LOG(3, "connect json:\n%s\n", registration->body.c_str());
    int rc = submit(registration, 0);
    if (rc == 0)
        return 0;
    // Cancelled or suspended sends are returned to the caller without a retry. Other send errors
    // arm a retry and report 0, and the outcome arrives later through the push_id callback. The
    // send error is returned only when no retry can be armed.
    if (rc == KWVAPORA_ECANCELED || rc == KWVAPORA_ESUSPENDED) {
        push_registration_unref(registration);
        return rc;
    }
    KWVC_LOG(3, "perform rc: %d\n", rc);
    if (schedule_retry(registration) == 0)
        return 0;
    push_registration_unref(registration);
    return rc;
}

void push_registrations_free(user_context *uc)
{
    // Empties the user context's list. Each registration is marked detached and unlinked from its
    // connection before the list's reference is dropped, so one still held elsewhere is no longer
    // tied to this context or connection.
    while (kwvc_list *node = kwvc_list_pop_head(&uc->push_registrations)) {
        auto *registration = KWVC_CONTAINER_OF(node, push_registration, uc_link);
        registration->detached = true;
        kwvc_list_del(&registration->subscriber_link);
        registration->pc = nullptr;
        registration->uc = nullptr;
        push_registration_unref(registration);
    }
}

extern "C" KWVAPORA_API int connect_register(user_context_t *handle, const kwvapora_push_source_t *source,
                                             const kwvapora_push_destination_t *destination, const char *topic,
                                             const char *platform, const kwvapora_push_callbacks_t *callbacks)
{
    // The host keeps its callbacks' user data: nothing to release for it.
    return connect_register_ex(handle, source, destination, topic, platform, callbacks, nullptr);
}
