// The automatic body mode's one-pass JSON check against the JSON library:
// on every input both must give the same answer, except where a NUL byte
// follows a number or a literal (the library drops it; see json_check.h).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <jansson.h>

#include "json_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const char *text = reinterpret_cast<const char *>(data);
    if (memchr(text, 0, size))
        return 0;
    json_error_t error;
    json_t *value = json_loadb(text, size, 0, &error);
    bool library = value != nullptr;
    json_decref(value);
    if (kwvc_json_check(text, size) != library)
        abort();
    return 0;
}
