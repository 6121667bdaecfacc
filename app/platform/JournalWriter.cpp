#include "platform/JournalWriter.h"

#include <systemd/sd-journal.h>

#include <cstdio>
#include <mutex>
#include <unistd.h>

namespace platform {

namespace {

constexpr const char* journalSocketPath = "/run/systemd/journal/socket";
constexpr const char* syslogIdentifier = "vuruvizid";

std::mutex standardErrorMutex;

} // namespace

bool JournalWriter::journalAvailable()
{
    static const bool available = ::access(journalSocketPath, W_OK) == 0;
    return available;
}

void JournalWriter::write(int syslogPriority, const QByteArray& subsystem, const QByteArray& category,
                          const QByteArray& message)
{
    if (journalAvailable()) {
        const int result = sd_journal_send("MESSAGE=%s", message.constData(), "PRIORITY=%i", syslogPriority,
                                           "SUBSYSTEM=%s", subsystem.constData(), "CATEGORY=%s",
                                           category.constData(), "SYSLOG_IDENTIFIER=%s", syslogIdentifier,
                                           nullptr);
        if (result >= 0)
            return;
    }
    // One line per write even when several threads log at once.
    std::lock_guard lock(standardErrorMutex);
    std::fwrite(message.constData(), 1, static_cast<size_t>(message.size()), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

} // namespace platform
