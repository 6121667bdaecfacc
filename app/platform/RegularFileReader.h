#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace platform {

// Whether the file's own name may be a symbolic link. Files the application
// writes itself (history, settings, markers) are read with `refuse`: a link
// there was planted, and the application never reads or writes through one.
// Files that belong to the user or the system (unit files, desktop entries,
// os-release) are often links and are read with `follow`. Links in the
// folders above the file are followed either way.
enum class LinkHandling { follow, refuse };

// The outcome of reading one file: its whole contents, or why not.
class RegularFileRead {
public:
    enum class Failure {
        none,
        missing,        // no such file
        link,           // a link where links are refused
        notRegularFile, // a FIFO, device, socket or folder
        tooLarge,       // more bytes than the reader's cap for this kind of file
        unreadable,     // the system refused or failed the read
    };

    static RegularFileRead success(QByteArray contents);
    static RegularFileRead failure(Failure failure, QString message);

    bool ok() const { return m_failure == Failure::none; }
    explicit operator bool() const { return ok(); }
    const QByteArray& contents() const { return m_contents; }
    Failure failureKind() const { return m_failure; }
    // What went wrong and where, for a log line; empty on success.
    const QString& message() const { return m_message; }
    // The contents, or nothing on any failure.
    std::optional<QByteArray> value() const;

private:
    QByteArray m_contents;
    Failure m_failure = Failure::none;
    QString m_message;
};

// Reads a whole file that came from outside the process without ever
// waiting on it: the path is looked at (lstat or stat) before anything is
// opened, so a FIFO or device is refused without being opened at all; the
// open is non-blocking and the descriptor is checked again (fstat) to be the
// regular file that was looked at; and no more than `maximumBytes` are read,
// so a file that grows, or a link swapped for /dev/zero, cannot fill memory.
// A pseudo file of /proc or /sys reports size 0 and is read to its end.
RegularFileRead readRegularFile(const QString& path, qint64 maximumBytes, LinkHandling links);

// Opens the same way for a caller that streams the file instead of holding it
// (hashing): a read-only descriptor of a regular file, or -1 with `error`
// set. The caller closes it.
int openRegularFile(const QString& path, LinkHandling links, RegularFileRead* error);

// Looks at `path` the way readRegularFile() would, without opening it.
// Success (with empty contents) when it is a regular file within the cap.
RegularFileRead inspectRegularFile(const QString& path, qint64 maximumBytes, LinkHandling links);

} // namespace platform
