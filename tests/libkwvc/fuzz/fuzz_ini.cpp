// Settings-file text through the line splitter and the value checks the key
// handlers apply (without touching the process-wide settings).
#include <cstdlib>

#include "kwvc_utils.h"
#include "settings.h"

static void check_value(int key, const char *value, void *)
{
    bool flag;
    kwvc_parse_bool(value, &flag);
    if (key == INI_BOOTSTRAP_SERVER) {
        char *host = nullptr;
        uint16_t port = 0;
        if (get_host_and_port(value, &host, &port) == 0)
            free(host);
    }
    kwvc_header_value_valid(value);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    kwvc_ini_parse_text(reinterpret_cast<const char *>(data), size, check_value, nullptr);
    return 0;
}
