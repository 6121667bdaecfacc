#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace platform {

// A place for small secrets, each known by an account name alone.
class SecretStore {
public:
    virtual ~SecretStore() = default;

    // Replaces whatever the account held. On failure returns false and says why.
    virtual bool store(const QString& account, const QByteArray& secret, QString* error) = 0;
    // The account's bytes; nothing when it holds none or the store failed
    // (then `error` says why, so "absent" and "unreachable" can be told apart).
    virtual std::optional<QByteArray> lookup(const QString& account, QString* error) = 0;
    virtual bool remove(const QString& account, QString* error) = 0;
};

} // namespace platform
