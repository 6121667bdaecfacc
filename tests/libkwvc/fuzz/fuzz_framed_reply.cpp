// A received body through the framed-reply splitter; every part must lie
// inside the body.
#include <cstdlib>
#include <cstring>

#include "response.h"

// Runs a fuzzed body through the framed-reply parser. On success, every non-null part must lie
// inside the body, and the process aborts if any part does not.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Inputs larger than 1 MiB are skipped.
    if (size > 1 << 20)
        return 0;
    kwvapora_response_t *response = response_new();
    response->priv_body = malloc(size + 1);
    memcpy(response->priv_body, data, size);
    // The length cast to 32 bits is safe because of the size cap above.
    response->priv_body_length = (uint32_t)size;
    if (parse_response_buffer(response) == 0) {
        const char *begin = static_cast<const char *>(response->priv_body);
        for (uint32_t i = 0; i < response->count; ++i) {
            const char *part = static_cast<const char *>(KWVAPORA_RESPONSE_PART(response, i));
            uint32_t length = KWVAPORA_RESPONSE_PART_LENGTH(response, i);
            // A part that starts before the body or ends past its last byte aborts the run.
            if (part && (part < begin || part + length > begin + size))
                abort();
        }
    }
    kwvapora_free_response(response);
    return 0;
}
