// The three requests of a bootstrap run and what their replies mean:
//   "/kwvc/config"    the candidate servers and the configuration options
//   "/_ServerStatus"  a server test; only its result code counts
//   "/services/genid" a new installation identifier ("uuid")
// This file holds the parts that need no connection: the option table and its
// typing rules, the parsing of the replies, the benchmark's bookkeeping and
// the ordering of the candidates. Sending the requests belongs to the
// bootstrap thread and the network thread.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kwvapora.h"

struct request_stats;

// Request names (the path after "/") and time limits.
constexpr const char *BOOTSTRAP_CONFIG_NAME = "kwvc/config";
constexpr const char *BOOTSTRAP_STATUS_NAME = "_ServerStatus";
constexpr const char *BOOTSTRAP_GENID_NAME = "services/genid";
// The configuration request to a candidate; also the budget of failed
// attempts against the bootstrap server.
constexpr uint32_t BOOTSTRAP_CONFIG_TIMEOUT_MS = 2000;
// One attempt against the bootstrap server, and at most this many attempts.
constexpr uint32_t BOOTSTRAP_SERVER_TIMEOUT_MS = 4000;
constexpr int BOOTSTRAP_SERVER_ATTEMPTS = 3;
constexpr uint32_t BOOTSTRAP_GENID_TIMEOUT_MS = 3000;
// Server tests per candidate, and the number of candidates that must reach
// that many successes before the others stop being tested.
constexpr uint32_t BOOTSTRAP_TESTS_PER_SERVER = 3;
constexpr uint32_t BOOTSTRAP_ENOUGH_BENCHMARKED = 2;
// Result codes at or below this are system errors (errno values): worth
// another attempt; above it the server answered or the library gave up.
constexpr int BOOTSTRAP_LAST_SYSTEM_ERROR = KWVAPORA_ECANCELED;
constexpr size_t BOOTSTRAP_UUID_LENGTH = 36;

// ---- the configuration option table -------------------------------------------

enum kwvc_config_type : uint8_t { KWVC_CONFIG_STRING = 0, KWVC_CONFIG_INTEGER = 1, KWVC_CONFIG_BOOLEAN = 2 };

enum kwvc_config_row : int {
    KWVC_CFG_BENCHMARK,
    KWVC_CFG_SERVER_NAME_RESOLUTION,
    KWVC_CFG_BENCHMARK_INTERVAL,
    KWVC_CFG_BENCHMARK_ERROR_INTERVAL,
    KWVC_CFG_BENCHMARK_THRESHOLD,
    KWVC_CFG_DISABLE_THRESHOLD,
    KWVC_CFG_DOMAIN_NAME,
    KWVC_CFG_X_CONNECTION_STATE,
    KWVC_CFG_SSL_CACHE_ENABLED,
    KWVC_CFG_SSL_CACHE_MAX_SESSIONS,
    KWVC_CFG_SSL_CACHE_EXPIRE_TIME,
    KWVC_CFG_PUSH_TIMEOUT,
    KWVC_CFG_ROUND_ROBIN,
    KWVC_CONFIG_OPTION_COUNT, // 13
};

struct kwvc_config_option {
    const char *key;
    const char *group; // the member object holding the key, or null
    kwvc_config_type type;
    int64_t integer;   // integers, and booleans as 0 or 1
    char *text;        // strings (owned)
};

// The table with the rows present in the last configuration. Values persist
// from one configuration to the next; a row counts only while present.
struct kwvc_config {
    kwvc_config_option rows[KWVC_CONFIG_OPTION_COUNT];
    uint8_t present[KWVC_CONFIG_OPTION_COUNT];
};

// Keys, groups, types and the values before any configuration arrived.
void kwvc_config_init(kwvc_config *config);
void kwvc_config_clear_present(kwvc_config *config);
// Frees the string values (end of a run, and teardown).
void kwvc_config_free_strings(kwvc_config *config);

// Reads one row from the configuration object (typing rules: a boolean row
// takes true, false or an integer, non-zero being true; an integer row only
// an integer, and a negative one is logged, keeps the previous value and
// still counts as present; a string row only a string). Returns whether the
// row is present. `root` is a jansson object.
bool load_kwvc_config_option(kwvc_config_option *row, const void *root);

// Receives each candidate "host[:port]" of the "servers" member (port 0 when
// none); a non-zero return drops that entry.
using bootstrap_candidate_fn = int (*)(const char *host, uint16_t port, void *context);

// Parses a "/kwvc/config" body: hands every usable "servers" entry to `add`
// and, only when "servers" is an array, reads every row and sets its present
// byte. Returns 0, or 20017 (ERESPDECODE) when the body is not JSON (logged
// "cannot load json: '%s'").
int parse_kwvc_config(const char *body, size_t length, kwvc_config *config, bootstrap_candidate_fn add,
                      void *context);

// ---- derived values of the rows -----------------------------------------------

constexpr uint32_t BOOTSTRAP_DEFAULT_INTERVAL_MS = 3300000;
constexpr uint32_t BOOTSTRAP_DEFAULT_ERROR_INTERVAL_MS = 60000;
constexpr uint32_t BOOTSTRAP_DEFAULT_PUSH_TIMEOUT_MS = 60000;
constexpr uint32_t BOOTSTRAP_EXPIRY_MARGIN_MS = 60000;

// Seconds to milliseconds, 0 standing for `fallback_ms`; values beyond 32
// bits are clamped.
uint32_t bootstrap_seconds_to_ms(int64_t seconds, uint32_t fallback_ms);
// A session expiry is applied only when it ends before the next run would:
// 0 < seconds and seconds × 1000 < benchmark interval + 60 000.
bool bootstrap_session_expiry_applies(int64_t seconds, uint32_t benchmark_interval_ms);

// ---- "/services/genid" ------------------------------------------------------------

// The installation identifier of a genid reply: the string member "uuid",
// kept only when it is exactly 36 characters that may stand in a header
// value. A copy for the caller to free, or null.
char *bootstrap_genid_uuid(const char *body, size_t length);

// ---- the benchmark --------------------------------------------------------------

// Counts one server test: 0 as a success with its time, 110 a time-out,
// 20011 not found, 20012 client error, 20013 server error, anything else an
// error.
void bootstrap_status_count(request_stats *stats, int status, uint32_t elapsed_ms);
uint32_t bootstrap_tests_made(const request_stats *stats);
// Another test for a candidate: fewer than three tests so far, and at most
// one candidate has three successes.
bool bootstrap_wants_another_test(const request_stats *stats, uint32_t candidates_with_three);

// Whether to stop asking the bootstrap server for its configuration after
// `attempt` (1-based) ended with `result`, failed attempts having taken
// `failed_ms` in all.
bool bootstrap_config_attempts_over(int attempt, int result, uint64_t failed_ms);

struct bootstrap_benchmark_entry {
    uint32_t ok;
    uint64_t total_ms;
};
struct bootstrap_benchmark_order {
    int best = -1;
    int second = -1;
};
// Best and second best of the candidates, in list order. A candidate beats
// another with at least as many successful tests and a strictly smaller
// average; ties keep the earlier one; candidates without a success do not
// count. With the benchmark off, the first two in list order.
bootstrap_benchmark_order order_benchmark(const bootstrap_benchmark_entry *entries, size_t count, bool benchmark_off);
// The result of a run without a best candidate: the last status all
// candidates share when it is not 0, else 2 (ENOENT).
int bootstrap_common_status(const int *statuses, size_t count);
