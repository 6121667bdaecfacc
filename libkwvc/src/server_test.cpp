#include "server_test.h"

#include "bootstrap.h"
#include "conn_pool.h"
#include "global_state.h"
#include "kwvapora.h"
#include "request.h"
#include "runtime_settings.h"
#include "unix/kwvc_log.h"
#include "user_context.h"

namespace {

constexpr uint32_t KWVC_TEST_REQUEST_TIMEOUT_MS = 4000;

void servers_lost(runtime_settings *) { global_state_cloud_event(false); }

// The answer: a server that answers is fine; otherwise a bootstrap is asked
// for once per settings object, and the server is dropped when its run of
// failures has reached the disable threshold.
void test_req_cb(kwvapora_response_t *response, void *arg)
{
    auto *pool = static_cast<conn_pool *>(arg);
    int status = response ? response->rc : KWVAPORA_EINVAL;
    kwvapora_free_response(response);
    KWVC_LOG(2, "test request status: %d\n", status);
    uint32_t failures = conn_pool_failures(pool);
    uint32_t flags = conn_pool_flags(pool);
    runtime_settings *settings = pool->settings;
    runtime_settings_set_flags(settings, 0, RTS_F_TEST_IN_FLIGHT);
    if ((flags & POOL_F_CLOSING) || status == 0 || (runtime_settings_flags(settings) & RTS_F_BOOTSTRAP_ASKED))
        return;
    runtime_settings_set_flags(settings, RTS_F_BOOTSTRAP_ASKED, 0);
    start_bootstrap(BOOTSTRAP_REQUEST_ERROR);
    uint32_t d = settings->disable_threshold;
    if (d && failures >= d && runtime_settings_disable_pool(settings, pool) == 0)
        servers_lost(settings);
}

// Sent on the network thread, on the first handle still open so that closing
// it cancels the test.
void send_test_request(conn_pool *pool)
{
    kwvapora_request_t record{"_ServerStatus", KWVC_TEST_REQUEST_TIMEOUT_MS, 0, nullptr, 0};
    kwvc_request *request = nullptr;
    if (request_new(&record, &request, KWVC_MODE_AUTO) != 0)
        return;
    runtime_settings_ref(pool->settings);
    request->settings = pool->settings;
    request->callback = test_req_cb;
    request->user_data = pool;
    request->desc.flags |= REQ_F_NO_FALLBACK_TIMER;
    conn_pool_node *node = conn_pool_get(pool, global_state.base);
    if (node)
        node->conn->done = pooled_request_done;
    int rc = node ? conn_pool_send(node, request, &request->desc) : KWVAPORA_ENOTCONN;
    KWVC_LOG(2, "benchmark_threshold reached, sending test request: %d\n", rc);
    if (rc) {
        if (node) {
            node->request = nullptr;
            conn_pool_release(node);
        }
        request_finish(request, rc, nullptr);
        return;
    }
    conn_pool_mark_tested(pool);
    runtime_settings_set_flags(pool->settings, RTS_F_TEST_IN_FLIGHT, 0);
    user_context_adopt_connection(node);
}

void send_test_request_later(void *arg)
{
    auto *pool = static_cast<conn_pool *>(arg);
    send_test_request(pool);
    runtime_settings_unref(pool->settings);
}

void server_test_due(runtime_settings *settings, conn_pool *pool)
{
    if (global_state_on_network_thread()) {
        send_test_request(pool);
        return;
    }
    // Counted on a caller's own loop (a synchronous ask): the test request
    // belongs to the network thread's connections.
    runtime_settings_ref(settings);
    if (global_state_run_on_network(send_test_request_later, pool) != 0)
        runtime_settings_unref(settings);
}

const runtime_settings_events events{server_test_due, servers_lost};

} // namespace

void server_test_attach() { runtime_settings_set_events(&events); }
