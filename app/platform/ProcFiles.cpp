#include "platform/ProcFiles.h"

#include <QFile>

#include <charconv>

namespace platform {

std::optional<QByteArray> readPseudoFile(const QString& path, qint64 maximumBytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray contents;
    while (contents.size() < maximumBytes) {
        const QByteArray chunk = file.read(std::min<qint64>(65536, maximumBytes - contents.size()));
        if (chunk.isEmpty())
            break;
        contents += chunk;
    }
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return contents;
}

std::optional<QByteArray> readFirstLine(const QString& path)
{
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
    const auto [end, error] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), value);
    if (error != std::errc() || end != trimmed.data() + trimmed.size())
        return std::nullopt;
    return value;
}

} // namespace platform
