// Push registration: a host registers with connect_register; the library
// asks the cloud service "connect/push" for a push identifier and a push
// server, then keeps one long poll per (identifier, server) (push_conn) and
// hands every message to the matching registrations on the callback thread.
// A failed registration is retried with a growing delay.
#pragma once

#include <atomic>
#include <cstdint>
#include <ctime>
#include <string>

#include "kwvapora.h"
#include "kwvc_list.h"

struct push_connection;
struct user_context;

constexpr char PUSH_SERVICE[] = "connect/push";
constexpr uint32_t PUSH_REGISTER_TIMEOUT_MS = 10000;

// One successful connect_register call.
struct push_registration {
    kwvc_list uc_link;         // the handle's push list
    kwvc_list subscriber_link; // its push connection's subscribers
    std::atomic<int32_t> refs;
    std::atomic<bool> detached; // the handle let it go: no more callbacks
    user_context *uc;
    std::string body;
    std::string topic;
    std::string push_id;
    uint32_t hash;
    kwvapora_push_callbacks_t callbacks;
    void (*release)(void *user_data);
    uint32_t retries;
    push_connection *pc;
};

void push_registration_ref(push_registration *registration);
void push_registration_unref(push_registration *registration);

// The "register" call's JSON body; every caller text is escaped.
std::string push_register_body(const kwvapora_push_source_t *source, const kwvapora_push_destination_t *destination,
                               const char *topic, const char *platform, time_t id);

// connect_register whose callbacks' user data is released with the
// registration: `release` runs exactly once, when the registration is freed,
// or before the call returns when there is no registration.
int connect_register_ex(user_context *uc, const kwvapora_push_source_t *source,
                        const kwvapora_push_destination_t *destination, const char *topic, const char *platform,
                        const kwvapora_push_callbacks_t *callbacks, void (*release)(void *user_data));

// Detaches and frees the handle's registrations (no callbacks).
void push_registrations_free(user_context *uc);
// Frees the process-wide push connections at teardown.
void push_connections_free();
