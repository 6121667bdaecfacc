/*
 * Sends log lines to the systemd journal, each tagged with its priority, subsystem, category and a
 * fixed syslog identifier. Standard error gets whatever the journal does not take, and every line
 * when the journal socket is not writable. journalAvailable() checks the socket once per process
 * and caches the answer, so write() and writeEach() always choose the same way. One mutex, shared
 * by both, serializes the standard-error writes so that lines from concurrent threads do not
 * interleave.
 */
#include "platform/JournalWriter.h"

#include <systemd/sd-journal.h>

#include <sys/uio.h>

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
    // A function-local static: access() runs on the first call only, initialized thread-safely,
    // and every later call reuses its answer. W_OK is tested because sending needs write
    // permission on the socket.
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
        // sd_journal_send returns a negative errno on failure; the message then falls through to
        // standard error instead of being dropped.
        if (result >= 0)
            return;
    }
    // One line per write even when several threads log at once.
    std::lock_guard lock(standardErrorMutex);
    std::fwrite(message.constData(), 1, static_cast<size_t>(message.size()), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

void JournalWriter::writeEach(int syslogPriority, const QByteArray& subsystem, const QByteArray& category,
                              const QList<QByteArray>& messages)
{
    // Like write(): what the journal does not take goes to standard error.
    QList<QByteArray> unsent;
    // Points at every message when there is no journal, and at only the refused ones otherwise, so
    // one path below writes either set.
    const QList<QByteArray>* toStandardError = &messages;
    if (journalAvailable()) {
        // The fields every entry shares are formatted once.
        const QByteArray shared[] = {"PRIORITY=" + QByteArray::number(syslogPriority), "SUBSYSTEM=" + subsystem,
                                     "CATEGORY=" + category, QByteArray("SYSLOG_IDENTIFIER=") + syslogIdentifier};
        for (const QByteArray& message : messages) {
            const QByteArray text = "MESSAGE=" + message;
            struct iovec fields[5];
            // The iovecs borrow the buffers of text and shared, which stay alive until
            // sd_journal_sendv returns; the const_cast is there only because iovec holds a
            // non-const pointer.
            fields[0] = {const_cast<char*>(text.constData()), std::size_t(text.size())};
            for (std::size_t i = 0; i < 4; ++i)
                fields[i + 1] = {const_cast<char*>(shared[i].constData()), std::size_t(shared[i].size())};
            if (sd_journal_sendv(fields, 5) < 0)
                unsent.append(message);
        }
        toStandardError = &unsent;
    }
    if (toStandardError->isEmpty())
        return;
    QByteArray text;
    // Sizes the buffer first: each message plus its newline, so two messages of 10 and 4 bytes
    // need 16.
    qsizetype length = 0;
    for (const QByteArray& message : *toStandardError)
        length += message.size() + 1;
    text.reserve(length);
    for (const QByteArray& message : *toStandardError) {
        text.append(message);
        text.append('\n');
    }
    // One fwrite of the joined text under the lock keeps the batch contiguous on standard error.
    std::lock_guard lock(standardErrorMutex);
    std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stderr);
    std::fflush(stderr);
}

} // namespace platform
