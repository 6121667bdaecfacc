/*
 * Formats each log line into a fixed stack buffer, prefixed with the recorded pid and the calling
 * thread, and hands it to the record's write function in one call. One static record serves the
 * whole library. log_init_file binds it to a file and publishes it through g_kwvc_log; log_uninit
 * unpublishes and closes it. A stamp line marks each switch of files and the end of logging.
 */
#include "unix/kwvc_log.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include "kwvapora.h"

static const char KWVC_PLATFORM[] = "darwin_armel64";

static void log_write_fd(kwvc_log_t *log, const char *line, size_t length)
{
    ssize_t written;
    do {
        written = ::write(log->fd, line, length);
    } while (written < 0 && errno == EINTR);
}

// Starts with no file and no write function, so nothing is logged until log_init_file runs. The
// level of 3 is kept across re-inits.
static kwvc_log_t log_record = {-1, 3, 0, nullptr, nullptr};
kwvc_log_t *volatile g_kwvc_log = nullptr;

void kwvc_logv(kwvc_log_t *log, unsigned level, const char *format, va_list args)
{
    // Lower levels are more important: a line passes when its level is at most the record's level.
    if (!log || !log->write || level > log->level)
        return;
    char line[KWVC_LOG_LINE_MAX];
    int prefix = snprintf(line, sizeof line, "[%u][%p]", (unsigned)log->pid, (void *)pthread_self());
    if (prefix < 0)
        return;
    size_t used = (size_t)prefix;
    int message = vsnprintf(line + used, sizeof line - used, format, args);
    if (message < 0)
        return;
    size_t total = used + (size_t)message;
    // vsnprintf reports the length it wanted, not what fit. A total of 1100, for example, is cut
    // to 1024 bytes with byte 1023 replaced by a newline; the NUL is not written.
    if (total >= sizeof line) {
        // A line that does not fit is cut, but it still ends the line.
        total = sizeof line;
        line[total - 1] = '\n';
    }
    log->write(log, line, total);
}

void kwvc_log(kwvc_log_t *log, unsigned level, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    kwvc_logv(log, level, format, args);
    va_end(args);
}

static void log_stamp(const char *function)
{
    time_t now = time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
    char stamp[64];
    snprintf(stamp, sizeof stamp, "%02d-%02d-%04d %02d:%02d:%02d", local.tm_mday, local.tm_mon + 1,
             local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec);
    kwvc_log_t *log = g_kwvc_log;
    if (log)
        kwvc_log(log, 2, "[%s:%d] %s @%s: %s for %s\n", __FILE__, __LINE__, function, stamp, KWVAPORA_VERSION,
                 KWVC_PLATFORM);
}

kwvc_log_t *log_init_file(const char *path)
{
    if (!path || !*path)
        return nullptr;
    // The log may hold request names and server addresses: only the owner reads it.
    int fd = ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return nullptr;
    // The new descriptor is installed before the old one is closed. The stamp is written only when
    // a log was already on, and it goes to the new file.
    bool was_on = g_kwvc_log != nullptr;
    int previous = log_record.fd;
    log_record.fd = fd;
    log_record.write = log_write_fd;
    log_record.context = &log_record;
    log_record.pid = getpid();
    if (previous >= 0)
        ::close(previous);
    g_kwvc_log = &log_record;
    if (was_on)
        log_stamp(__func__);
    return &log_record;
}

void log_uninit(kwvc_log_t *log)
{
    if (!log)
        return;
    if (g_kwvc_log == log)
        log_stamp(__func__);
    g_kwvc_log = nullptr;
    if (log->fd >= 0)
        ::close(log->fd);
    log->fd = -1;
    log->write = nullptr;
}

// Levels above 7 are clamped to 7.
void kwvc_log_set_level(unsigned level) { log_record.level = level > 7 ? 7 : level; }
unsigned kwvc_log_get_level() { return log_record.level; }
// Called in a forked child so that its lines carry its own pid.
void kwvc_log_record_pid() { log_record.pid = getpid(); }
