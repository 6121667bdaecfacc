// Push registration and long polling land with push support.
#pragma once

struct user_context;

// Detaches and frees the handle's registrations (none yet).
void push_registrations_free(user_context *uc);
// Frees the process-wide push connections at teardown (none yet).
void push_connections_free();
