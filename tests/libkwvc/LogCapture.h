// Collects the library's log lines in memory for the length of a test: the
// log record the library writes through is swapped for one of ours. Make it
// before the first kwvapora_init and let it go after the last uninit: the
// library's threads read the log pointer without a lock.
#pragma once

#include <mutex>
#include <unistd.h>
#include <string>
#include <vector>

#include "unix/kwvc_log.h"

namespace kwvctest {

class LogCapture {
public:
    LogCapture()
    {
        m_record.fd = -1;
        m_record.level = 7;
        m_record.pid = getpid();
        m_record.write = &LogCapture::write;
        m_record.context = this;
        m_previous = g_kwvc_log;
        g_kwvc_log = &m_record;
    }
    ~LogCapture() { g_kwvc_log = m_previous; }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    // Whether a line holding `text` was logged.
    bool contains(const std::string &text)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const std::string &line : m_lines)
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }

private:
    static void write(kwvc_log_t *log, const char *line, size_t length)
    {
        auto *self = static_cast<LogCapture *>(log->context);
        std::lock_guard<std::mutex> lock(self->m_mutex);
        self->m_lines.emplace_back(line, length);
    }

    kwvc_log_t m_record{};
    kwvc_log_t *m_previous = nullptr;
    std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

} // namespace kwvctest
