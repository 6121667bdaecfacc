/*
 * Helpers for reading kernel pseudo files and parsing their numbers. readPseudoFile reads a whole
 * file through readRegularFile with links followed. readFirstLine builds on it. The two parsers
 * accept a field only when the whole trimmed text is one decimal integer.
 */
#include "platform/ProcFiles.h"

#include "platform/RegularFileReader.h"

#include <charconv>

namespace platform {

std::optional<QByteArray> readPseudoFile(const QString& path, qint64 maximumBytes)
{
    // value() drops the failure kind and message, so a missing, oversized or non-regular file all
    // read as none.
    return readRegularFile(path, maximumBytes, LinkHandling::follow).value();
}

std::optional<QByteArray> readFirstLine(const QString& path)
{
    // The 64 KiB cap applies to the whole file, not the line: a longer file reads as none even
    // when its first line is short.
    auto contents = readPseudoFile(path, 64 * 1024);
    if (!contents)
        return std::nullopt;
    const qsizetype end = contents->indexOf('\n');
    return end < 0 ? *contents : contents->left(end);
}

std::optional<uint64_t> parseUnsigned(const QByteArray& text)
{
    const QByteArray trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    uint64_t value = 0;
    const auto [end, error] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), value);
    // from_chars stops at the first non-digit and reports out-of-range on overflow; the end check
    // then rejects trailing text, so "12kB" gives none while " 12\n" gives 12.
    if (error != std::errc() || end != trimmed.data() + trimmed.size())
        return std::nullopt;
    return value;
}

std::optional<int64_t> parseSigned(const QByteArray& text)
{
    const QByteArray trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    int64_t value = 0;
    // For int64_t a leading minus is accepted but a plus is not: "-5" gives -5, "+5" gives none.
    const auto [end, error] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), value);
    if (error != std::errc() || end != trimmed.data() + trimmed.size())
        return std::nullopt;
    return value;
}

} // namespace platform
