#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <optional>

// The application's plain settings store: an INI file in
// $XDG_CONFIG_HOME/Vuruvizid/, the same keys and value encodings the
// application always used (SettingsIniDocument). Each operation reads the
// file afresh, so every instance (and every thread) sees the others' writes;
// writes reach the disk before they return.
//
// The file is never opened by QSettings, which would wait for ever on a
// FIFO. It is read with the bounded reader (a regular file, at most
// maximumFileBytes; a link is followed, as dotfile managers keep the settings
// as one) and parsed in memory, so a full or unwritable temporary folder
// changes nothing. A write is a read-modify-write under a lock (the file
// "<name>.lock" beside it, shared with every process): the file is read
// again, only the key written changes, and comments, other keys and keys of
// other programs' versions stay as they were. The result replaces the file
// atomically; behind a link to a regular file of this user, that file is
// replaced in its own folder and the link stays. A settings file that cannot
// be used is logged and reads as unreadable (every setting has its default).
// A write replaces a FIFO, a device or a link that leads to no settings, but
// leaves alone, saving nothing and saying why, a regular file it cannot read
// (too large, no permission), one its owner made read-only, and a link to
// another user's file. Temporary files of killed writes go with the next one.
class UserDefaults {
public:
    static constexpr qint64 maximumFileBytes = 4 << 20;

    // What a read of one key found. `unreadable` (the file cannot be used,
    // or the key's value cannot be read safely, which is logged) is not
    // `absent`: a caller whose default is risky (a bound, a permission) can
    // refuse instead. Every other read takes it as not set.
    struct Lookup {
        enum class State { present, absent, unreadable };
        State state = State::absent;
        QVariant value; // invalid unless present
    };

    explicit UserDefaults(QString filePath);

    // $XDG_CONFIG_HOME/Vuruvizid/Vuruvizid.conf, resolved when called, so a
    // test that moves HOME gets its own store.
    static UserDefaults standard();

    const QString& filePath() const { return m_filePath; }

    Lookup lookup(const QString& key) const;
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
    // Sets `key` to `value`, or removes it when there is none.
    void change(const QString& key, const std::optional<QVariant>& value);

    QString m_filePath;
};
