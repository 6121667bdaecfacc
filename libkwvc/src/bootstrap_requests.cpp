/*
 * Turns the bootstrap replies into data without touching a connection: parse_kwvc_config loads the
 * JSON, hands each usable "servers" entry to the caller's callback, then fills every row of a
 * kwvc_config through load_kwvc_config_option, which picks a typed loader by the row's type.
 * kwvc_config_init must run first, since it gives each row its key, group, type and starting
 * value. Rows own their text, released by kwvc_config_free_strings. The remaining functions keep
 * server-test tallies and pick the best two candidates from them.
 */
#include "bootstrap_requests.h"

#include <cstdlib>
#include <cstring>
#include <jansson.h>

#include "conn_pool.h"
#include "kwvapora.h"
#include "kwvc_utils.h"
#include "settings.h"
#include "unix/kwvc_log.h"

namespace {


struct row_spec {
    const char *key;
    const char *group;
    kwvc_config_type type;
    int64_t initial;
};

// In the order of kwvc_config_row. Initial values are the documented
// defaults, so that a rejected first value leaves a sensible one.
constexpr row_spec ROWS[KWVC_CONFIG_OPTION_COUNT] = {
    {"benchmark", nullptr, KWVC_CONFIG_BOOLEAN, 1},
    {"serverNameResolution", nullptr, KWVC_CONFIG_BOOLEAN, 1},
    {"benchmarkInterval", nullptr, KWVC_CONFIG_INTEGER, BOOTSTRAP_DEFAULT_INTERVAL_MS / 1000},
    {"benchmarkErrorInterval", nullptr, KWVC_CONFIG_INTEGER, BOOTSTRAP_DEFAULT_ERROR_INTERVAL_MS / 1000},
    {"benchmarkThreshold", nullptr, KWVC_CONFIG_INTEGER, 5},
    {"disableThreshold", nullptr, KWVC_CONFIG_INTEGER, 10},
    {"domainName", nullptr, KWVC_CONFIG_STRING, 0},
    {"xConnectionState", nullptr, KWVC_CONFIG_BOOLEAN, 1},
    {"enabled", "SSLSessionCache", KWVC_CONFIG_BOOLEAN, 1},
    {"maxSessionsPerServer", "SSLSessionCache", KWVC_CONFIG_INTEGER, 16},
    {"sessionExpireTime", "SSLSessionCache", KWVC_CONFIG_INTEGER, 1200},
    {"timeout", "Push", KWVC_CONFIG_INTEGER, BOOTSTRAP_DEFAULT_PUSH_TIMEOUT_MS / 1000},
    {"roundRobin", nullptr, KWVC_CONFIG_BOOLEAN, 0},
};

// Any non-zero integer becomes 1; any other JSON type is rejected and the stored value stays as it
// was.
bool load_boolean(kwvc_config_option *row, const json_t *value)
{
    if (json_is_boolean(value))
        row->integer = json_is_true(value) ? 1 : 0;
    else if (json_is_integer(value))
        row->integer = json_integer_value(value) != 0;
    else
        return false;
    return true;
}

// A negative number is logged and not stored, yet the function still returns true, so the row
// counts as present with its earlier value.
bool load_integer(kwvc_config_option *row, const json_t *value)
{
    if (!json_is_integer(value))
        return false;
    json_int_t number = json_integer_value(value);
    if (number < 0)
        KWVC_WARN("invalid negative value: %ld for '%s'\n", (long)number, row->key);
    else
        row->integer = number;
    return true;
}

// The old text is freed only after the copy succeeds, so a failed copy leaves the previous string
// in place.
bool load_string(kwvc_config_option *row, const json_t *value)
{
    if (!json_is_string(value))
        return false;
    char *copy = nullptr;
    if (kwvc_strdup(json_string_value(value), &copy) != 0)
        return false;
    free(row->text);
    row->text = copy;
    return true;
}

void add_candidates(const json_t *servers, bootstrap_candidate_fn add, void *context)
{
    size_t index;
    const json_t *entry;
    // Entries that are not strings, or that get_host_and_port rejects, are skipped. The host is
    // freed once add returns, so add must copy it if it keeps it.
    json_array_foreach(servers, index, entry)
    {
        if (!json_is_string(entry))
            continue;
        char *host = nullptr;
        uint16_t port = 0;
        if (get_host_and_port(json_string_value(entry), &host, &port) != 0)
            continue;
        add(host, port, context);
        free(host);
    }
}

json_t *load_object(const char *body, size_t length)
{
    json_error_t error;
    // A null body is never parsed; the log then reports "no body" because error.text would not be
    // filled in.
    json_t *root = body ? json_loadb(body, length, 0, &error) : nullptr;
    if (!root)
        KWVC_ERR("cannot load json: '%s'\n", body ? error.text : "no body");
    return root;
}

// order_benchmark calls this only for entries with ok > 0, so the division never divides by zero.
double average(const bootstrap_benchmark_entry &entry) { return (double)entry.total_ms / entry.ok; }

// Both conditions must hold. A with 3 successes averaging 100 ms does not beat B with 2 averaging
// 90 ms, and B does not beat A either, so the earlier one keeps its place.
bool beats(const bootstrap_benchmark_entry &a, const bootstrap_benchmark_entry &b)
{
    return a.ok >= b.ok && average(a) < average(b);
}

} // namespace

void kwvc_config_init(kwvc_config *config)
{
    for (int i = 0; i < KWVC_CONFIG_OPTION_COUNT; ++i) {
        config->rows[i] = {ROWS[i].key, ROWS[i].group, ROWS[i].type, ROWS[i].initial, nullptr};
        config->present[i] = 0;
    }
}

// Only the present flags are reset; values and owned strings are kept.
void kwvc_config_clear_present(kwvc_config *config) { memset(config->present, 0, sizeof config->present); }

void kwvc_config_free_strings(kwvc_config *config)
{
    for (kwvc_config_option &row : config->rows) {
        free(row.text);
        row.text = nullptr;
    }
}

bool load_kwvc_config_option(kwvc_config_option *row, const void *root)
{
    auto *object = static_cast<const json_t *>(root);
    // A missing group object or key returns false and leaves the row's value untouched.
    if (row->group) {
        object = json_object_get(object, row->group);
        if (!json_is_object(object))
            return false;
    }
    const json_t *value = json_object_get(object, row->key);
    if (!value)
        return false;
    switch (row->type) {
    case KWVC_CONFIG_BOOLEAN: return load_boolean(row, value);
    case KWVC_CONFIG_INTEGER: return load_integer(row, value);
    case KWVC_CONFIG_STRING: return load_string(row, value);
    }
    return false;
}

int parse_kwvc_config(const char *body, size_t length, kwvc_config *config, bootstrap_candidate_fn add,
                      void *context)
{
    json_t *root = load_object(body, length);
    if (!root)
        return KWVAPORA_ERESPDECODE;
    const json_t *servers = json_object_get(root, "servers");
    // When "servers" is missing or not an array, the body still counts as decoded (0 is returned),
    // but no row is read and the present bytes keep their earlier values.
    if (json_is_array(servers)) {
        if (add)
            add_candidates(servers, add, context);
        for (int i = 0; i < KWVC_CONFIG_OPTION_COUNT; ++i)
            config->present[i] = load_kwvc_config_option(&config->rows[i], root);
    }
    json_decref(root);
    return 0;
}

uint32_t bootstrap_seconds_to_ms(int64_t seconds, uint32_t fallback_ms)
{
    if (seconds <= 0)
        return fallback_ms;
    // Examples: 3300 becomes 3 300 000. 5 000 000 reaches the 4 294 967 limit and becomes 4 294
    // 967 000, the largest whole second that fits. A negative value yields fallback_ms.
    return seconds >= (int64_t)(UINT32_MAX / 1000) ? UINT32_MAX - UINT32_MAX % 1000 : (uint32_t)(seconds * 1000);
}

bool bootstrap_session_expiry_applies(int64_t seconds, uint32_t benchmark_interval_ms)
{
    // With a 3 300 000 ms interval, 1200 s gives 1 200 000 < 3 360 000, so it applies; 3400 s
    // gives 3 400 000, so it does not.
    return seconds > 0 && seconds * 1000 < (int64_t)benchmark_interval_ms + BOOTSTRAP_EXPIRY_MARGIN_MS;
}

char *bootstrap_genid_uuid(const char *body, size_t length)
{
    json_t *root = load_object(body, length);
    if (!root)
        return nullptr;
    // A missing or non-string "uuid" gives null, and so does a failed copy.
    const char *uuid = json_string_value(json_object_get(root, "uuid"));
    char *copy = nullptr;
    if (uuid && strlen(uuid) == BOOTSTRAP_UUID_LENGTH && kwvc_header_value_valid(uuid))
        kwvc_strdup(uuid, &copy);
    json_decref(root);
    return copy;
}

void bootstrap_status_count(request_stats *stats, int status, uint32_t elapsed_ms)
{
    switch (status) {
    case 0:
        stats->ok++;
        // Only successes add time, so total_time_ms / ok is the average success time.
        stats->total_time_ms += elapsed_ms;
        break;
    case KWVAPORA_ETIMEDOUT: stats->timeouts++; break;
    case KWVAPORA_E404: stats->not_found++; break;
    case KWVAPORA_E4XX: stats->client_errors++; break;
    case KWVAPORA_E5XX: stats->server_errors++; break;
    default: stats->errors++; break;
    }
}

uint32_t bootstrap_tests_made(const request_stats *stats)
{
    return stats->ok + stats->timeouts + stats->errors + stats->not_found + stats->client_errors +
           stats->server_errors;
}

bool bootstrap_wants_another_test(const request_stats *stats, uint32_t candidates_with_three)
{
    // Example: 2 tests made and one candidate at three successes means test again. Once a second
    // candidate reaches three successes, testing stops.
    return bootstrap_tests_made(stats) < BOOTSTRAP_TESTS_PER_SERVER &&
           candidates_with_three < BOOTSTRAP_ENOUGH_BENCHMARKED;
}

bool bootstrap_config_attempts_over(int attempt, int result, uint64_t failed_ms)
{
    // An answer or a give-up (above ECANCELED) ends it at once. Otherwise it ends at the third
    // attempt or after 2000 ms of failures.
    return result > BOOTSTRAP_LAST_SYSTEM_ERROR || attempt >= BOOTSTRAP_SERVER_ATTEMPTS ||
           failed_ms >= BOOTSTRAP_CONFIG_TIMEOUT_MS;
}

bootstrap_benchmark_order order_benchmark(const bootstrap_benchmark_entry *entries, size_t count, bool benchmark_off)
{
    bootstrap_benchmark_order order;
    // When the benchmark is off, indices 0 and 1 are used whatever their success counts.
    if (benchmark_off) {
        order.best = count > 0 ? 0 : -1;
        order.second = count > 1 ? 1 : -1;
        return order;
    }
    for (size_t i = 0; i < count; ++i) {
        const bootstrap_benchmark_entry &candidate = entries[i];
        if (candidate.ok == 0)
            continue;
        if (order.best < 0) {
            order.best = (int)i;
            continue;
        }
        // Trace for A (avg 100), B (avg 80) and C (avg 90), all with 3 successes: A is best; B
        // beats A, so best is B and second is A; C beats A but not B, so C becomes second.
        if (order.second >= 0 && !beats(candidate, entries[order.second]))
            continue;
        if (beats(candidate, entries[order.best])) {
            order.second = order.best;
            order.best = (int)i;
        } else {
            order.second = (int)i;
        }
    }
    return order;
}

int bootstrap_common_status(const int *statuses, size_t count)
{
    // {110, 110} gives 110, while {110, 20013} or a leading 0 gives ENOENT.
    if (count == 0 || statuses[0] == 0)
        return KWVAPORA_ENOENT;
    for (size_t i = 1; i < count; ++i)
        if (statuses[i] != statuses[0])
            return KWVAPORA_ENOENT;
    return statuses[0];
}
