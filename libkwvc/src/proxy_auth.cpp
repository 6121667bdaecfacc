/*
 * Drives one connection's proxy authentication through four states. proxy_auth_step_407 answers
 * each 407 by reading the offered mechanism words, choosing the most preferred untried mechanism
 * from the mechs table and calling its step_407, falling back to the next mechanism whenever one
 * fails. proxy_auth_step_200 runs before heads that answer no 407: it marks a pending exchange as
 * accepted, resets the step count, and either reuses the header cached in the shared kwvc_proxy or
 * starts a remembered mechanism without waiting for a challenge. The cached header and
 * auth_mechanism in kwvc_proxy are shared by all connections of those settings, while available,
 * tried and steps belong to this object alone.
 */
#include "proxy_auth.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <strings.h>

#include "kwvapora.h"
#include "kwvc_list.h"
#include "kwvc_utils.h"
#include "parser_context.h"
#include "runtime_settings.h"
#include "unix/kwvc_log.h"

// Per-connection state. available holds mechanism bits that were offered and not yet tried; tried
// holds bits already selected, so a later challenge cannot offer them again. steps counts 407
// rounds in twos. mech and mech_ctx are the selected table and the context its create returned.
// last_header keeps a reference to the newest header a mechanism produced. proxy is not owned.
struct proxy_auth {
    kwvc_proxy *proxy;
    uint32_t available;
    uint32_t tried;
    int state;
    uint32_t steps;
    const proxy_auth_mech *mech;
    void *mech_ctx;
    bool after_reset;
    kwvc_buf *last_header;
};

namespace {

constexpr char AUTHORIZATION_PREFIX[] = "Proxy-Authorization: ";
// The Basic header is this prefix, then the base64 of "user:password", then CRLF.
constexpr char BASIC_PREFIX[] = "Proxy-Authorization: Basic ";

int basic_step_407(proxy_auth *auth, kwvc_list *, kwvc_buf **out);

// The tables in order of preference. Negotiate and Kerberos stay empty until
// their libraries are loaded; NTLM has no implementation.
proxy_auth_mech mechs[] = {
    {PROXY_AUTH_NEGOTIATE, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {PROXY_AUTH_KERBEROS, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {PROXY_AUTH_NTLM, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {PROXY_AUTH_BASIC, nullptr, nullptr, basic_step_407, nullptr, nullptr, nullptr},
};

// Each word is matched case-insensitively as a prefix of a challenge value, so "Basic realm=..."
// sets PROXY_AUTH_BASIC; the same words name a header in the log.
const struct {
    const char *word;
    uint32_t id;
} challenge_words[] = {
    {"Negotiate", PROXY_AUTH_NEGOTIATE},
    {"Kerberos", PROXY_AUTH_KERBEROS},
    {"NTLM", PROXY_AUTH_NTLM},
    {"Basic", PROXY_AUTH_BASIC},
};

void change_state(proxy_auth *auth, int to, const char *why)
{
    KWVC_LOG(3, "[%p] change state: %d -> %d, %s\n", (void *)auth, auth->state, to, why);
    auth->state = to;
}

// Every failure path goes to PROXY_AUTH_FAILED, after which step_407 and step_200 keep returning
// KWVAPORA_E407.
int fail(proxy_auth *auth, const char *why)
{
    change_state(auth, PROXY_AUTH_FAILED, why);
    return KWVAPORA_E407;
}

// Releases the previous reference before taking a new one on header; the caller's own reference
// goes on to *out.
void set_last_header(proxy_auth *auth, kwvc_buf *header)
{
    kwvc_buf_release(auth->last_header);
    auth->last_header = kwvc_buf_ref(header);
}

// Calls free only when the table has one and a context exists. It always clears both pointers, so
// a later select_mech or proxy_auth_free cannot free the context a second time.
void free_mech_context(proxy_auth *auth)
{
    if (auth->mech && auth->mech->free && auth->mech_ctx)
        auth->mech->free(auth->mech_ctx);
    auth->mech_ctx = nullptr;
    auth->mech = nullptr;
}

// Takes the first entry in table order (Negotiate, Kerberos, NTLM, Basic) that is offered and has
// a step_407, and moves its bit from available to tried. When none qualifies, the previous
// mechanism is still freed and mech stays null. That ends mech_407_cb's loop with a failure.
void select_mech(proxy_auth *auth)
{
    free_mech_context(auth);
    for (const proxy_auth_mech &mech : mechs) {
        if (!(auth->available & mech.id) || !mech.step_407)
            continue;
        auth->tried |= mech.id;
        auth->available &= ~mech.id;
        KWVC_LOG(3, "using mech %x\n", mech.id);
        change_state(auth, PROXY_AUTH_AUTHENTICATING, "mech selected");
        auth->mech = &mech;
        if (mech.create)
            auth->mech_ctx = mech.create(auth);
        return;
    }
}

// Challenges arrive newest first; they are read in the order received.
void load_available_mechs(proxy_auth *auth, kwvc_list *challenges)
{
    KWVC_LOG(3, "[%p] mechs %08x / %08x\n", (void *)auth, auth->available, auth->tried);
    for (kwvc_list *node = challenges->prev; node != challenges; node = node->prev) {
        auto *value = KWVC_CONTAINER_OF(node, proxy_auth_value, link);
        if (!value->value)
            continue;
        KWVC_LOG(3, "auth header %.*s\n", (int)value->length, value->value);
        for (const auto &word : challenge_words) {
            size_t length = strlen(word.word);
            if (value->length >= length && strncasecmp(value->value, word.word, length) == 0)
                auth->available |= word.id;
        }
    }
    // Bits already tried on this connection are removed, so a mechanism that failed is not
    // selected again even when the proxy offers it anew.
    auth->available &= ~auth->tried;
    KWVC_LOG(2, "[%p] mechs %08x / %08x\n", (void *)auth, auth->available, auth->tried);
}

// Runs the selected mechanism and, while it fails, each next preferred one, all with the same
// challenges. A header a mechanism returns replaces *out even when that mechanism then fails; the
// failure path below releases it again.
int mech_407_cb(proxy_auth *auth, kwvc_list *challenges, kwvc_buf **out)
{
    uint32_t steps = auth->steps;
    auth->steps += 2;
    if (steps >= PROXY_AUTH_MAX_STEPS)
        return fail(auth, "too many auth steps");
    while (auth->mech) {
        kwvc_buf *header = nullptr;
        int rc = auth->mech->step_407(auth, challenges, &header);
        // The mechanism hands over one reference, which goes to *out, while set_last_header takes
        // a second one for last_header.
        if (header) {
            set_last_header(auth, header);
            kwvc_buf_release(*out);
            *out = header;
        }
        // PROXY_AUTH_CONTINUE leaves the state AUTHENTICATING for another round trip; 0 marks the
        // exchange as complete.
        if (rc == PROXY_AUTH_CONTINUE)
            return 0;
        if (rc == 0) {
            change_state(auth, PROXY_AUTH_AUTHENTICATED, "authentication succeded");
            return 0;
        }
        kwvc_buf_release(*out);
        *out = nullptr;
        select_mech(auth);
    }
    return fail(auth, "no more auth mechs");
}

// Builds a header from the proxy's user and password. With neither set, it returns 0 and no
// header, which mech_407_cb counts as a completed exchange. A missing password is sent as empty.
int basic_step_407(proxy_auth *auth, kwvc_list *, kwvc_buf **out)
{
    const kwvc_proxy *proxy = auth->proxy;
    if (!proxy->user && !proxy->password)
        return 0;
    if (auth->state == PROXY_AUTH_AUTHENTICATED)
        return KWVAPORA_E407; // Basic was answered and the proxy still refuses
    if (!proxy->user || !*proxy->user)
        return KWVAPORA_ENOMEM;
    const char *password = proxy->password ? proxy->password : "";
    size_t user_length = strlen(proxy->user), password_length = strlen(password);
    // No terminating NUL is stored: plain is exactly "user:password", so "u" and "p" give the
    // three bytes "u:p".
    size_t plain_length = user_length + 1 + password_length;
    char *plain = static_cast<char *>(malloc(plain_length));
    if (!plain)
        return KWVAPORA_ENOMEM;
    memcpy(plain, proxy->user, user_length);
    plain[user_length] = ':';
    memcpy(plain + user_length + 1, password, password_length);
    // A null destination asks only for the encoded length, which sizes the header. For "u:p" with
    // a four-character encoding, total is 27 + 4 + 2 = 33.
    size_t encoded = kwvc_base64_encode(nullptr, plain, plain_length);
    size_t total = sizeof BASIC_PREFIX - 1 + encoded + 2;
    // A total that does not fit the 32-bit header->length is handled like an allocation failure.
    kwvc_buf *header = total < UINT32_MAX ? kwvc_buf_alloc(total) : nullptr;
    if (!header) {
        // The plain credentials are wiped before freeing, on the failure path and on the success
        // path alike.
        explicit_bzero(plain, plain_length);
        free(plain);
        return KWVAPORA_ENOMEM;
    }
    memcpy(header->data, BASIC_PREFIX, sizeof BASIC_PREFIX - 1);
    kwvc_base64_encode(header->data + sizeof BASIC_PREFIX - 1, plain, plain_length);
    memcpy(header->data + total - 2, "\r\n", 2);
    header->data[total] = '\0';
    header->length = (uint32_t)total;
    explicit_bzero(plain, plain_length);
    free(plain);
    // Caching publishes the header, and Basic as the mechanism, to every later connection of the
    // same proxy settings, through proxy_auth_step_200 and after a reset.
    proxy_auth_cache_header(auth, header);
    *out = header;
    return 0;
}

// Formats nothing when logging is off; otherwise it logs only the mechanism word and the length.
void log_header(const char *what, const kwvc_buf *header)
{
    if (!g_kwvc_log)
        return;
    char described[64];
    proxy_auth_describe_header(header, described, sizeof described);
    KWVC_LOG(2, "%s %s\n", what, described);
}

} // namespace

// Value-initialisation leaves the state at PROXY_AUTH_INITIAL, with no bits, no steps, no
// mechanism and no header.
proxy_auth *proxy_auth_new(kwvc_proxy *proxy)
{
    auto *auth = new (std::nothrow) proxy_auth{};
    if (auth)
        auth->proxy = proxy;
    return auth;
}

// Frees only the mechanism context and last_header; the kwvc_proxy and its cached header stay with
// their owner.
void proxy_auth_free(proxy_auth *auth)
{
    if (!auth)
        return;
    free_mech_context(auth);
    kwvc_buf_release(auth->last_header);
    delete auth;
}

int proxy_auth_state(const proxy_auth *auth) { return auth ? auth->state : PROXY_AUTH_FAILED; }

bool proxy_auth_failed(const proxy_auth *auth) { return proxy_auth_state(auth) == PROXY_AUTH_FAILED; }

// after_reset is cleared on every call, whatever the state, so the cached header is offered at
// most once per reset. In the initial state the challenges decide which mechanisms are available.
// Once a mechanism has reported success, a further 407 makes this call choose the next mechanism
// before stepping.
int proxy_auth_step_407(proxy_auth *auth, kwvc_list *challenges, kwvc_buf **out)
{
    *out = nullptr;
    if (!auth)
        return KWVAPORA_E407;
    bool empty = !challenges || kwvc_list_empty(challenges);
    KWVC_LOG(3, "[%p] state: %d, list_is_empty (in ) %d, state %d, steps %d mechs %08x / %08x\n", (void *)auth,
             auth->state, (int)empty, auth->state, (int)auth->steps, auth->available, auth->tried);
    bool after_reset = auth->after_reset;
    auth->after_reset = false;
    switch (auth->state) {
    case PROXY_AUTH_FAILED:
        return KWVAPORA_E407;
    case PROXY_AUTH_INITIAL:
        if (empty)
            return fail(auth, "no headers, no mechs, cannot auth!");
        load_available_mechs(auth, challenges);
        select_mech(auth);
        return mech_407_cb(auth, challenges, out);
    case PROXY_AUTH_AUTHENTICATING:
    case PROXY_AUTH_AUTHENTICATED:
        // The cached header is returned as a new reference. It spends no step and leaves the
        // mechanism unchanged.
        if (after_reset && auth->proxy->cached_header) {
            KWVC_LOG(3, "after_reset state %d, using cached header\n", auth->state);
            *out = kwvc_buf_ref(auth->proxy->cached_header);
            return 0;
        }
        if (auth->state == PROXY_AUTH_AUTHENTICATED)
            select_mech(auth); // the last header did not satisfy the proxy
        return mech_407_cb(auth, challenges, out);
    default:
        return fail(auth, "invalid state");
    }
}

// A reply other than 407 moves a pending exchange to AUTHENTICATED. When a mechanism is selected,
// it also clears the step count, so the next run of 407s gets the full allowance. A header cached
// by any connection of these settings takes precedence over the mechanism's own step_200.
int proxy_auth_step_200(proxy_auth *auth, kwvc_buf **out)
{
    *out = nullptr;
    if (!auth || auth->state == PROXY_AUTH_FAILED)
        return KWVAPORA_E407;
    if (auth->state == PROXY_AUTH_AUTHENTICATING)
        change_state(auth, PROXY_AUTH_AUTHENTICATED, "already auth");
    if (auth->mech)
        auth->steps = 0;
    if (auth->proxy->cached_header) {
        *out = kwvc_buf_ref(auth->proxy->cached_header);
        return 0;
    }
    // With no cached header but a mechanism remembered in the proxy settings, a fresh connection
    // selects it and produces its header before any 407. No challenges are passed, and Basic
    // ignores them.
    if (auth->state == PROXY_AUTH_INITIAL && !auth->mech && auth->proxy->auth_mechanism) {
        auth->available = auth->proxy->auth_mechanism;
        select_mech(auth);
        if (auth->mech) {
            change_state(auth, PROXY_AUTH_AUTHENTICATING, "skip first request");
            return mech_407_cb(auth, nullptr, out);
        }
    }
    if (!auth->mech)
        return 0;
    // Remembers the accepted mechanism so that later connections of the same settings can start
    // with it.
    if (auth->state == PROXY_AUTH_AUTHENTICATED)
        auth->proxy->auth_mechanism = auth->mech->id;
    if (!auth->mech->step_200)
        return 0;
    int rc = auth->mech->step_200(auth, out);
    // A failing step_200 makes the object fail for good and discards any header it produced.
    if (rc) {
        change_state(auth, PROXY_AUTH_FAILED, "step_200_cb returned errro");
        kwvc_buf_release(*out);
        *out = nullptr;
    }
    return rc;
}

// Does nothing before any attempt. If the mechanism's reset reports an error, the next offered
// mechanism is selected, or none. The flag is read and cleared by the next proxy_auth_step_407.
void proxy_auth_reset(proxy_auth *auth)
{
    if (!auth || auth->state == PROXY_AUTH_INITIAL)
        return;
    if (auth->mech && auth->mech->reset) {
        int rc = auth->mech->reset(auth);
        if (rc) {
            KWVC_LOG(3, "reset function returned %d\n", rc);
            select_mech(auth);
        }
    }
    auth->after_reset = true;
}

// Consulted only while AUTHENTICATING. The const_cast is needed because the hook takes a non-const
// object.
int proxy_auth_withhold_body(const proxy_auth *auth)
{
    if (!auth || auth->state != PROXY_AUTH_AUTHENTICATING || !auth->mech || !auth->mech->withhold_body)
        return 0;
    return auth->mech->withhold_body(const_cast<proxy_auth *>(auth));
}

bool proxy_auth_withholds_body(const proxy_auth *auth) { return proxy_auth_withhold_body(auth) != 0; }

uint32_t proxy_auth_mech_id(const proxy_auth *auth) { return auth && auth->mech ? auth->mech->id : 0; }
void *proxy_auth_mech_ctx(const proxy_auth *auth) { return auth ? auth->mech_ctx : nullptr; }
kwvc_proxy *proxy_auth_proxy(const proxy_auth *auth) { return auth ? auth->proxy : nullptr; }

void proxy_auth_cache_header(proxy_auth *auth, kwvc_buf *header)
{
    kwvc_proxy *proxy = auth->proxy;
    if (proxy->cached_header) {
        log_header("dropping auth cached header", proxy->cached_header);
        kwvc_buf_release(proxy->cached_header);
    }
    proxy->cached_header = kwvc_buf_ref(header);
    proxy->auth_mechanism = proxy_auth_mech_id(auth);
    log_header("save auth cache header", header);
}

// Changes the shared mechs table, so it affects every later select_mech on any connection. A slot
// keeps its own id whatever the given table says. Clearing leaves no step_407, which makes
// select_mech skip the slot.
void proxy_auth_install_mech(uint32_t id, const proxy_auth_mech *mech)
{
    for (proxy_auth_mech &slot : mechs) {
        if (slot.id != id)
            continue;
        if (mech) {
            slot = *mech;
            slot.id = id;
        } else {
            slot = proxy_auth_mech{id, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
        }
    }
}

void proxy_auth_register_mechanisms() {}

// Writes nothing when size is 0, and snprintf truncates to size. The header name is skipped
// case-insensitively before a mechanism word is matched. The reported length is that of the whole
// header, so a 33-byte Basic header reads "Basic, 33 bytes".
void proxy_auth_describe_header(const kwvc_buf *header, char *out, size_t size)
{
    if (!size)
        return;
    if (!header || !header->data) {
        snprintf(out, size, "<none>");
        return;
    }
    const char *word = header->data;
    size_t length = header->length;
    size_t prefix = sizeof AUTHORIZATION_PREFIX - 1;
    if (length >= prefix && strncasecmp(word, AUTHORIZATION_PREFIX, prefix) == 0)
        word += prefix;
    size_t rest = length - (size_t)(word - header->data);
    // Only a known mechanism word is named: anything else may be the secret.
    const char *named = "?";
    for (const auto &known : challenge_words) {
        size_t word_length = strlen(known.word);
        if (rest >= word_length && strncasecmp(word, known.word, word_length) == 0)
            named = known.word;
    }
    snprintf(out, size, "%s, %u bytes", named, (unsigned)length);
}
