#pragma once

#include <QHash>
#include <QString>

#include <optional>

// The application's own description of itself, in the key names its bundle
// description uses ("CFBundleIdentifier", "APPEVENTURL", ...). The values are
// compiled in; a JSON object in the file named by VURUVIZID_CONFIG replaces
// any of them (tests point the service addresses at their local servers).
// Tokens and passwords have empty compiled-in values: they are never committed.
class AppConfiguration {
public:
    // The compiled-in values only.
    static AppConfiguration builtIn();

    // The compiled-in values with the overrides of `overrideFile` applied.
    // A missing or unreadable file, one that is not a regular file of at most
    // 1 MiB (a FIFO there never holds up start-up), or one that is not a JSON
    // object of strings, leaves the compiled-in values and is described in `problem`.
    static AppConfiguration withOverrides(const QString& overrideFile, QString* problem = nullptr);

    // The process-wide configuration, read once from VURUVIZID_CONFIG.
    static AppConfiguration main();
    // Reads VURUVIZID_CONFIG again; tests that change it call this.
    static void reloadMain();

    std::optional<QString> value(const QString& key) const;
    // The value, or an empty text when the key is absent.
    QString text(const QString& key) const;

    void set(const QString& key, const QString& value);
    void remove(const QString& key);

    // The bundle identifier, or nothing when the configuration has none.
    std::optional<QString> bundleIdentifier() const;

private:
    QHash<QString, QString> m_values;
};

namespace configurationkey {
inline const QString bundleIdentifier = QStringLiteral("CFBundleIdentifier");
inline const QString shortVersion = QStringLiteral("CFBundleShortVersionString");
inline const QString environment = QStringLiteral("ENVIRONMENT");
inline const QString analyticsEventUrl = QStringLiteral("APPEVENTURL");
inline const QString analyticsEventToken = QStringLiteral("APPEVENTTOKEN");
} // namespace configurationkey
