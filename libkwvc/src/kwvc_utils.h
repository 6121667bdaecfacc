// Small shared utilities: reference-counted byte buffers, base64, a
// string-keyed hash table with linear hashing, host-name parsing, CRC-32.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/time.h>

struct event_base;

// Reference-counted byte buffer: request bodies and heads, cached headers.
struct kwvc_buf {
    char *data;
    uint32_t length;
    std::atomic<int32_t> refs;
};

kwvc_buf *kwvc_buf_new(const void *data, uint32_t length);
// A buffer of `capacity` bytes (plus a NUL) whose length starts at 0.
kwvc_buf *kwvc_buf_alloc(size_t capacity);
kwvc_buf *kwvc_buf_ref(kwvc_buf *buf);
void kwvc_buf_release(kwvc_buf *buf);

size_t kwvc_base64_encode(char *output, const void *data, size_t length);
size_t kwvc_base64_decode(void *output, const char *text, size_t length);

// Linear hashing table.
struct kwvc_hash_entry {
    kwvc_hash_entry *next;
    kwvc_hash_entry *prev;
    void *key;
    void *value;
    uint32_t hash;
};

struct kwvc_hash_bucket {
    uint32_t count;
    kwvc_hash_entry *head; // circular list
};

using kwvc_hash_fn = uint32_t (*)(const void *key);
using kwvc_cmp_fn = int (*)(const void *a, const void *b);
using kwvc_free_fn = void (*)(void *);

struct kwvc_hash_table {
    uint32_t split;
    int32_t level;
    int32_t threshold;
    int32_t count;
    kwvc_hash_bucket *buckets;
    kwvc_hash_fn hash;
    kwvc_cmp_fn compare;
    kwvc_free_fn key_free;
};

kwvc_hash_table *kwvc_hash_create(int32_t threshold, kwvc_hash_fn hash, kwvc_cmp_fn compare);
kwvc_hash_table *kwvc_hash_create_string(int32_t threshold);
uint32_t kwvc_string_hash(const void *text);
void *kwvc_hash_find(kwvc_hash_table *table, const void *key);
kwvc_hash_entry *kwvc_hash_find_entry(kwvc_hash_table *table, const void *key);
int kwvc_hash_insert(kwvc_hash_table *table, void *key, void *value);
// Removes the entry of `key`; its key destructor runs; returns the value.
void *kwvc_hash_remove(kwvc_hash_table *table, const void *key);
void kwvc_hash_filter(kwvc_hash_table *table, bool (*predicate)(void *key, void *value, void *arg), void *arg,
                      kwvc_free_fn value_free);
void kwvc_hash_destroy(kwvc_hash_table *table, kwvc_free_fn key_free, kwvc_free_fn value_free);
uint32_t kwvc_hash_bucket_count(const kwvc_hash_table *table);

int kwvc_snprintf(char *buffer, size_t size, size_t *out_length, const char *format, ...)
    __attribute__((format(printf, 4, 5)));
int kwvc_strdup(const char *text, char **out);
int get_host_and_port(const char *text, char **out_host, uint16_t *out_port);
event_base *kwvc_event_base_new();

// CRC-32 with the reflected polynomial 0xEDB88320, initial value all-ones and
// no final inversion: the framed body's check value as the cloud computes it.
uint32_t kwvc_crc32(const void *data, size_t length);

// Appends `text` to `out` as a JSON string literal, quotes included.
void kwvc_json_quote(std::string &out, const char *text);

uint64_t kwvc_elapsed_ms(const timeval &since);
