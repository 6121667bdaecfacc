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
    static std::optional<DesktopEntryFile> read(const QString& path);
    static DesktopEntryFile parse(const QByteArray& contents);

    std::optional<QString> value(const QString& key) const;
    bool isTrue(const QString& key) const;

private:
    std::map<QString, QString> m_values;
};

} // namespace platform
