/*
 * Carries work to one callback thread through a blocking FIFO of intrusive list nodes, guarded by
 * one mutex and two condition variables. Producers wrap each job in a heap cbq_item tagged with
 * its type. queue_item pushes the item's link onto the queue named by the process-wide target. The
 * consumer pops nodes and hands each to kwvc_queue_run_item, which dispatches on the tag and
 * deletes the item. Stopping wakes the waiters, and each one passes the wake-up on to the next.
 */
#include "kwvc_queue.h"

#include <atomic>
#include <cstring>
#include <new>

#include "kwvapora.h"

namespace {

// One record serves every item type: only the fields of its own type are set, and new_item's value
// initialization leaves the rest zero. KWVC_CONTAINER_OF turns the queued link back into the item.
struct cbq_item {
    kwvc_list link;
    uint32_t type;
    kwvapora_callback_t callback;
    void *user_data;
    kwvapora_response_t *response;
    void (*drained)(user_context *uc);
    user_context *uc;
    kwvc_list *callbacks;
    uint32_t reason;
    void (*function)(void *);
    void *argument;
};

// Null until kwvc_queue_items_to runs. The release store there pairs with the acquire loads here,
// so a thread that sees the pointer also sees the target's fields.
std::atomic<const kwvc_queue_items_target *> items_target{nullptr};

cbq_item *new_item(uint32_t type)
{
    auto *item = new (std::nothrow) cbq_item{};
    if (item)
        item->type = type;
    return item;
}

// Takes ownership of the item. On every failure (no target, no running reader, a refused push) the
// item is deleted here, so producers never free it. The push may block while the queue is full.
int queue_item(cbq_item *item)
{
    const kwvc_queue_items_target *target = items_target.load(std::memory_order_acquire);
    if (!target || !target->reader_runs()) {
        delete item;
        return KWVAPORA_EINVAL;
    }
    int rc = kwvc_queue_push(target->queue, &item->link);
    if (rc)
        delete item;
    return rc;
}

} // namespace

// The tag is written last, and every other call checks it first: on an uninitialized or destroyed
// queue, push gives KWVAPORA_EINVAL, pop gives null and the rest do nothing. With capacity 0 the
// count is never below capacity, so a push waits until the queue is stopped.
int kwvc_queue_init(kwvc_queue *queue, uint32_t capacity)
{
    memset(queue, 0, sizeof *queue);
    if (pthread_mutex_init(&queue->mutex, nullptr) != 0)
        return KWVAPORA_ENOMEM;
    pthread_cond_init(&queue->not_full, nullptr);
    pthread_cond_init(&queue->not_empty, nullptr);
    queue->capacity = capacity;
    kwvc_list_init(&queue->items);
    queue->tag = KWVC_QUEUE_VALID;
    return 0;
}

int kwvc_queue_push(kwvc_queue *queue, kwvc_list *item)
{
    if (queue->tag != KWVC_QUEUE_VALID)
        return KWVAPORA_EINVAL;
    pthread_mutex_lock(&queue->mutex);
    for (;;) {
        // Stop is checked before room, so a stopped queue refuses a push even when it has space.
        // The signal passes stop's single wake-up on to the next waiting writer.
        if (queue->stopped) {
            pthread_cond_signal(&queue->not_full);
            pthread_mutex_unlock(&queue->mutex);
            return KWVAPORA_EINVAL;
        }
        if (queue->count < queue->capacity)
            break;
        queue->waiting_writers++;
        pthread_cond_wait(&queue->not_full, &queue->mutex);
        queue->waiting_writers--;
    }
    kwvc_list_add_tail(&queue->items, item);
    queue->count++;
    bool reader_waits = queue->waiting_readers != 0;
    pthread_mutex_unlock(&queue->mutex);
    // Woken after the mutex is free, the reader takes the item at once
    // instead of blocking again on the mutex the writer still holds.
    if (reader_waits)
        pthread_cond_signal(&queue->not_empty);
    return 0;
}

kwvc_list *kwvc_queue_pop(kwvc_queue *queue)
{
    if (queue->tag != KWVC_QUEUE_VALID)
        return nullptr;
    pthread_mutex_lock(&queue->mutex);
    // Items left after a stop are still handed out; null comes only once the queue is both empty
    // and stopped.
    while (queue->count == 0) {
        if (queue->stopped) {
            pthread_cond_signal(&queue->not_empty);
            pthread_mutex_unlock(&queue->mutex);
            return nullptr;
        }
        queue->waiting_readers++;
        pthread_cond_wait(&queue->not_empty, &queue->mutex);
        queue->waiting_readers--;
    }
    kwvc_list *item = kwvc_list_pop_head(&queue->items);
    queue->count--;
    // One freed slot wakes one writer. While stopped, another reader is woken as well, so each
    // reader in turn sees the stop.
    pthread_cond_signal(&queue->not_full);
    if (queue->stopped)
        pthread_cond_signal(&queue->not_empty);
    pthread_mutex_unlock(&queue->mutex);
    return item;
}

void kwvc_queue_stop(kwvc_queue *queue)
{
    if (queue->tag != KWVC_QUEUE_VALID)
        return;
    pthread_mutex_lock(&queue->mutex);
    queue->stopped = 1;
    pthread_cond_signal(&queue->not_empty);
    pthread_cond_signal(&queue->not_full);
    pthread_mutex_unlock(&queue->mutex);
}

void kwvc_queue_reopen(kwvc_queue *queue)
{
    if (queue->tag != KWVC_QUEUE_VALID)
        return;
    pthread_mutex_lock(&queue->mutex);
    queue->stopped = 0;
    pthread_mutex_unlock(&queue->mutex);
}

// Yields and broadcasts again until no thread is counted as waiting, because destroying a
// condition variable that threads still wait on is undefined. Each woken thread sees stopped and
// leaves.
void kwvc_queue_destroy(kwvc_queue *queue, void (*drop)(kwvc_list *item))
{
    if (queue->tag != KWVC_QUEUE_VALID)
        return;
    pthread_mutex_lock(&queue->mutex);
    queue->stopped = 1;
    pthread_cond_broadcast(&queue->not_empty);
    pthread_cond_broadcast(&queue->not_full);
    while (queue->waiting_writers || queue->waiting_readers) {
        pthread_mutex_unlock(&queue->mutex);
        sched_yield();
        pthread_mutex_lock(&queue->mutex);
        pthread_cond_broadcast(&queue->not_empty);
        pthread_cond_broadcast(&queue->not_full);
    }
    // Nobody reads any more: whatever is left is handed back rather than
    // waited for, so a teardown without a callback thread cannot hang.
    while (kwvc_list *item = kwvc_list_pop_head(&queue->items)) {
        queue->count--;
        if (drop)
            drop(item);
    }
    pthread_mutex_unlock(&queue->mutex);
    pthread_cond_destroy(&queue->not_full);
    pthread_cond_destroy(&queue->not_empty);
    pthread_mutex_destroy(&queue->mutex);
    queue->tag = 0;
    queue->count = queue->waiting_readers = queue->waiting_writers = queue->stopped = 0;
    kwvc_list_init(&queue->items);
}

// Keeps the pointer as given, so the target must stay valid as long as producers or run_item may
// load it.
void kwvc_queue_items_to(const kwvc_queue_items_target *target)
{
    items_target.store(target, std::memory_order_release);
}

// Each producer gives KWVAPORA_ENOMEM when its item cannot be allocated, and otherwise the result
// of queue_item.
int kwvc_queue_response(kwvapora_callback_t callback, void *user_data, kwvapora_response_t *response)
{
    cbq_item *item = new_item(CBQ_RESPONSE);
    if (!item)
        return KWVAPORA_ENOMEM;
    item->callback = callback;
    item->user_data = user_data;
    item->response = response;
    return queue_item(item);
}

int kwvc_queue_drain(void (*drained)(user_context *uc), user_context *uc)
{
    cbq_item *item = new_item(CBQ_DRAIN);
    if (!item)
        return KWVAPORA_ENOMEM;
    item->drained = drained;
    item->uc = uc;
    return queue_item(item);
}

int kwvc_queue_cloud_status(kwvc_list *callbacks)
{
    cbq_item *item = new_item(CBQ_CLOUD_STATUS);
    if (!item)
        return KWVAPORA_ENOMEM;
    item->callbacks = callbacks;
    return queue_item(item);
}

int kwvc_queue_bootstrap(uint32_t reason)
{
    cbq_item *item = new_item(CBQ_BOOTSTRAP);
    if (!item)
        return KWVAPORA_ENOMEM;
    item->reason = reason;
    return queue_item(item);
}

int kwvc_queue_call(void (*function)(void *), void *argument)
{
    cbq_item *item = new_item(CBQ_CALL);
    if (!item)
        return KWVAPORA_ENOMEM;
    item->function = function;
    item->argument = argument;
    return queue_item(item);
}

// Cloud-status and bootstrap items run through the target; with no target set they are only freed,
// and so is an item of unknown type. The item is deleted after its callback returns, so the node
// is invalid afterwards.
void kwvc_queue_run_item(kwvc_list *node)
{
    auto *item = KWVC_CONTAINER_OF(node, cbq_item, link);
    const kwvc_queue_items_target *target = items_target.load(std::memory_order_acquire);
    switch (item->type) {
    case CBQ_RESPONSE:
        item->callback(item->response, item->user_data);
        break;
    case CBQ_DRAIN:
        item->drained(item->uc);
        break;
    case CBQ_CLOUD_STATUS:
        if (target)
            target->cloud_status(item->callbacks);
        break;
    case CBQ_BOOTSTRAP:
        if (target)
            target->bootstrap(item->reason);
        break;
    case CBQ_CALL:
        item->function(item->argument);
        break;
    default:
        break;
    }
    delete item;
}
