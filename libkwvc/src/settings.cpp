/*
 * Reads the settings file into the process-wide state held in global_state, and reads the
 * identifier files that sit beside it. kwvc_ini_parse maps the file, and kwvc_ini_parse_text
 * splits it into lines. parse_line matches each line against ini_keys and passes the value to
 * apply_ini_key, which stores it under global_lock. set_kwvc_ini_path skips the parse when the
 * same file is already loaded, records which file was loaded, and then fills client_id and uuid
 * from their identifier files. The *_nolock setters change the same string options, but the caller
 * must already hold global_lock.
 */
#include "settings.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

#include "global_state.h"
#include "kwvapora.h"
#include "kwvc_error.h"
#include "kwvc_utils.h"
#include "ssl/ssl_ctx.h"
#include "unix/kwvc_file.h"
#include "unix/kwvc_log.h"

namespace {

// One row per kwvc_ini_key, in enum order, so a row's index is the key handed to the handler;
// `length` must equal strlen(name) because matching compares only that many characters.
struct ini_key_row {
    const char *name;
    size_t length;
    int type; // 0 text, 1 number, 2 boolean
};

const ini_key_row ini_keys[INI_KEY_COUNT] = {
    {"BootstrapServer", 15, 0}, {"Servers", 7, 0},           {"ProxyName", 9, 0},         {"ProxyUser", 9, 0},
    {"ProxyPass", 9, 0},        {"AutoConfigServer", 16, 2}, {"RandomizeDNSNames", 17, 2}, {"AcceptDNSTruncate", 17, 2},
    {"UseCallbackThread", 17, 2}, {"CAFile", 6, 0},          {"CADir", 5, 0},             {"LogFile", 7, 0},
    {"LogLevel", 8, 1},
};

bool is_blank(char c) { return c == ' ' || c == '\t'; }

void parse_line(const char *line, size_t length, kwvc_ini_handler handler, void *context)
{
    // Trailing blanks, CR and LF are trimmed, so CRLF files parse like LF files and a trailing
    // blank never reaches a value.
    while (length && (line[length - 1] == ' ' || line[length - 1] == '\t' || line[length - 1] == '\r' ||
                      line[length - 1] == '\n'))
        --length;
    while (length && is_blank(*line)) {
        ++line;
        --length;
    }
    // Empty lines and lines whose first non-blank character is '#' are ignored.
    if (!length || *line == '#')
        return;
    for (int key = 0; key < INI_KEY_COUNT; ++key) {
        const ini_key_row &row = ini_keys[key];
        // A key matches case-insensitively as a prefix, and the line must be longer than the key,
        // so a bare key with nothing after it never matches.
        if (length <= row.length || strncasecmp(line, row.name, row.length) != 0)
            continue;
        char next = line[row.length];
        // The character after the key must be a blank or '=', so "ServersX=1" is not taken as
        // Servers.
        if (!is_blank(next) && next != '=')
            continue;
        size_t i = row.length;
        while (i < length && is_blank(line[i]))
            ++i;
        // A known key without '=' drops the whole line instead of trying the other keys.
        if (i >= length || line[i] != '=')
            return;
        ++i;
        while (i < length && is_blank(line[i]))
            ++i;
        // Trace "  servers = a,b \r": the trim leaves "servers = a,b", the key is INI_SERVERS,
        // blanks around '=' are skipped, and the value is "a,b". "Servers=" yields an empty value,
        // which is still handed on.
        size_t value_length = length - i;
        // Values longer than 4068 characters are dropped silently, which keeps the stack buffer
        // below bounded.
        if (value_length > KWVC_INI_MAX_VALUE)
            return;
        char value[KWVC_INI_MAX_VALUE + 1];
        memcpy(value, line + i, value_length);
        value[value_length] = '\0';
        handler(key, value, context);
        return;
    }
}

// A null or empty value clears the slot to null. If the copy fails, the old value stays and ENOMEM
// is returned.
int replace_string(char **slot, const char *value)
{
    char *copy = nullptr;
    if (value && *value && !(copy = strdup(value)))
        return KWVAPORA_ENOMEM;
    free(*slot);
    *slot = copy;
    return 0;
}

void set_bool_key(bool *slot, const char *value)
{
    bool parsed;
    // An empty or unparsable value leaves the option as it was.
    if (*value && kwvc_parse_bool(value, &parsed) == 0)
        *slot = parsed;
}

// `context` is the load's result: a key whose value is refused (a CA
// location that does not load) makes it 22; the other keys still apply.
void apply_ini_key(int key, const char *value, void *context)
{
    int *result = static_cast<int *>(context);
    switch (key) {
    case INI_BOOTSTRAP_SERVER: {
        char *host = nullptr;
        uint16_t port = 0;
        // get_host_and_port allocates `host`, and the lock is taken only to swap it in; if parsing
        // fails, the previous bootstrap server stays.
        if (!*value || get_host_and_port(value, &host, &port) != 0)
            return;
        global_lock();
        free(global_state.bootstrap_host);
        global_state.bootstrap_host = host;
        global_state.bootstrap_port = port;
        global_unlock();
        return;
    }
    case INI_SERVERS:
    case INI_PROXY_USER:
    case INI_PROXY_PASS: {
        char **slot = key == INI_SERVERS ? &global_state.servers
                    : key == INI_PROXY_USER ? &global_state.proxy_user : &global_state.proxy_pass;
        global_lock();
        replace_string(slot, value);
        global_unlock();
        return;
    }
    case INI_PROXY_NAME:
        global_lock();
        replace_string(&global_state.proxy_name, skip_http_schema(value));
        global_unlock();
        return;
    case INI_AUTO_CONFIG_SERVER:
    case INI_RANDOMIZE_DNS_NAMES:
    case INI_ACCEPT_DNS_TRUNCATE: {
        global_lock();
        bool *slot = key == INI_AUTO_CONFIG_SERVER ? &global_state.auto_config_server
                   : key == INI_RANDOMIZE_DNS_NAMES ? &global_state.randomize_dns : &global_state.accept_dns_truncate;
        set_bool_key(slot, value);
        global_unlock();
        return;
    }
    case INI_USE_CALLBACK_THREAD: {
        bool parsed;
        if (!*value || kwvc_parse_bool(value, &parsed) != 0)
            return;
        global_lock();
        // UseCallbackThread takes effect only while global_state.ref_count is 0; otherwise the
        // file's value is logged and ignored.
        if (global_state.ref_count == 0)
            global_state.use_cb_thread = parsed;
        else
            KWVC_WARN_FN("__set_use_cb_thread", "ignore UseCallbackThread settings ( current: %d, ignored: %d)\n",
                         (int)global_state.use_cb_thread, (int)parsed);
        global_unlock();
        return;
    }
    case INI_CA_FILE:
    case INI_CA_DIR: {
        int rc = key == INI_CA_FILE ? ssl_set_cafile(value) : ssl_set_cadir(value);
        // `result` is null-checked because apply_ini_key can also be used through
        // kwvc_ini_parse_text with a null context.
        if (rc && result) {
            KWVC_ERR_FN("apply_ini_key", "%s: '%s' cannot be loaded, the previous value stays\n",
                        ini_keys[key].name, value);
            *result = rc;
        }
        return;
    }
    case INI_LOG_FILE:
        if (*value)
            log_init_file(value);
        return;
    case INI_LOG_LEVEL: {
        unsigned level;
        if (sscanf(value, "%u", &level) == 1)
            kwvc_log_set_level(level);
        return;
    }
    default:
        return;
    }
}

// Size and modification time are not compared, so a file that changes but keeps these four fields
// counts as the same file.
bool identity_equal(const file_identity &a, const file_identity &b)
{
    return a.device == b.device && a.mode == b.mode && a.links == b.links && a.inode == b.inode;
}

} // namespace

const char *skip_http_schema(const char *name)
{
    if (name && strlen(name) > 8 && strncasecmp(name, "http://", 7) == 0) {
        KWVC_LOG_FN(3, "skip_http_schema", "skip schema from proxy name (%s)\n", name);
        return name + 7;
    }
    return name;
}

int kwvc_ini_parse_text(const char *text, size_t length, kwvc_ini_handler handler, void *context)
{
    size_t start = 0;
    while (start < length) {
        const char *newline = static_cast<const char *>(memchr(text + start, '\n', length - start));
        // A last line without a newline runs to `length`; CR is left for parse_line to trim.
        size_t end = newline ? (size_t)(newline - text) : length;
        parse_line(text + start, end - start, handler, context);
        start = end + 1;
    }
    return 0;
}

int kwvc_ini_parse(const char *path, int *refused_key)
{
    // Cleared first, so every early return leaves 0 in `refused_key`.
    if (refused_key)
        *refused_key = 0;
    uint64_t size = 0;
    int rc = kwvc_file_identity(path, nullptr, &size);
    if (rc)
        return rc;
    // The size is checked before mapping, so a file over 0x200000 bytes is never mapped.
    if (size > KWVC_INI_MAX_SIZE)
        return KWVAPORA_E2BIG;
    kwvc_mapping mapping;
    rc = kwvc_file_map(path, false, false, &mapping);
    if (rc)
        return rc;
    int refused = 0;
    kwvc_ini_parse_text(static_cast<const char *>(mapping.data), mapping.length, apply_ini_key, &refused);
    kwvc_file_unmap(&mapping);
    if (refused_key)
        *refused_key = refused;
    return 0;
}

int set_kwvc_ini_path(const char *path)
{
    if (!path)
        return KWVAPORA_EINVAL;
    KWVC_LOG(2, "loading '%s'\n", path);
    char *copy = strdup(path);
    if (!copy)
        return KWVAPORA_ENOMEM;
    file_identity identity{};
    kwvc_file_identity(path, &identity, nullptr);

    global_lock();
    // The file counts as already loaded only when all three hold: a file has been loaded, the path
    // text is identical, and the identity is unchanged. Another path to the same file is parsed
    // again.
    bool same = global_state.ini_loaded && global_state.ini_path && strcmp(global_state.ini_path, path) == 0 &&
                identity_equal(identity, global_state.ini_identity);
    global_unlock();
    if (same) {
        free(copy);
        KWVC_LOG(3, "conf already loaded\n");
        // Even when nothing is parsed, identifier values that are still unset are filled in.
        kwvc_id_files_load();
        return KWVC_UNCHANGED;
    }
    int refused = 0;
    int rc = kwvc_ini_parse(path, &refused);
    // If the parse fails, ini_path and ini_identity keep the previously loaded file.
    if (rc) {
        free(copy);
        return rc;
    }
    global_lock();
    free(global_state.ini_path);
    global_state.ini_path = copy;
    global_state.ini_identity = identity;
    global_state.ini_loaded = true;
    global_unlock();

    char *client_id = nullptr;
    // A readable client_id file replaces any client_id already set. uuid, by contrast, is only
    // filled when unset.
    if (kwvc_id_file_read("client_id", &client_id) == 0 && client_id) {
        global_lock();
        free(global_state.client_id);
        global_state.client_id = client_id;
        global_unlock();
    }
    global_lock();
    bool need_uuid = global_state.uuid == nullptr;
    global_unlock();
    char *uuid = nullptr;
    if (need_uuid && kwvc_id_file_read("uuid", &uuid) == 0 && uuid) {
        global_lock();
        // Checked again under the lock because the lock was dropped during the read.
        if (!global_state.uuid)
            global_state.uuid = uuid;
        else
            free(uuid);
        global_unlock();
    }
    return refused;
}

int kwvc_parse_bool(const char *text, bool *out)
{
    if (!text || !out)
        return KWVAPORA_EINVAL;
    // Only the first blank-delimited word counts, so " yes please" reads as true and an empty text
    // is EINVAL.
    while (is_blank(*text))
        ++text;
    size_t length = 0;
    while (text[length] && !is_blank(text[length]))
        ++length;
    // Single characters 0/n/N and 1/y/Y are accepted; the words no, yes, true and false are
    // accepted in any letter case.
    if (length == 1) {
        switch (text[0]) {
        case '0': case 'n': case 'N': *out = false; return 0;
        case '1': case 'y': case 'Y': *out = true; return 0;
        default: return KWVAPORA_EINVAL;
        }
    }
    static const struct {
        const char *word;
        size_t length;
        bool value;
    } words[] = {{"no", 2, false}, {"yes", 3, true}, {"true", 4, true}, {"false", 5, false}};
    for (const auto &word : words) {
        if (length == word.length && strncasecmp(text, word.word, length) == 0) {
            *out = word.value;
            return 0;
        }
    }
    return KWVAPORA_EINVAL;
}

bool kwvc_header_value_valid(const char *text)
{
    if (!text)
        return false;
    for (const char *p = text; *p; ++p) {
        // Bytes from 0x80 upward read as negative here and are refused.
        signed char c = (signed char)*p;
        if (c == 127)
            return false;
        if (c > 20)
            continue;
        if (c == '\t')
            continue;
        // A CR passes only before an LF, and that LF must then be followed by a blank: "a\r\n b"
        // is accepted, but "a\r\nb" and a trailing "\r\n" are refused.
        if (c == '\r' && p[1] == '\n')
            continue;
        if (c == '\n' && (p[1] == ' ' || p[1] == '\t'))
            continue; // a folded header line
        return false;
    }
    return true;
}

int kwvc_id_file_path(const char *ini_path, const char *name, char **out)
{
    if (!ini_path || !*ini_path || !name || !*name || !out)
        return KWVAPORA_EINVAL;
    size_t length = strlen(ini_path);
    size_t keep = length;
    bool replace_extension = false;
    // Scans back only within the last path component for a dot: "/etc/kwvc.ini" with "uuid" gives
    // "/etc/kwvc.uuid", "/etc/kwvc" gives "/etc/kwvc.uuid", and "/etc.d/kwvc" gives
    // "/etc.d/kwvc.uuid".
    for (size_t i = length; i > 0; --i) {
        char c = ini_path[i - 1];
        if (c == '.') {
            keep = i;
            replace_extension = true;
            break;
        }
        if (c == '/')
            break;
    }
    std::string path(ini_path, keep);
    if (!replace_extension)
        path += '.';
    path += name;
    *out = strdup(path.c_str());
    return *out ? 0 : KWVAPORA_ENOMEM;
}

int kwvc_id_file_read(const char *name, char **out)
{
    if (!out)
        return KWVAPORA_EINVAL;
    *out = nullptr;
    global_lock();
    // The path is copied so that no lock is held while the file is read; with no ini path loaded,
    // kwvc_id_file_path returns EINVAL.
    char *ini = global_state.ini_path ? strdup(global_state.ini_path) : nullptr;
    global_unlock();
    char *path = nullptr;
    int rc = kwvc_id_file_path(ini, name, &path);
    free(ini);
    if (rc)
        return rc;
    char *content = nullptr;
    // The read is limited to KWVC_ID_FILE_MAX bytes, and content that is not a valid header value
    // is refused.
    rc = kwvc_file_read(path, &content, nullptr, KWVC_ID_FILE_MAX);
    free(path);
    if (rc)
        return rc;
    if (!kwvc_header_value_valid(content)) {
        free(content);
        return KWVAPORA_EINVAL;
    }
    *out = content;
    return 0;
}

// Fills only identifiers that are still unset, and checks each one again under the lock before
// storing it.
void kwvc_id_files_load()
{
    global_lock();
    bool need_client = global_state.client_id == nullptr;
    bool need_uuid = global_state.uuid == nullptr;
    global_unlock();
    char *value = nullptr;
    if (need_client && kwvc_id_file_read("client_id", &value) == 0 && value) {
        global_lock();
        if (!global_state.client_id)
            global_state.client_id = value;
        else
            free(value);
        global_unlock();
    }
    value = nullptr;
    if (need_uuid && kwvc_id_file_read("uuid", &value) == 0 && value) {
        global_lock();
        if (!global_state.uuid)
            global_state.uuid = value;
        else
            free(value);
        global_unlock();
    }
}

// ---- setters of the string options (process-wide mutex held) -------------

constexpr size_t KWVC_MAX_PROXY_NAME = 261;

int set_proxy_name_nolock(const char *name)
{
    name = skip_http_schema(name);
    char *&slot = global_state.proxy_name;
    // A null name clears the option and reports KWVC_UNCHANGED if it was already clear; an empty
    // name clears it and returns 0 even when nothing was set.
    if (!name)
        return slot ? (free(slot), slot = nullptr, 0) : KWVC_UNCHANGED;
    if (!*name) {
        free(slot);
        slot = nullptr;
        return 0;
    }
    // The comparison runs before the length limit, and the limit applies to the name after the
    // schema is stripped.
    if (slot && strcmp(slot, name) == 0)
        return KWVC_UNCHANGED;
    if (strlen(name) > KWVC_MAX_PROXY_NAME)
        return KWVAPORA_EINVAL;
    char *copy = strdup(name);
    if (!copy)
        return KWVAPORA_ENOMEM;
    free(slot);
    slot = copy;
    return 0;
}

static int set_secret_nolock(char *&slot, const char *value)
{
    // A null or empty value clears the slot, and setting the same text again reports
    // KWVC_UNCHANGED.
    if ((!value && !slot) || (value && slot && strcmp(value, slot) == 0))
        return KWVC_UNCHANGED;
    if (!value || !*value) {
        free(slot);
        slot = nullptr;
        return 0;
    }
    char *copy = strdup(value);
    if (!copy)
        return KWVAPORA_ENOMEM;
    free(slot);
    slot = copy;
    return 0;
}

int set_proxy_user_nolock(const char *user) { return set_secret_nolock(global_state.proxy_user, user); }
int set_proxy_pass_nolock(const char *password) { return set_secret_nolock(global_state.proxy_pass, password); }

int set_server_name_nolock(const char *text)
{
    char *host = nullptr;
    uint16_t port = 0;
    int rc = get_host_and_port(text, &host, &port);
    if (rc)
        return rc;
    // A change of host or port alone counts as a change; the freshly parsed host is freed when
    // neither differs.
    if (global_state.bootstrap_host && strcmp(global_state.bootstrap_host, host) == 0 &&
        global_state.bootstrap_port == port) {
        free(host);
        return KWVC_UNCHANGED;
    }
    free(global_state.bootstrap_host);
    global_state.bootstrap_host = host;
    global_state.bootstrap_port = port;
    return 0;
}

int set_client_id_nolock(const char *text)
{
    // Text is validated before the comparison. Null clears client_id, but an empty string is
    // stored as an empty copy rather than cleared.
    if (text && !kwvc_header_value_valid(text))
        return KWVAPORA_EINVAL;
    char *&slot = global_state.client_id;
    if ((!text && !slot) || (text && slot && strcmp(text, slot) == 0))
        return KWVC_UNCHANGED;
    char *copy = nullptr;
    if (text && !(copy = strdup(text)))
        return KWVAPORA_ENOMEM;
    free(slot);
    slot = copy;
    return 0;
}
