// Push registration: a host registers with connect_register; the library
// asks the cloud service "connect/push" for a push identifier and a push
// server, then keeps one long poll per (identifier, server) and hands every
// message to the matching registrations on the callback thread.
#pragma once

#include "kwvapora.h"

struct user_context;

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
