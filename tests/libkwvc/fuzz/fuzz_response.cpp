// HTTP reply bytes through the parser context, then the body through the
// single-part and framed splitters, as the connection would.
#include <cstdlib>
#include <cstring>

#include "parser_context.h"
#include "response.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    parser_context ctx;
    parser_context_init(&ctx);
    const char *bytes = reinterpret_cast<const char *>(data);
    // Feed in two pieces to exercise the parser's resumption.
    size_t split = size ? data[0] % (size + 1) : 0;
    int outcome = 0;
    size_t consumed = 0;
    outcome = parse_buffer(&ctx, bytes, split, &consumed);
    if (outcome == 0 && consumed == split)
        outcome = parse_buffer(&ctx, bytes + split, size - split, &consumed);
    if (outcome == 0)
        outcome = parse_buffer(&ctx, nullptr, 0, nullptr);
    if (outcome == 1) {
        kwvapora_response_t *response = response_new();
        char *body = nullptr;
        uint32_t length = 0;
        if (response && parser_context_take_body(&ctx, &body, &length) == 0) {
            response->priv_body = body;
            response->priv_body_length = length;
            response->priv_content_kind = parser_context_content_kind(&ctx);
            if (response_parse_single(response) != 0) {
                response->count = 0;
                response->data = nullptr;
                response->length = 0;
            }
        }
        kwvapora_free_response(response);
    }
    parser_context_free(&ctx);
    return 0;
}
