#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <optional>

// The application's plain settings store: an INI file in
// $XDG_CONFIG_HOME/Vuruvizid/, the same keys the application always used.
// Each operation opens the file afresh, so every instance (and every thread)
// sees the others' writes; writes reach the disk before they return.
class UserDefaults {
public:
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
    QString m_filePath;
};
