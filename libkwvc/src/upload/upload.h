// The upload worker. One process-wide worker with a thread and an event loop
// of its own runs the asynchronous uploads one at a time: it asks for the
// location, resolves the target, sends the body, reports, then takes the next
// upload of its waiting list. Other threads talk to it through a small queue
// of items, which also carries the cancellation of a closing handle's uploads.
// The same record without a thread carries a synchronous upload on its
// caller's thread.
#pragma once

#include <cstdint>
#include <pthread.h>

#include "kwvapora.h"
#include "kwvc_list.h"

struct dns_client;
struct event;
struct event_base;
struct kwvc_conn;
struct upload_item;
struct upload_request;
struct user_context;

enum : uint32_t {
    UPLOADER_F_RUNNING = 0x01,   // the thread runs
    UPLOADER_F_STOP_WAIT = 0x02, // somebody waits for the thread to stop
    UPLOADER_F_NO_THREAD = 0x04, // synchronous uploads on the caller's thread
    UPLOADER_F_CANCELLED = 0x08, // the active upload was cancelled
};

enum upload_item_type : uint32_t {
    UPLOAD_ITEM_NEW = 0,    // a new upload
    UPLOAD_ITEM_REPLY = 1,  // the reply of the active upload's "add" call
    UPLOAD_ITEM_CLOSE = 2,  // a handle being closed
    UPLOAD_ITEM_STOP = 3,   // stop the loop
};

struct uploader {
    event_base *base;
    dns_client *dns;
    event *queue_event;
    kwvc_list queue;
    uint32_t flags;
    pthread_mutex_t mutex;
    pthread_cond_t cond;
    pthread_t thread;
    kwvc_list waiting;
    kwvc_conn *conn;
    upload_request *active;
    upload_item *reply_item; // made ready for the active upload's "add" reply
    int sync_result;         // the synchronous body transfer's result
};

uploader *uploader_new(bool with_thread);
void uploader_free(uploader *worker);
// Replaces the DNS client by a fresh one (keeps the old one when none can be made).
int uploader_dns_renew(uploader *worker);
void upload_connection_free(uploader *worker);

// The process-wide worker, created on first use; 0 or 12.
int upload_thread_get(uploader **out);
bool upload_thread_exists();
// Library teardown: takes the worker out of the process-wide state and frees it.
void upload_thread_stop();
// Around a fork: the thread stops before and a new one starts after on the
// same worker (both in the parent); the child forgets the worker.
void upload_thread_pause();
void upload_thread_resume();
void upload_thread_forget();

// Queues an upload for the worker: 0, 125 without a worker, 12.
int upload_queue_post(upload_request *upload);
// A prepared upload to the process-wide worker (created on first use); when
// it cannot be queued it ends at once, keeping its source.
int upload_queue_request(upload_request *upload);
// A handle is being closed: its uploads end with 125, then the handle is
// signalled. Without a worker the handle is signalled at once.
void upload_uninit_context(user_context *uc);
// The teardown's statistics lines; the process-wide mutex is held.
void upload_stats_log();

// The synchronous and asynchronous uploads behind the exports.
int upload_file_run(user_context *uc, const kwvapora_file_upload_t *record, kwvapora_upload_cb_t callback,
                    void *user_data);
int upload_mem_run(user_context *uc, const kwvapora_mem_upload_t *record, kwvapora_upload_cb_t callback,
                   void *user_data);
int upload_gen_run(user_context *uc, const kwvapora_gen_upload_t *record, kwvapora_upload_cb_t callback,
                   void *user_data);
int upload_file_queue(user_context *uc, const kwvapora_file_upload_t *record, kwvapora_upload_cb_t callback,
                      void *user_data);
int upload_mem_queue(user_context *uc, const kwvapora_mem_upload_t *record, kwvapora_upload_cb_t callback,
                     void *user_data);
// `defer_digest`: the digest is read on the upload thread (RPC generators).
int upload_gen_queue(user_context *uc, const kwvapora_gen_upload_t *record, kwvapora_upload_cb_t callback,
                     void *user_data, bool defer_digest);
