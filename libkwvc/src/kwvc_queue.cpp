#include "kwvc_queue.h"

#include <cstring>

#include "kwvapora.h"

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
