#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace platform {

// Reads a whole pseudo file of /proc or /sys (or of a fixture tree standing
// in for them). Their reported size is 0, so the read goes to the end instead
// of trusting it; a file beyond the cap, or one that is not a regular file,
// reads as none (readRegularFile()).
std::optional<QByteArray> readPseudoFile(const QString& path, qint64 maximumBytes = 1 << 20);

// The first line of a pseudo file without its line break, or none.
std::optional<QByteArray> readFirstLine(const QString& path);

// A non-negative decimal integer that fills the whole (trimmed) text, or none.
std::optional<uint64_t> parseUnsigned(const QByteArray& text);

// A decimal integer, possibly negative, that fills the whole (trimmed) text, or none.
std::optional<int64_t> parseSigned(const QByteArray& text);

} // namespace platform
