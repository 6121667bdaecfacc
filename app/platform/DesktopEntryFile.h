#pragma once

#include <QByteArray>
#include <QString>

#include <map>
#include <optional>

namespace platform {

// The keys of a desktop entry's [Desktop Entry] group (freedesktop.org Desktop
// Entry Specification), without locale variants.
class DesktopEntryFile {
public:
    // Desktop entries are a few hundred bytes; translations make a big one
    // some tens of kilobytes.
    static constexpr qint64 maximumFileBytes = 1 << 20;

    // Reads and parses the entry at `path` (a link is followed: entries are
    // often links to an installed application's entry). Nothing, with `error`
    // set, when it is not a regular file, is larger than the cap or cannot be read.
    static std::optional<DesktopEntryFile> read(const QString& path, QString* error = nullptr);
    static DesktopEntryFile parse(const QByteArray& contents);

    std::optional<QString> value(const QString& key) const;
    bool isTrue(const QString& key) const;

private:
    std::map<QString, QString> m_values;
};

} // namespace platform
