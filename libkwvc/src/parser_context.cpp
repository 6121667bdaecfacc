/*
 * Reads HTTP replies through http_parser callbacks into a parser_context. Header callbacks keep a
 * few header values in a small capture buffer and Proxy-Authenticate values in a list, and the
 * body goes into a buffer that grows as needed, is counted in a process-wide body budget, and is
 * inflated through zlib when the reply is compressed. on_message_complete pauses the parser after
 * a final reply, so parse_buffer returns 1 and the caller can then take the body with
 * parser_context_take_body. Interim 1xx replies are counted and dropped. parser_context_init comes
 * first, and parser_context_prepare clears one request's state before the next request.
 */
#include "parser_context.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "body_budget.h"
#include "kwvapora.h"
#include "unix/kwvc_log.h"

namespace {

// HS_NAME collects a name that may be wanted. HS_VALUE fills the capture buffer and HS_PROXY_AUTH
// fills the challenge buffer. The skip states ignore pieces until the next field starts a new
// name.
enum header_state : uint8_t { HS_IDLE, HS_NAME, HS_VALUE, HS_PROXY_AUTH, HS_SKIP_NAME, HS_SKIP_VALUE };
enum header_type : uint8_t { HT_NONE, HT_CONTENT_TYPE, HT_CONTENT_LENGTH, HT_CONTENT_ENCODING, HT_PROCESSING_TIME,
                             HT_PROXY_AUTHENTICATE, HT_RETRY_AFTER };

// parser->data is set to the context by parser_context_init and parser_context_reset, so every
// callback finds its context here.
parser_context *context_of(http_parser *parser) { return static_cast<parser_context *>(parser->data); }

// A client must read any number of interim (1xx) replies before the final
// one and may ignore them (RFC 9110, 15.2): "100 Continue" and its kind are
// passed over, parsing goes on with the next reply on the connection. 101
// would switch protocols, which no request of ours asks for: it stays final.
bool interim_reply(const http_parser *parser)
{
    return parser->status_code >= 100 && parser->status_code < 200 && parser->status_code != 101;
}

// This can be called any number of times, since a null decoder is passed over; every error path
// and every message boundary relies on that.
void end_inflate(parser_context *ctx)
{
    if (!ctx->inflate)
        return;
    inflateEnd(ctx->inflate);
    free(ctx->inflate);
    ctx->inflate = nullptr;
}

void free_proxy_values(parser_context *ctx)
{
    // Each node owns its value string, which is freed before the node.
    while (kwvc_list *node = kwvc_list_pop_head(&ctx->proxy_authenticate)) {
        auto *value = KWVC_CONTAINER_OF(node, proxy_auth_value, link);
        free(value->value);
        free(value);
    }
}

void free_value_buffer(parser_context *ctx)
{
    free(ctx->value);
    ctx->value = nullptr;
    ctx->value_capacity = ctx->value_length = 0;
}

// Frees the body buffer and gives its bytes back to the process budget.
void release_body(parser_context *ctx)
{
    // The budget is given back only after the buffer is freed, so the recorded amount and the held
    // bytes stay together.
    free(ctx->body);
    ctx->body = nullptr;
    ctx->body_capacity = ctx->body_length = 0;
    kwvc_body_budget_give(ctx->body_budget);
    ctx->body_budget = 0;
}

// Counts a change of the body buffer's size in the process budget.
bool budget_body(parser_context *ctx, uint64_t bytes)
{
    // body_budget records what this context has already taken, so only the difference is taken.
    // For example, 1025 bytes held and 8193 wanted takes 7168 more. The recorded amount never
    // shrinks here.
    if (bytes <= ctx->body_budget)
        return true;
    if (!kwvc_body_budget_take(bytes - ctx->body_budget)) {
        // The caller only sees an undecodable reply: the log says why.
        KWVC_ERR("reply refused by the body budget: %llu more bytes would pass the %llu bytes that replies may "
                 "hold at once (%llu held)\n",
                 (unsigned long long)(bytes - ctx->body_budget), (unsigned long long)kwvc_body_budget_limit(),
                 (unsigned long long)kwvc_body_budget_held());
        return false;
    }
    // On failure nothing was taken and body_budget is left as it was.
    ctx->body_budget = bytes;
    return true;
}

// The value being read becomes the newest node of the challenge list.
void push_proxy_value(parser_context *ctx)
{
    // With no buffer (empty value, or the buffer could not grow), there is no node to add.
    if (!ctx->value)
        return;
    auto *node = static_cast<proxy_auth_value *>(calloc(1, sizeof(proxy_auth_value)));
    // If the node cannot be allocated, the whole challenge is dropped along with its buffer.
    if (!node) {
        free_value_buffer(ctx);
        return;
    }
    node->value = ctx->value;
    node->length = ctx->value_length;
    // Nodes go in at the head, so the list holds challenges newest first.
    kwvc_list_add_head(&ctx->proxy_authenticate, &node->link);
    ctx->value = nullptr;
    ctx->value_capacity = ctx->value_length = 0;
}

void append_proxy_value(parser_context *ctx, const char *piece, size_t length)
{
    if (length == 0)
        return;
    // The +1 keeps room for the terminating NUL that follows every append.
    uint64_t needed = (uint64_t)ctx->value_length + length + 1;
    if (needed > ctx->value_capacity) {
        // The buffer grows with 512 spare bytes. For example, 0 held plus a 100-byte piece gives a
        // capacity of 612, so later pieces of the same value rarely need to reallocate.
        uint64_t capacity = (uint64_t)ctx->value_length + length + 512;
        if (capacity > UINT32_MAX)
            return;
        char *grown = static_cast<char *>(realloc(ctx->value, capacity));
        if (!grown)
            return; // a challenge that cannot be stored is dropped
        ctx->value = grown;
        ctx->value_capacity = (uint32_t)capacity;
    }
    memcpy(ctx->value + ctx->value_length, piece, length);
    ctx->value_length += (uint32_t)length;
    ctx->value[ctx->value_length] = '\0';
}

// "%d" semantics (leading blanks, a sign, stop at the first non-digit) with the
// value kept only when a digit was found; the caller checks the range.
bool read_decimal(const char *text, size_t length, long long *out)
{
    // At most 30 bytes are copied, so copy[32] always has room for the NUL.
    if (length > 30)
        return false;
    char copy[32];
    memcpy(copy, text, length);
    copy[length] = '\0';
    const char *p = copy;
    while (*p == ' ' || *p == '\t')
        ++p;
    // start keeps the sign so that strtoll reads it. A text such as " -12x" gives -12.
    const char *start = p;
    if (*p == '+' || *p == '-')
        ++p;
    // A lone sign, an empty text or a text with no digit leaves *out untouched.
    if (!isdigit((unsigned char)*p))
        return false;
    errno = 0;
    long long value = strtoll(start, nullptr, 10);
    // Values outside long long are refused rather than clamped.
    if (errno == ERANGE)
        return false;
    *out = value;
    return true;
}

void check_header_value(parser_context *ctx)
{
    size_t length = ctx->captured_length;
    // The capture is never longer than KWVC_CAPTURE_MAX, so an empty capture is the only case
    // skipped in practice. Longer values were cut short on capture.
    if (length < 1 || length > KWVC_CAPTURE_MAX)
        return;
    const char *value = ctx->capture;
    long long number = 0;
    switch (ctx->header_type) {
    case HT_CONTENT_TYPE: {
        // Parameters and trailing blanks are cut away. "application/json; charset=utf-8" gives cut
        // 16 and matches JSON.
        size_t cut = 0;
        while (cut < length && value[cut] != ';')
            ++cut;
        while (cut > 0 && (value[cut - 1] == ' ' || value[cut - 1] == '\t'))
            --cut;
        if (cut == 10 && strncasecmp(value, "text/plain", 10) == 0)
            ctx->flags |= PC_F_TEXT_PLAIN;
        else if (cut == 16 && strncasecmp(value, "application/json", 16) == 0)
            ctx->flags |= PC_F_JSON;
        else if (cut == 24 && strncasecmp(value, "application/octet-stream", 24) == 0)
            ctx->flags |= PC_F_OCTET_STREAM;
        // This tests the flags, so a type matched by an earlier Content-Type header in the same
        // reply also silences the warning.
        if (!(ctx->flags & (PC_F_OCTET_STREAM | PC_F_JSON | PC_F_TEXT_PLAIN)))
            KWVC_WARN("Warning: unknown Content-Type '%.*s'\n", (int)cut, value);
        break;
    }
    case HT_CONTENT_LENGTH:
        // body_capacity holds the declared length until on_headers_complete allocates a buffer of
        // that size.
        if (read_decimal(value, length, &number)) {
            // A length the library would never accept ends the reply as undecodable.
            if (number < 0 || number > KWVC_MAX_BODY)
                ctx->content_length_invalid = true;
            else
                ctx->body_capacity = (uint32_t)number;
        }
        break;
    case HT_PROCESSING_TIME:
        if (read_decimal(value, length, &number) && number >= INT32_MIN && number <= INT32_MAX)
            ctx->processing_time = (int32_t)number;
        break;
    case HT_RETRY_AFTER:
        if (read_decimal(value, length, &number) && number >= INT32_MIN && number <= INT32_MAX)
            ctx->retry_after = (int32_t)number;
        break;
    case HT_CONTENT_ENCODING:
        // Only an exact single coding sets a flag. A list such as "gzip, br" sets nothing, and the
        // body is then kept as it arrives.
        if (length == 4 && strncasecmp(value, "gzip", 4) == 0)
            ctx->flags |= PC_F_GZIP;
        else if (length == 7 && strncasecmp(value, "deflate", 7) == 0)
            ctx->flags |= PC_F_DEFLATE;
        break;
    default:
        break;
    }
}

// This runs when a header ends: at the next field name or at the end of the headers.
void finish_header(parser_context *ctx)
{
    if (ctx->header_state == HS_PROXY_AUTH)
        push_proxy_value(ctx);
    else if (ctx->header_state == HS_VALUE)
        check_header_value(ctx);
}

void start_name(parser_context *ctx, const char *at, size_t length)
{
    char first = (char)toupper((unsigned char)at[0]);
    // Only names starting with the initials of the wanted headers are copied. Any other name, or
    // one too long for the capture, is skipped without copying.
    if (length >= 1 && length <= KWVC_CAPTURE_MAX && (first == 'C' || first == 'P' || first == 'R' || first == 'X')) {
        memcpy(ctx->capture, at, length);
        ctx->captured_length = (uint8_t)length;
        ctx->header_state = HS_NAME;
        ctx->header_type = HT_NONE;
    } else {
        ctx->header_state = HS_SKIP_NAME;
    }
}

int on_message_begin(http_parser *parser)
{
    parser_context *ctx = context_of(parser);
    release_body(ctx);
    free_value_buffer(ctx);
    // Only the CONNECT expectation carries over to the next message. Challenges and the interim
    // count are kept until prepare.
    ctx->flags &= PC_F_CONNECT;
    ctx->processing_time = ctx->retry_after = 0;
    ctx->header_state = HS_IDLE;
    ctx->header_type = HT_NONE;
    ctx->captured_length = 0;
    // Clearing body_capacity keeps an earlier reply's Content-Length from sizing this body.
    ctx->body_capacity = ctx->body_length = 0;
    ctx->content_length_invalid = false;
    end_inflate(ctx);
    return 0;
}

int on_header_field(http_parser *parser, const char *at, size_t length)
{
    parser_context *ctx = context_of(parser);
    switch (ctx->header_state) {
    case HS_NAME:
        // A name may come in several pieces, and they are joined here. A name that outgrows the
        // capture is skipped as a whole.
        if (ctx->captured_length + length <= KWVC_CAPTURE_MAX) {
            memcpy(ctx->capture + ctx->captured_length, at, length);
            ctx->captured_length = (uint8_t)(ctx->captured_length + length);
        } else {
            ctx->header_state = HS_SKIP_NAME;
        }
        return 0;
    case HS_SKIP_NAME:
        return 0;
    // A field that follows a value means the previous header has ended, so it is settled before
    // the new name.
    case HS_VALUE:
    case HS_PROXY_AUTH:
        finish_header(ctx);
        start_name(ctx, at, length);
        return 0;
    default:
        if (length == 0) {
            ctx->header_state = HS_SKIP_NAME;
            return 0;
        }
        start_name(ctx, at, length);
        return 0;
    }
}

uint8_t wanted_header(const char *name, size_t length)
{
    static const struct {
        const char *name;
        size_t length;
        uint8_t type;
    } wanted[] = {
        {"Retry-After", 11, HT_RETRY_AFTER},           {"Content-Type", 12, HT_CONTENT_TYPE},
        {"Content-Length", 14, HT_CONTENT_LENGTH},     {"Content-Encoding", 16, HT_CONTENT_ENCODING},
        {"X-Processing-Time", 17, HT_PROCESSING_TIME}, {"Proxy-Authenticate", 18, HT_PROXY_AUTHENTICATE},
    };
    // The table's names are 11 to 18 bytes long, so any other length cannot match.
    if (length < 11 || length > 18)
        return HT_NONE;
    for (const auto &entry : wanted)
        if (entry.length == length && strncasecmp(entry.name, name, length) == 0)
            return entry.type;
    return HT_NONE;
}

int on_header_value(http_parser *parser, const char *at, size_t length)
{
    parser_context *ctx = context_of(parser);
    // A nonzero return stops http_parser with a callback error, so an oversized piece ends the
    // parse.
    if (length > KWVC_HEADER_PIECE_MAX)
        return KWVAPORA_EMSGSIZE;
    switch (ctx->header_state) {
    case HS_NAME:
        ctx->header_type = wanted_header(ctx->capture, ctx->captured_length);
        if (ctx->header_type == HT_PROXY_AUTHENTICATE) {
            ctx->header_state = HS_PROXY_AUTH;
            // Anything left in the value buffer is pushed first, so the new challenge starts
            // empty.
            push_proxy_value(ctx);
            append_proxy_value(ctx, at, length);
        } else if (ctx->header_type == HT_NONE) {
            ctx->header_state = HS_SKIP_VALUE;
        } else {
            ctx->header_state = HS_VALUE;
            // Values longer than the capture are cut. The checks in check_header_value only look
            // at the start of a value.
            size_t copied = length < KWVC_CAPTURE_MAX ? length : KWVC_CAPTURE_MAX;
            memcpy(ctx->capture, at, copied);
            ctx->captured_length = (uint8_t)copied;
        }
        return 0;
    case HS_VALUE: {
        // Further pieces fill only the room that is left, and the rest is dropped.
        size_t room = KWVC_CAPTURE_MAX - ctx->captured_length;
        size_t copied = length < room ? length : room;
        memcpy(ctx->capture + ctx->captured_length, at, copied);
        ctx->captured_length = (uint8_t)(ctx->captured_length + copied);
        return 0;
    }
    case HS_PROXY_AUTH:
        append_proxy_value(ctx, at, length);
        return 0;
    // Back to idle, so the next field piece starts a fresh name through the default case.
    case HS_SKIP_NAME:
        ctx->header_state = HS_IDLE;
        return 0;
    default:
        return 0;
    }
}

int on_headers_complete(http_parser *parser)
{
    parser_context *ctx = context_of(parser);
    finish_header(ctx);
    ctx->header_state = HS_IDLE;
    ctx->flags |= PC_F_HEADERS_DONE;
    // While CONNECT is expected, even an interim status counts as the final reply.
    if (!interim_reply(parser) || (ctx->flags & PC_F_CONNECT))
        ctx->final_reply_begun = true;
    // A 200 reply to CONNECT gets no body buffer; the bytes after it are the tunnel.
    if ((ctx->flags & PC_F_CONNECT) && parser->status_code == 200)
        return 0;
    // content_length is ULLONG_MAX when the reply gave no length.
    if (ctx->content_length_invalid ||
        (parser->content_length != ULLONG_MAX && parser->content_length > KWVC_MAX_BODY)) {
        KWVC_ERR("Content-Length above %u\n", KWVC_MAX_BODY);
        return KWVAPORA_E2BIG; // E2BIG: never 1 or 2, which the parser reads as "skip body"
    }
    // A declared length sizes the buffer exactly, plus one for the NUL. Content-Length 300 takes
    // 301 bytes from the budget. With no length, 1024 is the first size.
    if (ctx->body_capacity != 0)
        ctx->flags &= (uint8_t)~PC_F_CONNECT; // a CONNECT reply with a body is read as an ordinary one
    else
        ctx->body_capacity = 1024;
    if (!budget_body(ctx, (uint64_t)ctx->body_capacity + 1)) {
        ctx->body_capacity = 0;
        return KWVAPORA_E2BIG;
    }
    ctx->body = static_cast<char *>(malloc((size_t)ctx->body_capacity + 1));
    if (!ctx->body) {
        release_body(ctx);
        return KWVAPORA_ENOMEM;
    }
    ctx->body[0] = '\0';
    // Both ends are terminated, so the buffer reads as a string even before any body arrives.
    ctx->body[ctx->body_capacity] = '\0';
    if (ctx->flags & (PC_F_DEFLATE | PC_F_GZIP)) {
        ctx->inflate = static_cast<z_stream *>(calloc(1, sizeof(z_stream)));
        if (!ctx->inflate) {
            release_body(ctx);
            return KWVAPORA_ENOMEM;
        }
        // 47: a 32 KiB window with the zlib or gzip header detected automatically.
        if (inflateInit2(ctx->inflate, 47) != Z_OK) {
            free(ctx->inflate);
            ctx->inflate = nullptr;
            release_body(ctx);
            return KWVAPORA_EINVAL;
        }
    }
    return 0;
}

// Past 1 MiB a body grows by half its size: page-sized steps would copy a
// large answer over and over.
constexpr uint64_t KWVC_GEOMETRIC_GROWTH_FROM = 1024 * 1024;

bool grow_body(parser_context *ctx, uint64_t capacity)
{
    // For example, at 2 MiB held with 2 MiB + 8 KiB asked for, 3 MiB is taken instead. It is
    // clamped to KWVC_MAX_BODY unless the request already passes that limit, and then the check
    // below refuses it.
    if (ctx->body_capacity >= KWVC_GEOMETRIC_GROWTH_FROM) {
        uint64_t geometric = (uint64_t)ctx->body_capacity + ctx->body_capacity / 2;
        if (geometric > capacity)
            capacity = geometric < KWVC_MAX_BODY ? geometric : (capacity > KWVC_MAX_BODY ? capacity : KWVC_MAX_BODY);
    }
    if (capacity > KWVC_MAX_BODY) {
        KWVC_ERR("body above %u bytes\n", KWVC_MAX_BODY);
        return false;
    }
    // Over the budget the reply is given up at once and what it held goes
    // back, rather than waiting for the connection's next request.
    if (!budget_body(ctx, capacity + 1)) {
        release_body(ctx);
        return false;
    }
    char *grown = static_cast<char *>(realloc(ctx->body, (size_t)capacity + 1));
    // When realloc fails, the old buffer and its contents stay in place.
    if (!grown)
        return false;
    ctx->body = grown;
    ctx->body_capacity = (uint32_t)capacity;
    ctx->body[ctx->body_capacity] = '\0';
    return true;
}

int inflate_piece(parser_context *ctx, const char *at, size_t length)
{
    z_stream *z = ctx->inflate;
    z->next_in = reinterpret_cast<Bytef *>(const_cast<char *>(at));
    z->avail_in = (uInt)length;
    int result = Z_OK;
    bool output_full = false;
    for (;;) {
        // The buffer grows when it is full, either on entry or because the last inflate call
        // filled it.
        if (output_full || ctx->body_length == ctx->body_capacity) {
            // This rounds down to a 4 KiB multiple, so it always adds at least 4070 bytes. For
            // example, 1024 grows to 8192 and 8192 grows to 12288.
            uint64_t capacity = ((uint64_t)ctx->body_capacity + 8165) & ~(uint64_t)4095;
            if (!grow_body(ctx, capacity)) {
                end_inflate(ctx);
                return KWVAPORA_ENOMEM;
            }
        }
        z->next_out = reinterpret_cast<Bytef *>(ctx->body + ctx->body_length);
        z->avail_out = ctx->body_capacity - ctx->body_length;
        // With the input gone, zlib can still hold output only when the last
        // call filled the buffer.
        if (z->avail_in == 0 && !output_full)
            break;
        result = inflate(z, Z_NO_FLUSH);
        if (result == Z_DATA_ERROR || result == Z_MEM_ERROR || result == Z_NEED_DICT || result == Z_STREAM_ERROR) {
            end_inflate(ctx);
            // Z_NEED_DICT is positive, so it is turned into the negative data error and still
            // stops the parser.
            return result == Z_NEED_DICT ? Z_DATA_ERROR : result;
        }
        // zlib wrote up to the point where avail_out stopped, so the body's length is read back
        // from it.
        ctx->body_length = ctx->body_capacity - z->avail_out;
        ctx->body[ctx->body_length] = '\0';
        if (result == Z_STREAM_END)
            return z->avail_in ? KWVAPORA_EOVERFLOW : 0; // EOVERFLOW: bytes after the compressed stream
        output_full = z->avail_out == 0;
        // Z_BUF_ERROR with room left means zlib needs more input, which only the next piece can
        // give.
        if (result == Z_BUF_ERROR && !output_full)
            break; // nothing more to make of this piece
    }
    return 0;
}

int on_body(http_parser *parser, const char *at, size_t length)
{
    parser_context *ctx = context_of(parser);
    // While CONNECT is still flagged, no body was declared, so any body byte is refused.
    if (ctx->flags & PC_F_CONNECT)
        return KWVAPORA_EINVAL;
    // No buffer means allocation failed in on_headers_complete, or the budget refused a growth.
    if (!ctx->body)
        return KWVAPORA_ENOMEM;
    if (ctx->inflate)
        return inflate_piece(ctx, at, length);
    if (ctx->flags & (PC_F_DEFLATE | PC_F_GZIP))
        return KWVAPORA_EOVERFLOW; // bytes after the end of the compressed stream
    uint64_t needed = (uint64_t)ctx->body_length + length;
    if (needed > ctx->body_capacity) {
        // This rounds up to the next 4 KiB boundary above needed. For example, 5000 becomes 8192
        // and 4096 becomes 8192.
        uint64_t capacity = (needed + 4096) & ~(uint64_t)4095;
        if (!grow_body(ctx, capacity))
            return -1;
    }
    memcpy(ctx->body + ctx->body_length, at, length);
    ctx->body_length += (uint32_t)length;
    ctx->body[ctx->body_length] = '\0';
    return 0;
}

int on_message_complete(http_parser *parser)
{
    parser_context *ctx = context_of(parser);
    end_inflate(ctx);
    if (interim_reply(parser) && !(ctx->flags & PC_F_CONNECT)) {
        KWVC_LOG(3, "interim reply %d passed over\n", (int)parser->status_code);
        // Nothing of an interim reply is kept: its challenges are not the
        // final reply's, and a long run of them must not pile up.
        free_proxy_values(ctx);
        release_body(ctx);
        // The count runs for the whole request and is cleared only by parser_context_prepare.
        if (++ctx->interim_replies > KWVC_MAX_INTERIM_REPLIES) {
            KWVC_ERR("more than %u interim replies\n", KWVC_MAX_INTERIM_REPLIES);
            return KWVAPORA_EOVERFLOW;
        }
        return 0;
    }
    // Pausing stops http_parser_execute right after the final reply. Bytes after it stay unread,
    // and consumed tells the caller where they begin.
    http_parser_pause(parser, 1);
    return 0;
}

// The callback table is built once. Callbacks that are not set stay null, and http_parser skips
// them.
const http_parser_settings parser_settings = [] {
    http_parser_settings settings;
    memset(&settings, 0, sizeof settings);
    settings.on_message_begin = on_message_begin;
    settings.on_header_field = on_header_field;
    settings.on_header_value = on_header_value;
    settings.on_headers_complete = on_headers_complete;
    settings.on_body = on_body;
    settings.on_message_complete = on_message_complete;
    return settings;
}();

} // namespace

// Every field is zeroed, so buffers are null and the budget is 0. This must run before any other
// function here.
void parser_context_init(parser_context *ctx)
{
    memset(ctx, 0, sizeof *ctx);
    http_parser_init(&ctx->parser, HTTP_RESPONSE);
    ctx->parser.data = ctx;
    kwvc_list_init(&ctx->proxy_authenticate);
}

void parser_context_free(parser_context *ctx)
{
    release_body(ctx);
    free_value_buffer(ctx);
    free_proxy_values(ctx);
    end_inflate(ctx);
}

int parse_buffer(parser_context *ctx, const char *data, size_t length, size_t *consumed)
{
    // A parser paused on the previous final reply is resumed before it takes new bytes.
    if (ctx->message_complete) {
        http_parser_pause(&ctx->parser, 0);
        ctx->message_complete = 0;
    }
    size_t used = http_parser_execute(&ctx->parser, &parser_settings, data, length);
    if (consumed)
        *consumed = used;
    enum http_errno error = HTTP_PARSER_ERRNO(&ctx->parser);
    if (error == HPE_OK)
        return used == length && (ctx->flags & PC_F_CONNECT) && (ctx->flags & PC_F_HEADERS_DONE) ? 1 : 0;
    if (error == HPE_PAUSED) {
        ctx->message_complete = 1;
        return 1;
    }
    KWVC_ERR("parse error %d ( %s - %s )\n", (int)error, http_errno_name(error), http_errno_description(error));
    // A reply that cannot be read holds nothing any more.
    release_body(ctx);
    end_inflate(ctx);
    return -1;
}

void parser_context_prepare(parser_context *ctx)
{
    release_body(ctx);
    free_value_buffer(ctx);
    ctx->processing_time = ctx->retry_after = 0;
    // Zeroing the status keeps the previous reply's status from being read before a new reply
    // arrives.
    ctx->parser.status_code = 0;
    free_proxy_values(ctx);
    ctx->interim_replies = 0;
    ctx->final_reply_begun = false;
}

void parser_context_reset(parser_context *ctx)
{
    http_parser_init(&ctx->parser, HTTP_RESPONSE);
    ctx->parser.data = ctx;
    ctx->message_complete = 0;
}

void parser_context_expect_connect(parser_context *ctx) { ctx->flags |= PC_F_CONNECT; }

// After the tunnel is set up, the parser starts fresh for the replies that come through it.
// Without a CONNECT expectation, this does nothing.
void parser_context_end_connect(parser_context *ctx)
{
    if (!(ctx->flags & PC_F_CONNECT))
        return;
    parser_context_reset(ctx);
    ctx->flags &= (uint8_t)~PC_F_CONNECT;
}

// Ownership of the body passes to the caller. The budget goes with it when out_budget is given,
// and the caller must give it back later; otherwise it is returned here.
int parser_context_take_body(parser_context *ctx, char **out, uint32_t *out_length, uint64_t *out_budget)
{
    if (!ctx->message_complete || !out || !out_length)
        return KWVAPORA_EINVAL;
    *out = ctx->body;
    *out_length = ctx->body_length;
    if (out_budget)
        *out_budget = ctx->body_budget;
    else
        kwvc_body_budget_give(ctx->body_budget);
    ctx->body = nullptr;
    ctx->body_capacity = ctx->body_length = 0;
    ctx->body_budget = 0;
    return 0;
}

bool parser_context_body_until_close(const parser_context *ctx)
{
    // RFC 9112, 6.3: no body for 1xx, 204 and 304; else, without chunks or a
    // length, the body is what comes until the server closes.
    const http_parser &parser = ctx->parser;
    unsigned status = parser.status_code;
    if (!(ctx->flags & PC_F_HEADERS_DONE) || ctx->message_complete || status / 100 == 1 || status == 204 ||
        status == 304)
        return false;
    // With no chunked coding and no length, the body runs until the server closes the connection.
    return !(parser.flags & (F_CHUNKED | F_SKIPBODY)) && parser.content_length == ULLONG_MAX;
}

// Returns 1 when the connection must be closed after this reply.
int parser_context_no_keep_alive(parser_context *ctx) { return http_should_keep_alive(&ctx->parser) ? 0 : 1; }

// JSON wins when several types were seen. Octet-stream and unknown types both give 0.
uint32_t parser_context_content_kind(const parser_context *ctx)
{
    if (ctx->flags & PC_F_JSON)
        return 2;
    if (ctx->flags & PC_F_TEXT_PLAIN)
        return 1;
    return 0;
}

// This is true when a connection ended after, for example, a 100 Continue, before any final reply
// began.
bool parser_context_only_interim(const parser_context *ctx)
{
    return ctx->interim_replies != 0 && !ctx->final_reply_begun;
}
