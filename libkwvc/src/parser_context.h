// What the library keeps of one HTTP reply: six captured headers, the body
// (inflated on the fly for gzip and deflate) and the proxy challenges.
#pragma once

#include <cstdint>
#include <http_parser.h>
#include <zlib.h>

#include "kwvc_list.h"

enum : uint8_t {
    PC_F_OCTET_STREAM = 0x01,
    PC_F_JSON = 0x02,
    PC_F_TEXT_PLAIN = 0x04,
    PC_F_DEFLATE = 0x08,
    PC_F_GZIP = 0x10,
    PC_F_CONNECT = 0x20,
    PC_F_HEADERS_DONE = 0x40,
};

// A reply body larger than this, before or after inflation, is refused: the
// library never holds more than this much of one answer.
constexpr uint32_t KWVC_MAX_BODY = 64u * 1024 * 1024;
constexpr uint32_t KWVC_HEADER_PIECE_MAX = 16384;
constexpr size_t KWVC_CAPTURE_MAX = 32;
// Interim (1xx) replies read before one final reply; one more ends the
// exchange as undecodable. Without it a server could hold an exchange that
// has no time limit for ever, one "102 Processing" after the other.
constexpr uint32_t KWVC_MAX_INTERIM_REPLIES = 1024;

struct proxy_auth_value {
    kwvc_list link;
    char *value;
    uint32_t length;
};

struct parser_context {
    http_parser parser;
    uint8_t flags;
    uint8_t header_state;
    uint8_t header_type;
    uint8_t captured_length;
    char capture[KWVC_CAPTURE_MAX];
    uint32_t value_capacity;
    uint32_t value_length;
    char *value;
    kwvc_list proxy_authenticate; // newest first
    uint32_t body_capacity;
    uint32_t body_length;
    char *body;
    uint64_t body_budget; // bytes of the body buffer counted in the process budget
    int32_t message_complete;
    int32_t processing_time;
    int32_t retry_after;
    z_stream *inflate;
    bool content_length_invalid;
    uint32_t interim_replies; // passed over since the request was sent
    bool final_reply_begun;   // the head of a final reply arrived after interim ones
};

void parser_context_init(parser_context *ctx);
void parser_context_free(parser_context *ctx);
int parse_buffer(parser_context *ctx, const char *data, size_t length, size_t *consumed);
void parser_context_prepare(parser_context *ctx);
void parser_context_reset(parser_context *ctx);
void parser_context_expect_connect(parser_context *ctx);
void parser_context_end_connect(parser_context *ctx);
// Hands the body over; its bytes stay counted in the process budget and go
// to *out_budget for the new owner to give back (without out_budget they
// are given back here).
int parser_context_take_body(parser_context *ctx, char **out, uint32_t *out_length, uint64_t *out_budget = nullptr);
int parser_context_no_keep_alive(parser_context *ctx);
// Whether the reply being read has its head and a body that only the end of
// the connection ends (neither a length nor chunks).
bool parser_context_body_until_close(const parser_context *ctx);
uint32_t parser_context_content_kind(const parser_context *ctx);
// Whether all that arrived since the request went out are interim replies
// (and none yet of the final one): such bytes are no progress of the exchange.
bool parser_context_only_interim(const parser_context *ctx);
