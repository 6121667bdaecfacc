#pragma once

#include "platform/SecretStore.h"
#include "shared/logging/UnifiedLogger.h"
#include "shared/storage/KeychainAbstracting.h"

#include <memory>

// The keychain on Linux: the Secret Service through libsecret. When none
// answers, values go to the fallback store instead, with a warning: by
// default memory for this session, since a secret is never written in the
// clear. Values that are not secret (the install marker) may use a private
// file as fallback (forNonSecrets()).
class KeychainHelper final : public KeychainAbstracting {
public:
    KeychainHelper();
    KeychainHelper(std::shared_ptr<platform::SecretStore> primary, std::shared_ptr<platform::SecretStore> fallback);

    // The Secret Service with a user-only file as fallback.
    static KeychainHelper forNonSecrets();

    void save(const QString& key, const QString& value) override;
    void save(const QString& key, const QByteArray& data) override;
    std::optional<QByteArray> load(const QString& key) override;
    // From the Secret Service and the fallback alike.
    void remove(const QString& key) override;

private:
    std::shared_ptr<platform::SecretStore> m_primary;
    std::shared_ptr<platform::SecretStore> m_fallback;
    UnifiedLogger m_logger;
};
