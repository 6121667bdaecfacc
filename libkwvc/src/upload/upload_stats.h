// Upload statistics: one block for uploads over TLS and one for plain ones,
// under the process-wide mutex. Every upload starts in the TLS block and moves
// to the plain block when its location turns out to be plain HTTP.
#pragma once

#include <cstdint>

struct upload_request;

struct upload_stats_block {
    uint32_t uploaded;
    uint32_t in_progress;
    uint32_t queued;
    uint32_t failed;
    uint32_t refused_plain;
    uint64_t bytes;
    uint64_t milliseconds;
};

enum upload_stats_field { UPLOAD_STATS_IN_PROGRESS, UPLOAD_STATS_QUEUED };

void upload_stats_account(upload_request *upload, int result);
void upload_stats_inc(upload_request *upload, upload_stats_field field);
void upload_stats_dec(upload_request *upload, upload_stats_field field);
// One upload leaves `from` and joins `to` (a waiting upload that starts).
void upload_stats_move(upload_request *upload, upload_stats_field from, upload_stats_field to);
// The upload's counts move from the TLS block to the plain block.
void upload_stats_to_plain(upload_request *upload);
// Snapshot of both blocks (tests, teardown).
void upload_stats_get(upload_stats_block *tls, upload_stats_block *plain);
void upload_stats_reset();
// The teardown's summary lines; the process-wide mutex is held.
void dump_stats();
