// The library's log: one line per call, written with one write() on a file
// opened for appending, so lines of different threads never interleave.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <sys/types.h>

// One log destination. fd is -1 when closed; a line passes when its level is at most level; pid is
// printed in each line's prefix; and kwvc_logv writes nothing while write is null.
struct kwvc_log_t {
    int fd;
    unsigned level;
    pid_t pid;
    void (*write)(kwvc_log_t *log, const char *line, size_t length);
    void *context;
};

// Logging is on exactly when this points at the log record; every call site
// checks it first so that a library without a log file formats nothing.
extern kwvc_log_t *volatile g_kwvc_log;

// Upper bound of one formatted line, prefix and trailing newline included; longer lines are cut to
// this length.
constexpr size_t KWVC_LOG_LINE_MAX = 1024;

// The format attribute makes the compiler check the arguments. The macros below prepend their
// prefix by literal concatenation, so fmt must be a string literal.
void kwvc_log(kwvc_log_t *log, unsigned level, const char *format, ...) __attribute__((format(printf, 3, 4)));
void kwvc_logv(kwvc_log_t *log, unsigned level, const char *format, va_list args);
kwvc_log_t *log_init_file(const char *path);
void log_uninit(kwvc_log_t *log);
void kwvc_log_set_level(unsigned level);
unsigned kwvc_log_get_level();
void kwvc_log_record_pid();

// g_kwvc_log is read once into a local, so the test and the call use the same pointer even if
// another thread clears the global in between. No argument is evaluated while logging is off. The
// ## before __VA_ARGS__ drops the comma when no arguments follow fmt.
#define KWVC_LOG(level, fmt, ...)                                                                 \
    do {                                                                                          \
        kwvc_log_t *kwvc_log_ = g_kwvc_log;                                                       \
        if (kwvc_log_)                                                                            \
            kwvc_log(kwvc_log_, (level), "[%s:%d] %s: " fmt, __FILE__, __LINE__, __func__, ##__VA_ARGS__); \
    } while (0)

// Same as KWVC_LOG, but prints the caller-supplied function name instead of __func__.
#define KWVC_LOG_FN(level, function, fmt, ...)                                                    \
    do {                                                                                          \
        kwvc_log_t *kwvc_log_ = g_kwvc_log;                                                       \
        if (kwvc_log_)                                                                            \
            kwvc_log(kwvc_log_, (level), "[%s:%d] %s: " fmt, __FILE__, __LINE__, (function), ##__VA_ARGS__); \
    } while (0)

// Level 1, so warnings show at every level setting except 0.
#define KWVC_WARN(fmt, ...)                                                                       \
    do {                                                                                          \
        kwvc_log_t *kwvc_log_ = g_kwvc_log;                                                       \
        if (kwvc_log_)                                                                            \
            kwvc_log(kwvc_log_, 1, "[%s:%d][WARN] %s: " fmt, __FILE__, __LINE__, __func__, ##__VA_ARGS__); \
    } while (0)

// KWVC_WARN with the function name supplied by the caller.
#define KWVC_WARN_FN(function, fmt, ...)                                                          \
    do {                                                                                          \
        kwvc_log_t *kwvc_log_ = g_kwvc_log;                                                       \
        if (kwvc_log_)                                                                            \
            kwvc_log(kwvc_log_, 1, "[%s:%d][WARN] %s: " fmt, __FILE__, __LINE__, (function), ##__VA_ARGS__); \
    } while (0)

// Level 0 passes every level setting, so errors are written whenever a log is on.
#define KWVC_ERR(fmt, ...)                                                                        \
    do {                                                                                          \
        kwvc_log_t *kwvc_log_ = g_kwvc_log;                                                       \
        if (kwvc_log_)                                                                            \
            kwvc_log(kwvc_log_, 0, "[%s:%d][ERR] %s: " fmt, __FILE__, __LINE__, __func__, ##__VA_ARGS__); \
    } while (0)

// KWVC_ERR with the function name supplied by the caller.
#define KWVC_ERR_FN(function, fmt, ...)                                                           \
    do {                                                                                          \
        kwvc_log_t *kwvc_log_ = g_kwvc_log;                                                       \
        if (kwvc_log_)                                                                            \
            kwvc_log(kwvc_log_, 0, "[%s:%d][ERR] %s: " fmt, __FILE__, __LINE__, (function), ##__VA_ARGS__); \
    } while (0)
