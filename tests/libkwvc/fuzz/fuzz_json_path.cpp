// A path (up to the first NUL) and a JSON document (the rest) through the
// exported JSON helpers.
#include <cstring>
#include <string>

#include "kwvapora.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const char *bytes = reinterpret_cast<const char *>(data);
    const char *nul = static_cast<const char *>(memchr(bytes, 0, size));
    if (!nul)
        return 0;
    std::string path(bytes, nul);
    kwvapora_json_t *doc = kwvapora_json_alloc(nul + 1, size - (size_t)(nul + 1 - bytes));
    kwvapora_json_t *found = kwvapora_json_path(doc, path.c_str());
    int64_t number;
    double real;
    const char *text;
    uint32_t count;
    kwvapora_json_long(found, &number);
    kwvapora_json_real(found, &real);
    kwvapora_json_string(found, &text);
    if (kwvapora_json_array_size(found, &count) == 0 && count)
        kwvapora_json_array_at(found, count - 1);
    kwvapora_json_type_of(found);
    kwvapora_json_free(doc);
    return 0;
}
