#pragma once

#include "platform/SecretStore.h"

namespace platform {

// Secrets in the desktop's Secret Service (GNOME Keyring, KWallet) through
// libsecret, one item per account in the default collection.
class LibsecretStore final : public SecretStore {
public:
    bool store(const QString& account, const QByteArray& secret, QString* error) override;
    std::optional<QByteArray> lookup(const QString& account, QString* error) override;
    bool remove(const QString& account, QString* error) override;
};

} // namespace platform
