// Proxy authentication: reads the mechanisms a proxy offers in its
// "Proxy-Authenticate" headers, picks one, produces the "Proxy-Authorization"
// line for the next head and tracks whether the exchange succeeded, so that a
// 407 is answered a bounded number of times and then fails with 20031.
//
// One object per proxied connection, used only on that connection's event
// loop thread. The header that worked is cached in the runtime settings'
// proxy fields, so every later connection of those settings sends it with its
// first head. Mechanisms plug in through tables of functions; only Basic is
// built in (Negotiate and Kerberos need GSSAPI and Kerberos libraries that
// this build never loads, NTLM has no implementation).
//
// Credentials never reach the log: a header is logged as its mechanism word
// and its length only (`proxy_auth_describe_header`).
#pragma once

#include <cstddef>
#include <cstdint>

#include "kwvapora.h"

struct kwvc_buf;
struct kwvc_proxy;
struct kwvc_list;

struct proxy_auth;

// Mechanism bits, in the order of preference of the tables.
constexpr uint32_t PROXY_AUTH_NEGOTIATE = 0x10;
constexpr uint32_t PROXY_AUTH_KERBEROS = 0x08;
constexpr uint32_t PROXY_AUTH_NTLM = 0x04;
constexpr uint32_t PROXY_AUTH_BASIC = 0x01;

enum proxy_auth_state_t : int {
    PROXY_AUTH_INITIAL = 0,        // nothing tried on this connection
    PROXY_AUTH_AUTHENTICATING = 1, // a mechanism is selected, its header is on its way
    PROXY_AUTH_AUTHENTICATED = 2,  // the last header was accepted or is final
    PROXY_AUTH_FAILED = 3,         // every further step gives 20031
};

// Result of a mechanism's 407 step when more round trips follow.
constexpr int PROXY_AUTH_CONTINUE = KWVAPORA_EINPROGRESS;
// Every 407 step adds 2; a step that finds 12 or more ends the exchange, so
// the seventh 407 without a request through the proxy in between fails.
constexpr uint32_t PROXY_AUTH_MAX_STEPS = 12;

// A mechanism's table. Usable only with a step_407 function.
struct proxy_auth_mech {
    uint32_t id;
    void *(*create)(proxy_auth *auth);
    void (*free)(void *context);
    // 0: this header completes the exchange; PROXY_AUTH_CONTINUE: more round
    // trips follow; anything else: the mechanism failed.
    int (*step_407)(proxy_auth *auth, kwvc_list *challenges, kwvc_buf **out);
    int (*step_200)(proxy_auth *auth, kwvc_buf **out);
    int (*reset)(proxy_auth *auth);
    int (*withhold_body)(proxy_auth *auth);
};

// A zeroed object bound to the runtime settings' proxy fields (not owned);
// null without memory.
proxy_auth *proxy_auth_new(kwvc_proxy *proxy);
void proxy_auth_free(proxy_auth *auth);
// The state; PROXY_AUTH_FAILED for a null object.
int proxy_auth_state(const proxy_auth *auth);
bool proxy_auth_failed(const proxy_auth *auth);
// After a 407 with its challenges (the parser's list, newest first): 0 with
// or without a header in *out, or 20031.
int proxy_auth_step_407(proxy_auth *auth, kwvc_list *challenges, kwvc_buf **out);
// Before every head through the proxy when no 407 is being answered: 0 with
// or without a header, 20031 in the failed state, or the mechanism's error.
int proxy_auth_step_200(proxy_auth *auth, kwvc_buf **out);
// Before a reconnect: the next 407 first offers the cached header again.
void proxy_auth_reset(proxy_auth *auth);
// Non-zero while the selected mechanism must not have the body sent yet.
int proxy_auth_withhold_body(const proxy_auth *auth);
bool proxy_auth_withholds_body(const proxy_auth *auth);

// For mechanism implementations.
uint32_t proxy_auth_mech_id(const proxy_auth *auth);
void *proxy_auth_mech_ctx(const proxy_auth *auth);
kwvc_proxy *proxy_auth_proxy(const proxy_auth *auth);
void proxy_auth_cache_header(proxy_auth *auth, kwvc_buf *header);

// Installs (or, with null, clears) the table of a mechanism bit. The library
// start installs Negotiate and Kerberos only when their libraries were loaded.
void proxy_auth_install_mech(uint32_t id, const proxy_auth_mech *mech);
// Fills the GSSAPI-based tables when their function tables were loaded; this
// build loads none, so Basic stays the only usable mechanism.
void proxy_auth_register_mechanisms();

// "Basic, 42 bytes": what a log line may say about a header.
void proxy_auth_describe_header(const kwvc_buf *header, char *out, size_t size);
