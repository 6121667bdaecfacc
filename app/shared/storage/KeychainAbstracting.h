#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Short values kept in the user's keychain, each known by its account name.
// Failures are not reported: a refused write keeps the old value, a failed
// read reads as nothing.
class KeychainAbstracting {
public:
    virtual ~KeychainAbstracting() = default;

    virtual void save(const QString& key, const QString& value) = 0;
    virtual void save(const QString& key, const QByteArray& data) = 0;
    virtual std::optional<QByteArray> load(const QString& key) = 0;
    // Deletes the value. A store that cannot delete overwrites it with nothing,
    // which every reader here takes for no value.
    virtual void remove(const QString& key) { save(key, QByteArray()); }
};
