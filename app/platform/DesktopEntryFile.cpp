/*
 * Reads a desktop entry through the regular-file reader with its size cap; parse keeps only the
 * key and value lines of the [Desktop Entry] group in a map, which value and isTrue look up.
 */
#include "platform/DesktopEntryFile.h"

#include "platform/RegularFileReader.h"

#include <QList>

namespace platform {

std::optional<DesktopEntryFile> DesktopEntryFile::read(const QString& path, QString* error)
{
    const RegularFileRead file = readRegularFile(path, maximumFileBytes, LinkHandling::follow);
    if (!file) {
        if (error)
            *error = file.message();
        return std::nullopt;
    }
    return parse(file.contents());
}

DesktopEntryFile DesktopEntryFile::parse(const QByteArray& contents)
{
    DesktopEntryFile entry;
    bool inMainGroup = false;
    for (const QByteArray& rawLine : contents.split('\n')) {
        const QByteArray line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        if (line.startsWith('[')) {
            // Any other group header stops the collecting, and a later [Desktop Entry] header
            // starts it again.
            inMainGroup = line == "[Desktop Entry]";
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        // An equals sign at position 0 (an empty key) or none at all (-1) skips the line; "Name =
        // Foo" gives the key "Name" and the value "Foo".
        if (!inMainGroup || equals <= 0)
            continue;
        const QString key = QString::fromUtf8(line.left(equals).trimmed());
        // The first occurrence of a key counts; localised variants are other keys.
        entry.m_values.emplace(key, QString::fromUtf8(line.mid(equals + 1).trimmed()));
    }
    return entry;
}

std::optional<QString> DesktopEntryFile::value(const QString& key) const
{
    const auto found = m_values.find(key);
    return found == m_values.end() ? std::nullopt : std::optional(found->second);
}

bool DesktopEntryFile::isTrue(const QString& key) const
{
    // Only the exact value "true" counts: "True", "1" or a missing key all give false.
    return value(key) == QStringLiteral("true");
}

} // namespace platform
