/*
 * Runs uploads one at a time on a process-wide worker that has its own event loop thread. Other
 * threads post upload_item records to a queue guarded by the worker's mutex and wake the loop
 * through queue_event; upload_queue_cb drains that queue. The active upload first sends a location
 * request, whose reply comes back from the network thread as a queued item. Next it resolves the
 * target host through the worker's DNS client when needed, then sends the body over worker->conn,
 * and end_active wakes the queue so start_waiting starts the next waiting upload. The queue,
 * queue_event, reply_item and flags are shared under the mutex, while active, waiting, conn and
 * dns are touched on the upload thread and in teardown after the thread is joined.
 */
#include "upload/upload.h"

#include <cstdlib>
#include <event2/event.h>
#include <new>
#include <pthread.h>

#include "dns_client.h"
#include "global_state.h"
#include "kwvapora.h"
#include "kwvc_conn.h"
#include "kwvc_utils.h"
#include "request.h"
#include "unix/at_fork.h"
#include "unix/kwvc_log.h"
#include "upload/upload_in_place.h"
#include "upload/upload_request.h"
#include "upload/upload_stats.h"
#include "user_context.h"

// One message for the upload thread. type decides which of upload, reply or uc is meaningful, and
// link holds the item in worker->queue until upload_queue_cb or drop_queue deletes it.
struct upload_item {
    kwvc_list link;
    upload_item_type type;
    upload_request *upload;
    kwvapora_response_t *reply;
    user_context *uc;
};

namespace {

// The process-wide worker; guarded by the process-wide mutex.
uploader *process_uploader = nullptr;

void activate_queue(uploader *worker)
{
    // A null queue_event (worker without a thread, or an event already taken away) makes the wake
    // a no-op.
    if (worker->queue_event)
        event_active(worker->queue_event, EV_TIMEOUT, 0);
}

// The check of queue_event and the append happen under one lock. An item is therefore either
// queued before uploader_free takes the event away, and later dropped by drop_queue, or refused
// with ECANCELED and left for the caller to free.
int post_item(uploader *worker, upload_item *item)
{
    pthread_mutex_lock(&worker->mutex);
    if (!worker->queue_event) {
        pthread_mutex_unlock(&worker->mutex);
        return KWVAPORA_ECANCELED;
    }
    kwvc_list_add_tail(&worker->queue, &item->link);
    activate_queue(worker);
    pthread_mutex_unlock(&worker->mutex);
    return 0;
}

// Reads and clears the flag in one locked step, so a cancellation set by cancel_context is
// consumed once by the callback that next handles the active upload.
bool take_cancelled(uploader *worker)
{
    pthread_mutex_lock(&worker->mutex);
    bool cancelled = worker->flags & UPLOADER_F_CANCELLED;
    worker->flags &= ~UPLOADER_F_CANCELLED;
    pthread_mutex_unlock(&worker->mutex);
    return cancelled;
}

// The active upload ended (or never started): the next one may go.
void end_active(uploader *worker, uint32_t phase, int code, const char *text = nullptr)
{
    // active is cleared before the connection is freed and before the upload is finished. The
    // queue wake makes upload_queue_cb run start_waiting for the next upload.
    upload_request *upload = worker->active;
    worker->active = nullptr;
    upload_connection_free(worker);
    if (upload)
        upload_request_finish(upload, phase, code, text);
    activate_queue(worker);
}

// Runs on the network thread; its item was made before the call went out,
// so the reply always reaches the upload thread.
void upload_location_reply_cb(kwvapora_response_t *reply, void *arg)
{
    auto *worker = static_cast<uploader *>(arg);
    // The slot is swapped out under the lock, so a reply is posted at most once; if the slot is
    // already empty the reply is only freed.
    pthread_mutex_lock(&worker->mutex);
    upload_item *item = worker->reply_item;
    worker->reply_item = nullptr;
    pthread_mutex_unlock(&worker->mutex);
    if (!item) {
        kwvapora_free_response(reply);
        return;
    }
    item->reply = reply;
    // A refused post means the worker is ending, so the reply and its item are freed here.
    if (post_item(worker, item) != 0) {
        kwvapora_free_response(reply);
        delete item;
    }
}

int submit_location_request(uploader *worker, upload_request *upload)
{
    // The body stays attached to the upload; on_location_reply releases it once the reply arrives.
    kwvapora_request_t record{UPLOAD_SERVICE, UPLOAD_ADD_TIMEOUT_MS, 1, upload->add_body->data,
                              upload->add_body->length};
    // The reply comes straight from the network thread, not through the callback queue.
    return request_perform(upload->uc, &record, upload_location_reply_cb, worker,
                           KWVC_MODE_JSON | KWVC_MODE_ON_CB_THREAD);
}

void start_upload(uploader *worker, upload_request *upload)
{
    int rc = upload_request_build_deferred(upload);
    // The reply item is made and stored before the request goes out, so the network-thread
    // callback finds it.
    auto *reply_item = rc ? nullptr : new (std::nothrow) upload_item{};
    if (rc == 0 && !reply_item)
        rc = KWVAPORA_ENOMEM;
    if (rc) {
        upload_request_finish(upload, UPLOAD_PHASE_LOCATION, rc, nullptr);
        return;
    }
    reply_item->type = UPLOAD_ITEM_REPLY;
    pthread_mutex_lock(&worker->mutex);
    worker->reply_item = reply_item;
    pthread_mutex_unlock(&worker->mutex);
    worker->active = upload;
    rc = submit_location_request(worker, upload);
    // On a failed submit the item is taken back under the lock. The upload finishes in the
    // location phase and is no longer active.
    if (rc) {
        pthread_mutex_lock(&worker->mutex);
        delete worker->reply_item;
        worker->reply_item = nullptr;
        pthread_mutex_unlock(&worker->mutex);
        worker->active = nullptr;
        upload_request_finish(upload, UPLOAD_PHASE_LOCATION, rc, nullptr);
    }
}

void on_new_upload(uploader *worker, upload_request *upload)
{
    // Only one upload is active at a time. A new one is queued and counted QUEUED while another
    // runs; otherwise it is counted IN_PROGRESS and starts now.
    if (worker->active) {
        kwvc_list_add_tail(&worker->waiting, &upload->link);
        upload_stats_inc(upload, UPLOAD_STATS_QUEUED);
        return;
    }
    upload->flags |= UPLOAD_F_IN_PROGRESS;
    upload_stats_inc(upload, UPLOAD_STATS_IN_PROGRESS);
    start_upload(worker, upload);
}

void start_waiting(uploader *worker)
{
    // This loops because start_upload can fail at once and leave nothing active. It stops when one
    // upload is active or the list is empty.
    while (!worker->active) {
        kwvc_list *node = kwvc_list_pop_head(&worker->waiting);
        if (!node)
            return;
        auto *upload = KWVC_CONTAINER_OF(node, upload_request, link);
        upload->flags |= UPLOAD_F_IN_PROGRESS;
        upload_stats_move(upload, UPLOAD_STATS_QUEUED, UPLOAD_STATS_IN_PROGRESS);
        start_upload(worker, upload);
    }
}

void upload_finish_cb(kwvc_conn *conn, int rc, kwvapora_response *response)
{
    auto *worker = static_cast<uploader *>(conn->owner);
    upload_request *upload = worker->active;
    std::string status;
    upload_report_reply(upload, rc, response, true, status);
    // The reply is reported and the duration read before end_active frees the connection, since
    // the duration comes from conn.
    upload->duration_ms = (uint32_t)kwvc_conn_duration_ms(conn);
    kwvapora_free_response(response);
    end_active(worker, UPLOAD_PHASE_FINISHED, rc, status.c_str());
}

// Prepares and sends the body connection; 0 when the transfer is under way.
int send_body(uploader *worker, upload_request *upload)
{
    int rc = upload_connection_prepare(worker, upload_finish_cb);
    // A nonzero upload_notify means the user callback asked to stop, so the upload is cancelled
    // before connecting.
    if (rc == 0 && upload_notify(upload, UPLOAD_PHASE_SENDING, 0, nullptr))
        rc = KWVAPORA_ECANCELED;
    if (rc == 0)
        rc = kwvc_conn_connect(worker->conn);
    return rc;
}

void upload_resolve_cb(const dns_answer *answer, void *arg)
{
    auto *worker = static_cast<uploader *>(arg);
    upload_request *upload = worker->active;
    // active is null when the upload already ended, for example through uploader_free.
    if (!upload)
        return;
    int rc;
    // A pending cancel is checked before the answer, so a cancelled upload never connects. Only
    // the first address is used; a null answer, an error or zero addresses end the upload with
    // ENONAME.
    if (take_cancelled(worker))
        rc = KWVAPORA_ECANCELED;
    else if (answer && answer->result == 0 && answer->count > 0) {
        upload->target.address.sin_addr = answer->addresses[0];
        rc = send_body(worker, upload);
    } else
        rc = KWVAPORA_ENONAME;
    if (rc)
        end_active(worker, UPLOAD_PHASE_SENDING, rc);
}

int locate_and_send(uploader *worker, upload_request *upload)
{
    int rc = upload_request_settings(upload);
    if (rc)
        return rc;
    bool proxy = upload->settings->proxy.address.sin_addr.s_addr != KWVC_ADDR_NONE;
    // A lookup is made only when the target address is unknown and no proxy is set; otherwise the
    // body goes straight out.
    if (upload->target.address.sin_addr.s_addr == KWVC_ADDR_NONE && !proxy) {
        if ((rc = uploader_dns_renew(worker)) != 0)
            return rc;
        return dns_client_query_name(worker->dns, upload->target.host, upload_resolve_cb, worker);
    }
    return send_body(worker, upload);
}

void on_location_reply(uploader *worker, kwvapora_response_t *reply)
{
    // A reply with no active upload is only freed.
    upload_request *upload = worker->active;
    if (!upload) {
        kwvapora_free_response(reply);
        return;
    }
    bool cancelled = take_cancelled(worker);
    // add_body is released whatever the outcome, since the location request was its only use.
    kwvc_buf_release(upload->add_body);
    upload->add_body = nullptr;
    if (cancelled || !reply || reply->rc) {
        // Precedence: a pending cancel wins, then a null reply counts as ENOMEM, then the reply's
        // own rc.
        int rc = cancelled ? KWVAPORA_ECANCELED : !reply ? KWVAPORA_ENOMEM : reply->rc;
        kwvapora_free_response(reply);
        end_active(worker, UPLOAD_PHASE_LOCATION, rc);
        return;
    }
    std::string message;
    // An empty reply has no part at all.
    int rc = upload_request_load_location(
        upload, reply->count ? static_cast<const char *>(KWVAPORA_RESPONSE_PART(reply, 0)) : nullptr,
        reply->count ? KWVAPORA_RESPONSE_PART_LENGTH(reply, 0) : 0, message);
    kwvapora_free_response(reply);
    // The user hears the location result even when loading failed. A stop request matters only
    // while rc is still 0.
    int stop = upload_notify(upload, UPLOAD_PHASE_LOCATION, rc, message.empty() ? nullptr : message.c_str());
    if (rc == 0 && stop)
        rc = KWVAPORA_ECANCELED;
    if (rc == 0)
        rc = locate_and_send(worker, upload);
    if (rc)
        end_active(worker, UPLOAD_PHASE_SENDING, rc);
}

// Every waiting upload of uc ends now with ECANCELED. An active upload of uc ends at once when its
// body connection exists. Otherwise its location reply or DNS answer is still outstanding, so only
// the flag is set and the upload is detached, and the callback that arrives ends it. uc is
// signalled in every case.
void cancel_context(uploader *worker, user_context *uc)
{
    kwvc_list *node = worker->waiting.next;
    while (node != &worker->waiting) {
        // next is saved before the node is unlinked and finished.
        kwvc_list *next = node->next;
        auto *upload = KWVC_CONTAINER_OF(node, upload_request, link);
        if (upload->uc == uc) {
            kwvc_list_del(node);
            upload_stats_dec(upload, UPLOAD_STATS_QUEUED);
            upload_request_finish(upload, UPLOAD_PHASE_SENDING, KWVAPORA_ECANCELED, nullptr);
        }
        node = next;
    }
    upload_request *active = worker->active;
    if (active && active->uc == uc) {
        if (worker->conn) {
            end_active(worker, UPLOAD_PHASE_FINISHED, KWVAPORA_ECANCELED);
        } else {
            // Waiting for its location or its address: it ends when that arrives.
            pthread_mutex_lock(&worker->mutex);
            worker->flags |= UPLOADER_F_CANCELLED;
            pthread_mutex_unlock(&worker->mutex);
            upload_request_detach(active);
            KWVC_LOG(3, "upload->active_req->uc = NULL;\n");
        }
    }
    KWVC_LOG(2, "calling user_context_signal_uninit\n");
    user_context_signal_uninit(uc);
}

upload_item *pop_item(uploader *worker)
{
    pthread_mutex_lock(&worker->mutex);
    // Only the unlink is locked; each item is handled with the mutex released.
    kwvc_list *node = kwvc_list_pop_head(&worker->queue);
    pthread_mutex_unlock(&worker->mutex);
    return node ? KWVC_CONTAINER_OF(node, upload_item, link) : nullptr;
}

void upload_queue_cb(evutil_socket_t, short, void *arg)
{
    auto *worker = static_cast<uploader *>(arg);
    // Items are handled one at a time. A STOP item breaks the loop and returns at once, leaving
    // later items queued and skipping start_waiting.
    while (upload_item *item = pop_item(worker)) {
        upload_item_type type = item->type;
        switch (type) {
        case UPLOAD_ITEM_NEW:
            on_new_upload(worker, item->upload);
            break;
        case UPLOAD_ITEM_REPLY:
            on_location_reply(worker, item->reply);
            break;
        case UPLOAD_ITEM_CLOSE:
            cancel_context(worker, item->uc);
            break;
        case UPLOAD_ITEM_STOP:
            event_base_loopbreak(worker->base);
            break;
        }
        delete item;
        if (type == UPLOAD_ITEM_STOP)
            return; // what is left waits for the next thread or for the worker's end
    }
    start_waiting(worker);
}

void *run_base_upload_loop(void *arg)
{
    auto *worker = static_cast<uploader *>(arg);
    pthread_setname_np(pthread_self(), "kwvc-upload");
    char marker[64];
    kwvc_revision_marker(marker, sizeof marker);
    KWVC_LOG(2, "Upload thread started !!!\n");
    // EVLOOP_NO_EXIT_ON_EMPTY keeps the loop running with no event pending, so it returns only on
    // loopbreak.
    event_base_loop(worker->base, EVLOOP_NO_EXIT_ON_EMPTY);
    KWVC_LOG(2, "Upload thread stopped !!!\n");
    // RUNNING is cleared under the mutex and the waiter is woken, which lets stop_thread go on to
    // pthread_join.
    pthread_mutex_lock(&worker->mutex);
    worker->flags &= ~UPLOADER_F_RUNNING;
    if (worker->flags & UPLOADER_F_STOP_WAIT)
        pthread_cond_broadcast(&worker->cond);
    pthread_mutex_unlock(&worker->mutex);
    return nullptr;
}

int start_thread(uploader *worker)
{
    pthread_mutex_lock(&worker->mutex);
    // RUNNING is set before the thread exists, so a concurrent stop_thread waits for it. It is
    // cleared again if creation fails.
    worker->flags |= UPLOADER_F_RUNNING;
    pthread_mutex_unlock(&worker->mutex);
    if (pthread_create(&worker->thread, nullptr, run_base_upload_loop, worker) != 0) {
        pthread_mutex_lock(&worker->mutex);
        worker->flags &= ~UPLOADER_F_RUNNING;
        pthread_mutex_unlock(&worker->mutex);
        return KWVAPORA_ETHREAD;
    }
    return 0;
}

// Stops the thread and waits for it; the queue keeps what it holds.
void stop_thread(uploader *worker)
{
    // Stopping goes through the queue, so items posted before STOP are handled first. If STOP
    // cannot be posted (no memory, or queue_event already gone), the loop is broken directly
    // instead.
    pthread_mutex_lock(&worker->mutex);
    bool running = worker->flags & UPLOADER_F_RUNNING;
    pthread_mutex_unlock(&worker->mutex);
    if (!running)
        return;
    auto *stop = new (std::nothrow) upload_item{};
    if (stop) {
        stop->type = UPLOAD_ITEM_STOP;
        if (post_item(worker, stop) != 0) {
            delete stop;
            stop = nullptr;
        }
    }
    if (!stop)
        event_base_loopbreak(worker->base);
    pthread_mutex_lock(&worker->mutex);
    worker->flags |= UPLOADER_F_STOP_WAIT;
    while (worker->flags & UPLOADER_F_RUNNING)
        pthread_cond_wait(&worker->cond, &worker->mutex);
    worker->flags &= ~UPLOADER_F_STOP_WAIT;
    pthread_mutex_unlock(&worker->mutex);
    pthread_join(worker->thread, nullptr);
}

void drop_queue(uploader *worker)
{
    // Each leftover item is settled by type: new uploads end cancelled, replies are freed, close
    // requests are signalled.
    while (upload_item *item = pop_item(worker)) {
        switch (item->type) {
        case UPLOAD_ITEM_NEW:
            upload_request_finish(item->upload, UPLOAD_PHASE_SENDING, KWVAPORA_ECANCELED, nullptr);
            break;
        case UPLOAD_ITEM_REPLY:
            kwvapora_free_response(item->reply);
            break;
        case UPLOAD_ITEM_CLOSE:
            // The handle still waits to be signalled: nothing may hang on a worker that ends.
            user_context_signal_uninit(item->uc);
            break;
        case UPLOAD_ITEM_STOP:
            break;
        }
        delete item;
    }
}

template <typename Prepare>
int queue_upload(user_context *uc, Prepare prepare)
{
    // The null handle, a fork refusal and creating the worker are all checked before prepare
    // builds the request, so a refusal leaves the source untouched. Once prepare succeeds,
    // upload_queue_request either queues or destroys the request.
    if (!uc)
        return KWVAPORA_EINVAL;
    if (int refused = kwvc_fork_refusal())
        return refused;
    uploader *worker = nullptr;
    int rc = upload_thread_get(&worker);
    if (rc)
        return rc;
    upload_request *upload = nullptr;
    if ((rc = prepare(&upload)) != 0)
        return rc;
    return upload_queue_request(upload);
}

} // namespace

uploader *uploader_new(bool with_thread)
{
    // Without a thread the worker gets a base but no queue_event, so post_item refuses every item.
    auto *worker = new (std::nothrow) uploader{};
    if (!worker)
        return nullptr;
    kwvc_list_init(&worker->queue);
    kwvc_list_init(&worker->waiting);
    pthread_mutex_init(&worker->mutex, nullptr);
    pthread_cond_init(&worker->cond, nullptr);
    worker->base = kwvc_event_base_new();
    bool ok = worker->base != nullptr;
    if (ok && with_thread) {
        // The event has no descriptor and no timeout, so only event_active fires it. EV_PERSIST
        // keeps it armed after each run, and it is added only after the thread has started.
        worker->queue_event = event_new(worker->base, -1, EV_PERSIST, upload_queue_cb, worker);
        ok = worker->queue_event && start_thread(worker) == 0;
        if (ok)
            event_add(worker->queue_event, nullptr);
    } else if (ok) {
        worker->flags |= UPLOADER_F_NO_THREAD;
    }
    if (ok)
        return worker;
    // On failure, whatever was made so far is freed.
    if (worker->queue_event)
        event_free(worker->queue_event);
    if (worker->base)
        event_base_free(worker->base);
    pthread_cond_destroy(&worker->cond);
    pthread_mutex_destroy(&worker->mutex);
    delete worker;
    return nullptr;
}

void uploader_free(uploader *worker)
{
    if (!worker)
        return;
    // The thread is stopped first, and queue_event is then removed under the lock so later posts
    // are refused. Waiting uploads, queued items and the active upload all end cancelled before
    // the connection, the unanswered reply item, the DNS client and the base are freed.
    stop_thread(worker);
    pthread_mutex_lock(&worker->mutex);
    event *queue_event = worker->queue_event;
    worker->queue_event = nullptr;
    pthread_mutex_unlock(&worker->mutex);
    if (queue_event)
        event_free(queue_event);
    while (kwvc_list *node = kwvc_list_pop_head(&worker->waiting)) {
        auto *upload = KWVC_CONTAINER_OF(node, upload_request, link);
        upload_stats_dec(upload, UPLOAD_STATS_QUEUED);
        upload_request_finish(upload, UPLOAD_PHASE_SENDING, KWVAPORA_ECANCELED, nullptr);
    }
    drop_queue(worker);
    if (worker->active) {
        upload_request *active = worker->active;
        worker->active = nullptr;
        upload_connection_free(worker);
        upload_request_finish(active, UPLOAD_PHASE_FINISHED, KWVAPORA_ECANCELED, nullptr);
    }
    upload_connection_free(worker);
    delete worker->reply_item;
    dns_client_free(worker->dns);
    event_base_free(worker->base);
    pthread_cond_destroy(&worker->cond);
    pthread_mutex_destroy(&worker->mutex);
    delete worker;
}

int uploader_dns_renew(uploader *worker)
{
    // A fresh client replaces the old one for each lookup. If none can be made the old one is
    // kept, and ENOMEM is returned only when there is none at all.
    dns_client *fresh = dns_client_init(worker->base);
    if (fresh) {
        dns_client_free(worker->dns);
        worker->dns = fresh;
    }
    return worker->dns ? 0 : KWVAPORA_ENOMEM;
}

void upload_connection_free(uploader *worker)
{
    kwvc_conn *conn = worker->conn;
    if (!conn)
        return;
    // The hooks and back-pointers are cleared before kwvc_conn_free runs, so none of them still
    // refers to the worker or the request.
    worker->conn = nullptr;
    conn->done = nullptr;
    conn->body_writer = nullptr;
    conn->before_reconnect = nullptr;
    conn->owner = nullptr;
    conn->request = nullptr;
    kwvc_conn_free(conn);
}

int upload_thread_get(uploader **out)
{
    // The worker is made lazily under the global lock. A failed creation leaves it null, so the
    // next call tries again.
    global_lock();
    if (!process_uploader)
        process_uploader = uploader_new(true);
    *out = process_uploader;
    global_unlock();
    return *out ? 0 : KWVAPORA_ENOMEM;
}

bool upload_thread_exists()
{
    global_lock();
    bool exists = process_uploader != nullptr;
    global_unlock();
    return exists;
}

void upload_thread_stop()
{
    // The pointer is taken and cleared under the global lock, but the worker is freed after the
    // lock is released, so the join does not hold it.
    global_lock();
    uploader *worker = process_uploader;
    process_uploader = nullptr;
    global_unlock();
    uploader_free(worker);
}

void upload_thread_pause()
{
    // Only the thread stops. The worker, its queue and queue_event stay, so posts still succeed
    // and wait for a resume.
    global_lock();
    uploader *worker = process_uploader;
    global_unlock();
    if (worker)
        stop_thread(worker);
}

void upload_thread_resume()
{
    global_lock();
    uploader *worker = process_uploader;
    global_unlock();
    if (!worker)
        return;
    // After a restart the queue is woken for items that arrived while paused. If the thread cannot
    // start, queue_event is removed so that later posts are refused rather than queued with no
    // thread to handle them.
    if (start_thread(worker) == 0) {
        pthread_mutex_lock(&worker->mutex);
        activate_queue(worker); // items that arrived meanwhile
        pthread_mutex_unlock(&worker->mutex);
        return;
    }
    KWVC_ERR("upload thread not restarted\n");
    pthread_mutex_lock(&worker->mutex);
    event *queue_event = worker->queue_event;
    worker->queue_event = nullptr;
    pthread_mutex_unlock(&worker->mutex);
    if (queue_event)
        event_free(queue_event);
}

// The child has no upload thread; the parent's worker and its uploads stay
// the parent's.
void upload_thread_forget() { process_uploader = nullptr; }

int upload_queue_post(upload_request *upload)
{
    // The worker owns upload only when 0 is returned.
    auto *item = new (std::nothrow) upload_item{};
    if (!item)
        return KWVAPORA_ENOMEM;
    item->type = UPLOAD_ITEM_NEW;
    item->upload = upload;
    // Held across the post so that the worker cannot end in between.
    global_lock();
    int rc = process_uploader ? post_item(process_uploader, item) : KWVAPORA_ECANCELED;
    global_unlock();
    if (rc)
        delete item;
    return rc;
}

int upload_queue_request(upload_request *upload)
{
    // The worker is fetched first so that a missing one is created. If it cannot be made or the
    // post is refused, the request is destroyed here.
    uploader *worker = nullptr;
    int rc = upload_thread_get(&worker);
    if (rc == 0)
        rc = upload_queue_post(upload);
    if (rc) {
        // Never handed over: the source stays where it is.
        upload->flags &= ~UPLOAD_F_DELETE;
        upload_request_destroy(upload);
    }
    return rc;
}

void upload_uninit_context(user_context *uc)
{
    // Closing goes through the queue, so it comes after uploads already posted. When it cannot be
    // queued, the handle is signalled at once so that nothing waits on it forever.
    auto *item = new (std::nothrow) upload_item{};
    int rc = KWVAPORA_ENOMEM;
    if (item) {
        item->type = UPLOAD_ITEM_CLOSE;
        item->uc = uc;
        global_lock();
        rc = process_uploader ? post_item(process_uploader, item) : KWVAPORA_ECANCELED;
        global_unlock();
    }
    if (rc) {
        delete item;
        KWVC_LOG(2, "calling user_context_signal_uninit\n");
        user_context_signal_uninit(uc);
    }
}

void upload_stats_log() { dump_stats(); }

// The synchronous variants build the request and run it on the calling thread without using the
// worker.
int upload_file_run(user_context *uc, const kwvapora_file_upload_t *record, kwvapora_upload_cb_t callback,
                    void *user_data)
{
    // Refused before the source is touched (a deletion included).
    if (int refused = kwvc_fork_refusal())
        return refused;
    upload_request *upload = nullptr;
    int rc = upload_request_new_file(uc, record, callback, user_data, &upload);
    return rc ? rc : upload_request_run_sync(upload);
}

int upload_mem_run(user_context *uc, const kwvapora_mem_upload_t *record, kwvapora_upload_cb_t callback,
                   void *user_data)
{
    if (int refused = kwvc_fork_refusal())
        return refused;
    upload_request *upload = nullptr;
    int rc = upload_request_new_mem(uc, record, callback, user_data, &upload);
    return rc ? rc : upload_request_run_sync(upload);
}

int upload_gen_run(user_context *uc, const kwvapora_gen_upload_t *record, kwvapora_upload_cb_t callback,
                   void *user_data)
{
    if (int refused = kwvc_fork_refusal())
        return refused;
    upload_request *upload = nullptr;
    int rc = upload_request_new_gen(uc, record, callback, user_data, false, &upload);
    return rc ? rc : upload_request_run_sync(upload);
}

int upload_file_queue(user_context *uc, const kwvapora_file_upload_t *record, kwvapora_upload_cb_t callback,
                      void *user_data)
{
    return queue_upload(uc, [&](upload_request **out) {
        return upload_request_new_file(uc, record, callback, user_data, out);
    });
}

int upload_mem_queue(user_context *uc, const kwvapora_mem_upload_t *record, kwvapora_upload_cb_t callback,
                     void *user_data)
{
    return queue_upload(uc, [&](upload_request **out) {
        return upload_request_new_mem(uc, record, callback, user_data, out);
    });
}

// defer_digest is passed through to the builder; the export always passes false.
int upload_gen_queue(user_context *uc, const kwvapora_gen_upload_t *record, kwvapora_upload_cb_t callback,
                     void *user_data, bool defer_digest)
{
    return queue_upload(uc, [&](upload_request **out) {
        return upload_request_new_gen(uc, record, callback, user_data, defer_digest, out);
    });
}

// The exports. A synchronous upload runs on its caller's thread; an
// asynchronous one is queued for the upload thread.
extern "C" {
// Each export rejects a null handle or record with EINVAL before doing anything else.
KWVAPORA_API int kwvapora_file_upload(user_context_t *h, const kwvapora_file_upload_t *u, kwvapora_upload_cb_t cb,
                                      void *user_data)
{
    return h && u ? upload_file_run(h, u, cb, user_data) : KWVAPORA_EINVAL;
}
KWVAPORA_API int kwvapora_mem_upload(user_context_t *h, const kwvapora_mem_upload_t *u, kwvapora_upload_cb_t cb,
                                     void *user_data)
{
    return h && u ? upload_mem_run(h, u, cb, user_data) : KWVAPORA_EINVAL;
}
KWVAPORA_API int kwvapora_gen_upload(user_context_t *h, const kwvapora_gen_upload_t *u, kwvapora_upload_cb_t cb,
                                     void *user_data)
{
    return h && u ? upload_gen_run(h, u, cb, user_data) : KWVAPORA_EINVAL;
}
KWVAPORA_API int kwvapora_file_upload_async(user_context_t *h, const kwvapora_file_upload_t *u,
                                            kwvapora_upload_cb_t cb, void *user_data)
{
    return h && u ? upload_file_queue(h, u, cb, user_data) : KWVAPORA_EINVAL;
}
KWVAPORA_API int kwvapora_mem_upload_async(user_context_t *h, const kwvapora_mem_upload_t *u,
                                           kwvapora_upload_cb_t cb, void *user_data)
{
    return h && u ? upload_mem_queue(h, u, cb, user_data) : KWVAPORA_EINVAL;
}
KWVAPORA_API int kwvapora_gen_upload_async(user_context_t *h, const kwvapora_gen_upload_t *u,
                                           kwvapora_upload_cb_t cb, void *user_data)
{
    return h && u ? upload_gen_queue(h, u, cb, user_data, false) : KWVAPORA_EINVAL;
}
}
