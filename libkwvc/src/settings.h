// The settings file, the identifier files beside it, and the setters of the
// process-wide string options.
#pragma once

#include <cstddef>
#include <cstdint>

enum kwvc_ini_key : int {
    INI_BOOTSTRAP_SERVER,
    INI_SERVERS,
    INI_PROXY_NAME,
    INI_PROXY_USER,
    INI_PROXY_PASS,
    INI_AUTO_CONFIG_SERVER,
    INI_RANDOMIZE_DNS_NAMES,
    INI_ACCEPT_DNS_TRUNCATE,
    INI_USE_CALLBACK_THREAD,
    INI_CA_FILE,
    INI_CA_DIR,
    INI_LOG_FILE,
    INI_LOG_LEVEL,
    INI_KEY_COUNT
};

constexpr uint64_t KWVC_INI_MAX_SIZE = 0x200000;
constexpr size_t KWVC_INI_MAX_VALUE = 4068;
constexpr uint64_t KWVC_ID_FILE_MAX = 2048;

using kwvc_ini_handler = void (*)(int key, const char *value, void *context);

// Splits the text into lines and calls `handler` for every line that sets a
// known key; returns 0.
int kwvc_ini_parse_text(const char *text, size_t length, kwvc_ini_handler handler, void *context);
// Applies every key of the file; `refused_key` (may be null) receives 22 when
// a key's value was refused and the previous value kept (a CA location that
// does not load), else 0.
int kwvc_ini_parse(const char *path, int *refused_key);
// KWVC_UNCHANGED when the same file is already loaded; 22 when the file was
// loaded but a key's value was refused.
int set_kwvc_ini_path(const char *path);

int kwvc_parse_bool(const char *text, bool *out);
bool kwvc_header_value_valid(const char *text);
int kwvc_id_file_path(const char *ini_path, const char *name, char **out);
int kwvc_id_file_read(const char *name, char **out);
void kwvc_id_files_load();

// Leading "http://" of a proxy name longer than 8 characters is dropped.
const char *skip_http_schema(const char *name);

// Setters; they expect the process-wide mutex to be held and return
// KWVC_UNCHANGED when the value was already so.
int set_proxy_name_nolock(const char *name);
int set_proxy_user_nolock(const char *user);
int set_proxy_pass_nolock(const char *password);
int set_server_name_nolock(const char *text);
int set_client_id_nolock(const char *text);
