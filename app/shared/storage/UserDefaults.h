#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

class QSettings;

// The application's plain settings store: an INI file in
// $XDG_CONFIG_HOME/Vuruvizid/, the same keys the application always used.
// Each operation reads the file afresh, so every instance (and every thread)
// sees the others' writes; writes reach the disk before they return.
//
// The file is the application's own and is never opened by QSettings, which
// would follow a link and wait for ever on a FIFO. It is read with the bounded
// reader (no link, a regular file, at most maximumFileBytes) and QSettings
// works on a private copy; a write replaces the file atomically, a link at its
// name included. A settings file that cannot be used is logged and reads as
// all defaults; a write replaces a link, FIFO or device but leaves a regular
// file it cannot read (too large, no permission) alone and saves nothing.
// Writes of one process are serialised; two processes writing at once may
// lose one of the changes.
class UserDefaults {
public:
    static constexpr qint64 maximumFileBytes = 4 << 20;

    explicit UserDefaults(QString filePath);

    // $XDG_CONFIG_HOME/Vuruvizid/Vuruvizid.conf, resolved when called, so a
    // test that moves HOME gets its own store.
    static UserDefaults standard();

    const QString& filePath() const { return m_filePath; }

    bool contains(const QString& key) const;
    QVariant value(const QString& key) const;
    void setValue(const QString& key, const QVariant& value);
    void remove(const QString& key);

    // Typed reads; a value of another kind reads as absent (or false).
    std::optional<QByteArray> data(const QString& key) const;
    std::optional<QString> string(const QString& key) const;
    bool boolean(const QString& key) const;
    std::optional<QDateTime> date(const QString& key) const;

private:
    // The file's bytes (empty when there is none), or nothing when it cannot
    // be used, which is logged.
    std::optional<QByteArray> storedContents() const;
    QVariant readValue(const std::function<QVariant(const QSettings&)>& read) const;
    void change(const std::function<void(QSettings&)>& edit);

    QString m_filePath;
};
