// A blocking queue of callback-thread items: producers on any thread, one
// consumer; a stopped queue hands out what it holds and then nothing.
#pragma once

#include <cstdint>
#include <pthread.h>

#include "kwvc_list.h"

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
