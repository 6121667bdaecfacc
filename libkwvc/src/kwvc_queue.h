// A blocking queue of callback-thread items: producers on any thread, one
// consumer; a stopped queue hands out what it holds and then nothing.
#pragma once

#include <cstdint>
#include <pthread.h>

#include "kwvapora.h"
#include "kwvc_list.h"

struct user_context;

constexpr uint32_t KWVC_QUEUE_VALID = 5678;
constexpr uint32_t KWVC_QUEUE_UNBOUNDED = 0xFFFFFFFFu;

struct kwvc_queue {
    uint32_t tag;
    pthread_mutex_t mutex;
    pthread_cond_t not_full;
    pthread_cond_t not_empty;
    uint32_t stopped;
    uint32_t waiting_writers;
    uint32_t waiting_readers;
    uint32_t count;
    uint32_t capacity;
    kwvc_list items;
};

int kwvc_queue_init(kwvc_queue *queue, uint32_t capacity);
int kwvc_queue_push(kwvc_queue *queue, kwvc_list *item);
kwvc_list *kwvc_queue_pop(kwvc_queue *queue);
void kwvc_queue_stop(kwvc_queue *queue);
void kwvc_queue_reopen(kwvc_queue *queue);
// Stops the queue and waits for both sides; items still held are returned
// through `drop` so that nothing is leaked.
void kwvc_queue_destroy(kwvc_queue *queue, void (*drop)(kwvc_list *item));

// The callback thread's items, produced here on any thread. The queue knows
// nothing of the layers above it: what an item needs of them (whether the
// callback thread reads, what a cloud-status or a bootstrap item runs) comes
// through the target the process-wide state hands over.
enum : uint32_t { CBQ_RESPONSE = 0, CBQ_DRAIN = 1, CBQ_CLOUD_STATUS = 2, CBQ_BOOTSTRAP = 3, CBQ_CALL = 4 };

struct kwvc_queue_items_target {
    kwvc_queue *queue;
    bool (*reader_runs)();
    void (*cloud_status)(kwvc_list *callbacks);
    void (*bootstrap)(uint32_t reason);
};

// Names the queue (and its target) that the producers below feed.
void kwvc_queue_items_to(const kwvc_queue_items_target *target);

// Each producer queues its item while the callback thread reads; otherwise it
// queues nothing and fails (KWVAPORA_EINVAL), and the caller does the work on
// its own thread, so nothing waits for a reader that never comes.
int kwvc_queue_response(kwvapora_callback_t callback, void *user_data, kwvapora_response_t *response);
// The drain marker of a closing handle: `drained` runs on the callback
// thread after every item queued before it.
int kwvc_queue_drain(void (*drained)(user_context *uc), user_context *uc);
int kwvc_queue_cloud_status(kwvc_list *callbacks);
int kwvc_queue_bootstrap(uint32_t reason);
int kwvc_queue_call(void (*function)(void *), void *argument);

// Runs an item taken from the queue (or handed back by kwvc_queue_destroy)
// and frees it.
void kwvc_queue_run_item(kwvc_list *node);
