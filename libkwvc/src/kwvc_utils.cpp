/*
 * Collects the library's small helpers. Buffers are freed by whichever release takes the count
 * from one to zero. The base64 codecs report sizes when given no output. The hash table keeps
 * 2^level + split buckets, each a circular list. It splits one bucket at index split when an
 * insert makes a chain long, and merges the last bucket back when a removal empties one. The text,
 * event-loop and time helpers report failure through the library's error codes.
 */
#include "kwvc_utils.h"

#include <cctype>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <event2/event.h>
#include <new>
#include <sys/eventfd.h>
#include <unistd.h>

#include "kwvapora.h"
#include "unix/kwvc_log.h"

// Rejects capacities of UINT32_MAX and above, because length is 32 bits and one more byte is
// allocated for the NUL. The buffer starts empty with one reference.
kwvc_buf *kwvc_buf_alloc(size_t capacity)
{
    if (capacity >= UINT32_MAX)
        return nullptr;
    auto *buf = new (std::nothrow) kwvc_buf;
    if (!buf)
        return nullptr;
    buf->data = static_cast<char *>(malloc(capacity + 1));
    if (!buf->data) {
        delete buf;
        return nullptr;
    }
    buf->data[0] = '\0';
    buf->length = 0;
    buf->refs.store(1);
    return buf;
}

kwvc_buf *kwvc_buf_new(const void *data, uint32_t length)
{
    kwvc_buf *buf = kwvc_buf_alloc(length);
    if (!buf)
        return nullptr;
    // Copies only when both a length and data are given. The NUL written after length lets data be
    // read as C text: kwvc_buf_new("ab", 2) gives length 2 and the text "ab".
    if (length && data)
        memcpy(buf->data, data, length);
    buf->data[length] = '\0';
    buf->length = length;
    return buf;
}

kwvc_buf *kwvc_buf_ref(kwvc_buf *buf)
{
    if (buf)
        buf->refs.fetch_add(1);
    return buf;
}

void kwvc_buf_release(kwvc_buf *buf)
{
    // fetch_sub returns the count before the decrement, so only the release that takes it from 1
    // to 0 frees the data and the buffer. Null is ignored.
    if (!buf || buf->refs.fetch_sub(1) != 1)
        return;
    free(buf->data);
    delete buf;
}

static const char base64_alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// With null output only the size is returned, for sizing a buffer; no NUL is ever written. Every 3
// input bytes become 4 characters and a short last group is padded: 4 bytes give 4*((4+2)/3) = 8
// characters, the last two of them '='.
size_t kwvc_base64_encode(char *output, const void *data, size_t length)
{
    if (length == 0)
        return 0;
    size_t encoded = 4 * ((length + 2) / 3);
    if (!output)
        return encoded;
    const auto *in = static_cast<const unsigned char *>(data);
    size_t o = 0;
    for (size_t i = 0; i < length; i += 3) {
        uint32_t v = (uint32_t)in[i] << 16;
        if (i + 1 < length)
            v |= (uint32_t)in[i + 1] << 8;
        if (i + 2 < length)
            v |= in[i + 2];
        output[o++] = base64_alphabet[(v >> 18) & 63];
        output[o++] = base64_alphabet[(v >> 12) & 63];
        output[o++] = i + 1 < length ? base64_alphabet[(v >> 6) & 63] : '=';
        output[o++] = i + 2 < length ? base64_alphabet[v & 63] : '=';
    }
    return encoded;
}

static int base64_value(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

// Decodes group by group, or only counts the bytes when output is null. Line breaks are skipped
// anywhere. The result is 0 for any other non-alphabet character, a '=' in the first two places, a
// '=' third without one fourth, or data after a padded group, so invalid and empty input both give
// 0.
size_t kwvc_base64_decode(void *output, const char *text, size_t length)
{
    if (!text)
        return 0;
    auto *out = static_cast<unsigned char *>(output);
    size_t produced = 0;
    char group[4];
    int filled = 0;
    bool ended = false;
    for (size_t i = 0; i < length; ++i) {
        char c = text[i];
        if (c == '\r' || c == '\n')
            continue;
        if (ended)
            return 0; // data after the padding
        if (c != '=' && base64_value(c) < 0)
            return 0;
        group[filled++] = c;
        if (filled < 4)
            continue;
        filled = 0;
        // pad is the number of trailing '=' (0, 1 or 2), and the group yields 3 - pad bytes:
        // "abc=" has pad 1 and yields 2.
        int pad = (group[3] == '=') + (group[2] == '=');
        if (group[0] == '=' || group[1] == '=' || (group[2] == '=' && group[3] != '='))
            return 0;
        uint32_t v = (uint32_t)base64_value(group[0]) << 18 | (uint32_t)base64_value(group[1]) << 12;
        if (pad < 2)
            v |= (uint32_t)base64_value(group[2]) << 6;
        if (pad < 1)
            v |= (uint32_t)base64_value(group[3]);
        unsigned char bytes[3] = {(unsigned char)(v >> 16), (unsigned char)(v >> 8), (unsigned char)v};
        for (int b = 0; b < 3 - pad; ++b) {
            if (out)
                out[produced] = bytes[b];
            ++produced;
        }
        if (pad)
            ended = true;
    }
    // An unpadded incomplete final group is ignored.
    return produced;
}

// ---- hash table -----------------------------------------------------------

uint32_t kwvc_string_hash(const void *key)
{
    // Starts from the length and, for each byte, rotates the 32-bit value left by 5 and XORs the
    // byte in. The top bit is masked off, leaving 31 bits. The key must be NUL-terminated text.
    const auto *text = static_cast<const unsigned char *>(key);
    size_t length = strlen(reinterpret_cast<const char *>(text));
    uint32_t h = (uint32_t)length;
    for (size_t i = 0; i < length; ++i)
        h = text[i] ^ ((h << 5) | (h >> 27));
    return h & 0x7FFFFFFFu;
}

static int string_compare(const void *a, const void *b)
{
    return strcmp(static_cast<const char *>(a), static_cast<const char *>(b));
}

// Buckets below split have already been split, so their keys are placed by the hash modulo twice
// the size. With level 2 and split 1, hash 5 gives 5 % 4 = 1, which is not below split, so bucket
// 1. Hash 4 gives 0, which is below split, so 4 % 8 = 4.
static uint32_t bucket_of(const kwvc_hash_table *table, uint32_t hash)
{
    uint64_t size = 1ull << table->level;
    uint32_t b = (uint32_t)(hash % size);
    if (b < table->split)
        b = (uint32_t)(hash % (size * 2));
    return b;
}

uint32_t kwvc_hash_bucket_count(const kwvc_hash_table *table)
{
    return (uint32_t)((1ull << table->level) + table->split);
}

// Starts with 4 buckets (level 2, split 0), and uses threshold 4 when 0 is passed. calloc leaves
// key_free null, so removals free no keys unless a caller sets it.
kwvc_hash_table *kwvc_hash_create(int32_t threshold, kwvc_hash_fn hash, kwvc_cmp_fn compare)
{
    auto *table = static_cast<kwvc_hash_table *>(calloc(1, sizeof(kwvc_hash_table)));
    if (!table)
        return nullptr;
    table->level = 2;
    table->threshold = threshold ? threshold : 4;
    table->buckets = static_cast<kwvc_hash_bucket *>(calloc(4, sizeof(kwvc_hash_bucket)));
    if (!table->buckets) {
        free(table);
        return nullptr;
    }
    table->hash = hash;
    table->compare = compare;
    return table;
}

kwvc_hash_table *kwvc_hash_create_string(int32_t threshold)
{
    return kwvc_hash_create(threshold, kwvc_string_hash, string_compare);
}

// An entry that is its own successor is the only one in its bucket, so unlinking it leaves the
// bucket with no head.
static void bucket_unlink(kwvc_hash_bucket *bucket, kwvc_hash_entry *entry)
{
    if (entry->next == entry) {
        bucket->head = nullptr;
    } else {
        entry->prev->next = entry->next;
        entry->next->prev = entry->prev;
        if (bucket->head == entry)
            bucket->head = entry->next;
    }
    bucket->count--;
}

// Linking before the head of a circular list also places the entry at the tail; it is then made
// the new head.
static void bucket_push_front(kwvc_hash_bucket *bucket, kwvc_hash_entry *entry)
{
    if (!bucket->head) {
        entry->next = entry->prev = entry;
    } else {
        entry->next = bucket->head;
        entry->prev = bucket->head->prev;
        bucket->head->prev->next = entry;
        bucket->head->prev = entry;
    }
    bucket->head = entry;
    bucket->count++;
}

kwvc_hash_entry *kwvc_hash_find_entry(kwvc_hash_table *table, const void *key)
{
    if (!table || !key)
        return nullptr;
    uint32_t h = table->hash(key);
    kwvc_hash_bucket *bucket = &table->buckets[bucket_of(table, h)];
    kwvc_hash_entry *entry = bucket->head;
    // Walks at most count entries, since a circular list has no null end. The stored hash is
    // compared before the compare function is called.
    for (uint32_t i = 0; entry && i < bucket->count; ++i, entry = entry->next)
        if (entry->hash == h && table->compare(entry->key, key) == 0)
            return entry;
    return nullptr;
}

void *kwvc_hash_find(kwvc_hash_table *table, const void *key)
{
    kwvc_hash_entry *entry = kwvc_hash_find_entry(table, key);
    return entry ? entry->value : nullptr;
}

// Appends one bucket at index 2^level + split. It moves into it the entries of bucket split whose
// hash modulo twice the size no longer lands on split. When the last bucket of a round is split,
// split returns to 0 and level rises, doubling the base size.
static void hash_grow(kwvc_hash_table *table)
{
    uint32_t total = kwvc_hash_bucket_count(table);
    auto *grown = static_cast<kwvc_hash_bucket *>(realloc(table->buckets, (total + 1) * sizeof(kwvc_hash_bucket)));
    if (!grown)
        return; // the table keeps working, only with longer chains
    table->buckets = grown;
    table->buckets[total] = {0, nullptr};
    uint64_t size = 1ull << table->level;
    uint32_t from = table->split;
    uint32_t to = (uint32_t)(from + size);
    kwvc_hash_bucket *source = &table->buckets[from];
    // The count and each next pointer are read before an entry moves, because moving it rewires
    // the source list.
    uint32_t count = source->count;
    kwvc_hash_entry *entry = source->head;
    for (uint32_t i = 0; i < count; ++i) {
        kwvc_hash_entry *next = entry->next;
        if ((uint32_t)(entry->hash % (size * 2)) != from) {
            bucket_unlink(source, entry);
            bucket_push_front(&table->buckets[to], entry);
        }
        entry = next;
    }
    table->split++;
    if (table->split == size) {
        table->split = 0;
        table->level++;
    }
}

// Undoes one hash_grow: the last bucket is merged into its partner at split, then the array
// shrinks by one. Level 2 with split 0 is the floor of 4 buckets. From level 3 with split 0, it
// goes to level 2 with split 3 and empties bucket 7 into bucket 3.
static void hash_shrink(kwvc_hash_table *table)
{
    if (table->level == 2 && table->split == 0)
        return;
    if (table->split == 0) {
        table->level--;
        table->split = (uint32_t)(1ull << table->level);
    }
    table->split--;
    uint32_t partner = table->split;
    uint32_t highest = (uint32_t)(partner + (1ull << table->level));
    kwvc_hash_bucket *last = &table->buckets[highest];
    while (last->head) {
        kwvc_hash_entry *entry = last->head;
        bucket_unlink(last, entry);
        bucket_push_front(&table->buckets[partner], entry);
    }
    // If realloc fails, the larger array is kept; the bucket count follows from level and split
    // alone.
    auto *shrunk = static_cast<kwvc_hash_bucket *>(realloc(table->buckets, highest * sizeof(kwvc_hash_bucket)));
    if (shrunk)
        table->buckets = shrunk;
}

// A new entry goes to the front of its bucket with no check for an equal key, so a duplicate
// shadows the older entry for find until it is removed. A split happens when the chain passes the
// threshold and then every threshold entries after that: with threshold 4, at counts 5, 9 and 13,
// and only while level is below 32.
int kwvc_hash_insert(kwvc_hash_table *table, void *key, void *value)
{
    if (!table || !key)
        return KWVAPORA_EINVAL;
    auto *entry = static_cast<kwvc_hash_entry *>(calloc(1, sizeof(kwvc_hash_entry)));
    if (!entry)
        return KWVAPORA_ENOMEM;
    entry->key = key;
    entry->value = value;
    entry->hash = table->hash(key);
    kwvc_hash_bucket *bucket = &table->buckets[bucket_of(table, entry->hash)];
    bucket_push_front(bucket, entry);
    table->count++;
    int32_t t = table->threshold;
    if ((int32_t)bucket->count > t && table->level < 32 && (t == 1 || (int32_t)bucket->count % t == 1))
        hash_grow(table);
    return 0;
}

// The bucket is found again from the entry's stored hash. The value is returned unfreed, and a
// shrink follows only when this bucket became empty.
void *kwvc_hash_remove(kwvc_hash_table *table, const void *key)
{
    kwvc_hash_entry *entry = kwvc_hash_find_entry(table, key);
    if (!entry)
        return nullptr;
    kwvc_hash_bucket *bucket = &table->buckets[bucket_of(table, entry->hash)];
    bucket_unlink(bucket, entry);
    table->count--;
    void *value = entry->value;
    if (table->key_free)
        table->key_free(entry->key);
    free(entry);
    if (bucket->count == 0)
        hash_shrink(table);
    return value;
}

// Removes every entry for which predicate returns true, freeing its key with the table's key_free
// and its value with value_free. At most one shrink runs, and only after the walk, so bucket
// indexes stay valid while walking.
void kwvc_hash_filter(kwvc_hash_table *table, bool (*predicate)(void *, void *, void *), void *arg,
                      kwvc_free_fn value_free)
{
    if (!table)
        return;
    bool emptied = false;
    uint32_t total = kwvc_hash_bucket_count(table);
    for (uint32_t b = 0; b < total; ++b) {
        kwvc_hash_bucket *bucket = &table->buckets[b];
        uint32_t count = bucket->count;
        kwvc_hash_entry *entry = bucket->head;
        for (uint32_t i = 0; i < count; ++i) {
            kwvc_hash_entry *next = entry->next;
            if (predicate(entry->key, entry->value, arg)) {
                bucket_unlink(bucket, entry);
                table->count--;
                if (table->key_free)
                    table->key_free(entry->key);
                if (value_free)
                    value_free(entry->value);
                free(entry);
                if (bucket->count == 0)
                    emptied = true;
            }
            entry = next;
        }
    }
    if (emptied)
        hash_shrink(table);
}

// Uses the key_free passed here, not the table's own; either free function may be null.
void kwvc_hash_destroy(kwvc_hash_table *table, kwvc_free_fn key_free, kwvc_free_fn value_free)
{
    if (!table)
        return;
    uint32_t total = kwvc_hash_bucket_count(table);
    for (uint32_t b = 0; b < total; ++b) {
        kwvc_hash_bucket *bucket = &table->buckets[b];
        while (bucket->head) {
            kwvc_hash_entry *entry = bucket->head;
            bucket_unlink(bucket, entry);
            if (key_free)
                key_free(entry->key);
            if (value_free)
                value_free(entry->value);
            free(entry);
        }
    }
    free(table->buckets);
    free(table);
}

// ---- text helpers ----------------------------------------------------------

int kwvc_snprintf(char *buffer, size_t size, size_t *out_length, const char *format, ...)
{
    if (out_length)
        *out_length = 0;
    if (!buffer || size == 0)
        return KWVAPORA_EINVAL;
    va_list args;
    va_start(args, format);
    int written = vsnprintf(buffer, size, format, args);
    va_end(args);
    if (written < 0)
        return KWVAPORA_EINVAL;
    if ((size_t)written >= size) {
        if (out_length)
            *out_length = size;
        return KWVAPORA_EOVERFLOW;
    }
    if (out_length)
        *out_length = (size_t)written;
    return 0;
}

// A null text is not an error: out becomes null and 0 is returned.
int kwvc_strdup(const char *text, char **out)
{
    if (!out)
        return KWVAPORA_EINVAL;
    *out = nullptr;
    if (!text)
        return 0;
    *out = strdup(text);
    return *out ? 0 : KWVAPORA_ENOMEM;
}

// Splits at the first colon: "a.b:443" gives host "a.b" and port 443, and text without a colon
// gives port 0. The port must be 1 to 5 digits with a value from 1 to 65535, so "00080" is
// accepted as 80. The host must be 1 to 253 ASCII letters, digits, '-' and '.'. The caller owns
// the returned host.
int get_host_and_port(const char *text, char **out_host, uint16_t *out_port)
{
    if (!text || !out_host || !out_port)
        return KWVAPORA_EINVAL;
    const char *colon = strchr(text, ':');
    size_t host_length = colon ? (size_t)(colon - text) : strlen(text);
    uint16_t port = 0;
    if (colon) {
        const char *digits = colon + 1;
        // Only plain decimal digits: "%u" would also take signs and blanks.
        bool valid = *digits != '\0' && strlen(digits) <= 5;
        for (const char *p = digits; valid && *p; ++p)
            valid = isdigit((unsigned char)*p) != 0;
        unsigned long value = valid ? strtoul(digits, nullptr, 10) : 0;
        if (!valid || value < 1 || value > 65535) {
            KWVC_ERR("error converting port %s\n", digits);
            return KWVAPORA_EINVAL;
        }
        port = (uint16_t)value;
    }
    if (host_length < 1 || host_length > 253)
        return KWVAPORA_EINVAL;
    for (size_t i = 0; i < host_length; ++i) {
        unsigned char c = (unsigned char)text[i];
        // The c < 128 test keeps a locale-dependent isalnum from admitting bytes above ASCII.
        if (!(isalnum(c) && c < 128) && c != '-' && c != '.')
            return KWVAPORA_EINVAL;
    }
    char *host = strndup(text, host_length);
    if (!host)
        return KWVAPORA_ENOMEM;
    *out_host = host;
    *out_port = port;
    return 0;
}

// A new loop takes a few descriptors (the poller, its wake-up and signal
// channels), and libevent ends the whole process when it cannot get them.
// Seeing that they are there first turns that into a plain failure.
constexpr int KWVC_LOOP_DESCRIPTORS = 4;

// Holds up to four eventfds open at once and then closes them all; true only if all four could be
// open at the same time.
static bool descriptors_to_spare()
{
    int spare[KWVC_LOOP_DESCRIPTORS];
    int got = 0;
    while (got < KWVC_LOOP_DESCRIPTORS && (spare[got] = eventfd(0, EFD_CLOEXEC)) >= 0)
        ++got;
    for (int i = 0; i < got; ++i)
        close(spare[i]);
    return got == KWVC_LOOP_DESCRIPTORS;
}

// The flag keeps libevent from reading its environment variables when it picks a backend. Null
// comes back when the descriptors, the config or the base cannot be had.
event_base *kwvc_event_base_new()
{
    if (!descriptors_to_spare())
        return nullptr;
    event_config *config = event_config_new();
    if (!config)
        return nullptr;
    event_config_set_flag(config, EVENT_BASE_FLAG_IGNORE_ENV);
    event_base *base = event_base_new_with_config(config);
    event_config_free(config);
    return base;
}

// ---- CRC-32 ------------------------------------------------------------------

namespace {
// The 256 entries are computed at compile time: each byte value is shifted through eight rounds of
// the polynomial.
struct crc_table_t {
    uint32_t entries[256];
    constexpr crc_table_t() : entries()
    {
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            entries[n] = c;
        }
    }
};
constexpr crc_table_t crc_table;
} // namespace

// Processes one byte per table lookup. An empty input returns 0xFFFFFFFF, the initial value.
uint32_t kwvc_crc32(const void *data, size_t length)
{
    const auto *bytes = static_cast<const unsigned char *>(data);
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < length; ++i)
        crc = crc_table.entries[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
    return crc;
}

void kwvc_json_quote(std::string &out, const char *text)
{
    static const char hex[] = "0123456789abcdef";
    out += '"';
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(text ? text : ""); *p; ++p) {
        switch (*p) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        default:
            if (*p < 0x20) {
                out += "\\u00";
                out += hex[*p >> 4];
                out += hex[*p & 15];
            } else {
                out += (char)*p;
            }
        }
    }
    out += '"';
}

uint64_t kwvc_elapsed_ms(const timeval &since)
{
    timeval now;
    gettimeofday(&now, nullptr);
    // Signed arithmetic borrows across seconds: from 10 s 900000 us to 11 s 100000 us gives 1000 -
    // 800 = 200 ms. A clock set back gives 0.
    int64_t ms = ((int64_t)now.tv_sec - since.tv_sec) * 1000 + ((int64_t)now.tv_usec - since.tv_usec) / 1000;
    return ms < 0 ? 0 : (uint64_t)ms;
}
