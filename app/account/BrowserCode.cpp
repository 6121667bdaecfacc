/*
 * Maps a browser identifier to its two-letter code through a fixed table, and finds the desktop
 * entry named as the default https handler. The table's keys are all lowercase, and forIdentifier
 * lowers its input before the lookup. The handler search reads the mimeapps.list files one by one
 * and stops at the first file that names a handler.
 */
#include "account/BrowserCode.h"

#include "platform/RegularFileReader.h"

#include <QHash>
#include <QStandardPaths>

namespace browsercode {

namespace {

const QHash<QString, QString>& codeTable()
{
    // Built once, on first use; a function-local static is thread-safe.
    static const QHash<QString, QString> table{
        // The bundle identifiers of the original table.
        {QStringLiteral("com.apple.safari"), QStringLiteral("SF")},
        {QStringLiteral("com.google.chrome"), QStringLiteral("CH")},
        {QStringLiteral("org.mozilla.firefox"), QStringLiteral("FF")},
        {QStringLiteral("com.microsoft.edgemac"), QStringLiteral("ED")},
        {QStringLiteral("com.operasoftware.opera"), QStringLiteral("OP")},
        {QStringLiteral("com.brave.browser"), QStringLiteral("BR")},
        {QStringLiteral("com.vivaldi.vivaldi"), QStringLiteral("VV")},
        {QStringLiteral("com.duckduckgo.macos.browser"), QStringLiteral("DD")},
        {QStringLiteral("company.thebrowser.browser"), QStringLiteral("AR")},
        // Their Linux desktop entries; the WebKit browser stands in for Safari.
        {QStringLiteral("org.gnome.epiphany.desktop"), QStringLiteral("SF")},
        {QStringLiteral("google-chrome.desktop"), QStringLiteral("CH")},
        {QStringLiteral("firefox.desktop"), QStringLiteral("FF")},
        {QStringLiteral("firefox-esr.desktop"), QStringLiteral("FF")},
        {QStringLiteral("org.mozilla.firefox.desktop"), QStringLiteral("FF")},
        {QStringLiteral("microsoft-edge.desktop"), QStringLiteral("ED")},
        {QStringLiteral("opera.desktop"), QStringLiteral("OP")},
        {QStringLiteral("brave-browser.desktop"), QStringLiteral("BR")},
        {QStringLiteral("com.brave.browser.desktop"), QStringLiteral("BR")},
        {QStringLiteral("vivaldi-stable.desktop"), QStringLiteral("VV")},
    };
    return table;
}

QStringList mimeappsFiles()
{
    // Configuration folders come before application folders. Within each list, QStandardPaths puts
    // the user's writable folder first, so the user's own file is read before system ones.
    QStringList files;
    for (const QString& folder : QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation))
        files << folder + QStringLiteral("/mimeapps.list");
    for (const QString& folder : QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation))
        files << folder + QStringLiteral("/mimeapps.list");
    return files;
}

std::optional<QString> httpsHandlerIn(const QString& file)
{
    // Read through the bounded reader (no FIFO, no endless file).
    const auto contents = platform::readRegularFile(file, 1 << 20, platform::LinkHandling::follow).value();
    // The size limit passed is 1 << 20, that is 1,048,576 bytes. When the reader yields no
    // contents, this file names no handler and the caller moves on to the next.
    if (!contents)
        return std::nullopt;
    bool inDefaults = false;
    for (const QByteArray& rawLine : contents->split('\n')) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        // Every section header resets the flag, so only lines under the Default Applications
        // section are considered, and the next header ends that run.
        if (line.startsWith(QLatin1Char('['))) {
            inDefaults = line == QLatin1String("[Default Applications]");
            continue;
        }
        const QString key = QStringLiteral("x-scheme-handler/https=");
        // The key must open the trimmed line exactly: its case matters and no space may come
        // before the equals sign.
        if (!inDefaults || !line.startsWith(key))
            continue;
        // The value is a semicolon-separated list and its first entry is taken:
        // "a.desktop;b.desktop" gives "a.desktop". An empty first entry, as in ";b.desktop", is
        // passed over and later lines are searched.
        const QString first = line.mid(key.size()).section(QLatin1Char(';'), 0, 0).trimmed();
        if (!first.isEmpty())
            return first;
    }
    return std::nullopt;
}

} // namespace

QString forIdentifier(const std::optional<QString>& identifier)
{
    if (!identifier)
        return QStringLiteral("SF");
    return codeTable().value(identifier->toLower(), QStringLiteral("SF"));
}

std::optional<QString> defaultHttpsHandler()
{
    for (const QString& file : mimeappsFiles()) {
        if (auto handler = httpsHandlerIn(file))
            return handler;
    }
    return std::nullopt;
}

} // namespace browsercode
