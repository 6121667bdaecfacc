#include "ssl/ssl_ctx.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "kwvc_utils.h"

namespace {
std::mutex ssl_mutex;
char *ca_file = nullptr;
char *ca_dir = nullptr;
bool strong_ciphers = false;
bool session_cache = true;

int replace(char **slot, const char *path)
{
    char *copy = nullptr;
    if (path && *path && !(copy = strdup(path)))
        return 22;
    std::lock_guard<std::mutex> lock(ssl_mutex);
    free(*slot);
    *slot = copy;
    return 0;
}

int copy_out(char *const *slot, char **out)
{
    std::lock_guard<std::mutex> lock(ssl_mutex);
    return kwvc_strdup(*slot, out);
}
} // namespace

int ssl_global_init() { return 0; }

void ssl_global_uninit()
{
    std::lock_guard<std::mutex> lock(ssl_mutex);
    free(ca_file);
    free(ca_dir);
    ca_file = ca_dir = nullptr;
}

ssl_st *kwvc_ssl_new(const char *) { return nullptr; }
void kwvc_ssl_free(ssl_st *) {}
int ssl_set_cafile(const char *path) { return replace(&ca_file, path); }
int ssl_set_cadir(const char *path) { return replace(&ca_dir, path); }
int ssl_get_cafile(char **out) { return copy_out(&ca_file, out); }
int ssl_get_cadir(char **out) { return copy_out(&ca_dir, out); }

int ssl_set_strong_ciphers(int on)
{
    std::lock_guard<std::mutex> lock(ssl_mutex);
    strong_ciphers = on != 0;
    return 0;
}

int ssl_cache_set_enabled(int on)
{
    std::lock_guard<std::mutex> lock(ssl_mutex);
    session_cache = on != 0;
    return 0;
}

void ssl_cache_expire() {}
