/*
 * Keeps two blocks of upload counters, one for uploads counted as TLS and one for plain ones, and
 * changes them only while the process-wide lock is held. The upload's UPLOAD_F_TLS_STATS flag
 * picks its block on every call. upload_stats_inc, upload_stats_dec and upload_stats_move shift an
 * upload between the queued and in-progress counts. upload_stats_to_plain carries its in-progress
 * count across and clears the flag, and upload_stats_account books how it ended.
 */
#include "upload/upload_stats.h"

#include "global_state.h"
#include "kwvapora.h"
#include "unix/kwvc_log.h"
#include "upload/upload_request.h"

namespace {

upload_stats_block tls_block;
upload_stats_block plain_block;

// The flag is read anew on each call, so once upload_stats_to_plain has cleared it, every later
// change of that upload lands in the plain block.
upload_stats_block &block_of(const upload_request *upload)
{
    return (upload->flags & UPLOAD_F_TLS_STATS) ? tls_block : plain_block;
}

// Any value other than UPLOAD_STATS_QUEUED maps to in_progress.
uint32_t &field_of(upload_stats_block &block, upload_stats_field field)
{
    return field == UPLOAD_STATS_QUEUED ? block.queued : block.in_progress;
}

// Counts stop at zero instead of wrapping to 4294967295 when a decrement has no matching
// increment.
void decrement(uint32_t &count)
{
    if (count)
        --count;
}

} // namespace

void upload_stats_account(upload_request *upload, int result)
{
    global_lock();
    upload_stats_block &block = block_of(upload);
    // A refusal of plain upload is counted apart from failures and always leaves in_progress,
    // whatever the upload's flags say.
    if (result == KWVAPORA_ENOSSLUPLOAD) {
        ++block.refused_plain;
        decrement(block.in_progress);
    } else if (result != 0) {
        ++block.failed;
        // Other failures leave in_progress only when the upload carries UPLOAD_F_IN_PROGRESS.
        if (upload->flags & UPLOAD_F_IN_PROGRESS)
            decrement(block.in_progress);
    } else {
        // Success adds the declared size and the duration: two uploads of 1000 bytes taking 30 ms
        // and 50 ms leave bytes at 2000 and milliseconds at 80.
        ++block.uploaded;
        decrement(block.in_progress);
        block.bytes += upload->size;
        block.milliseconds += upload->duration_ms;
    }
    global_unlock();
}

void upload_stats_inc(upload_request *upload, upload_stats_field field)
{
    global_lock();
    ++field_of(block_of(upload), field);
    global_unlock();
}

void upload_stats_dec(upload_request *upload, upload_stats_field field)
{
    global_lock();
    decrement(field_of(block_of(upload), field));
    global_unlock();
}

void upload_stats_move(upload_request *upload, upload_stats_field from, upload_stats_field to)
{
    global_lock();
    upload_stats_block &block = block_of(upload);
    decrement(field_of(block, from));
    ++field_of(block, to);
    global_unlock();
}

void upload_stats_to_plain(upload_request *upload)
{
    global_lock();
    if (upload->flags & UPLOAD_F_TLS_STATS) {
        if (upload->flags & UPLOAD_F_IN_PROGRESS) {
            decrement(tls_block.in_progress);
            ++plain_block.in_progress;
        }
        upload->flags &= ~UPLOAD_F_TLS_STATS;
    }
    global_unlock();
}

void upload_stats_get(upload_stats_block *tls, upload_stats_block *plain)
{
    global_lock();
    if (tls)
        *tls = tls_block;
    if (plain)
        *plain = plain_block;
    global_unlock();
}

void upload_stats_reset()
{
    global_lock();
    tls_block = {};
    plain_block = {};
    global_unlock();
}

void dump_stats()
{
    const upload_stats_block &tls = tls_block, &plain = plain_block;
    // A block's line is written only once it has carried bytes, so a block with only failures
    // prints nothing.
    if (plain.bytes)
        KWVC_WARN("uploaded: %d, in_progress: %d, queued: %d, failed: %d, ssl_rej: %d, size: %lld, in %llu ms\n",
                  (int)plain.uploaded, (int)plain.in_progress, (int)plain.queued, (int)plain.failed,
                  (int)plain.refused_plain, (long long)plain.bytes, (unsigned long long)plain.milliseconds);
    if (tls.bytes)
        KWVC_LOG(3, "[SSL] uploaded: %d, in_progress: %d, queued: %d, failed: %d, ssl_rej: %d, size: %lld, in %llu ms\n",
                 (int)tls.uploaded, (int)tls.in_progress, (int)tls.queued, (int)tls.failed, (int)tls.refused_plain,
                 (long long)tls.bytes, (unsigned long long)tls.milliseconds);
}
