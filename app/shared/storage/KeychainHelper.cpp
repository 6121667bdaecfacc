/*
 * Routes keychain values to a primary secret store and, when that is missing or refuses, to a
 * fallback. Writes reach the fallback only after the primary fails. Reads take the primary's value
 * when it has one, else the fallback's. Deletion goes to both stores, so a value that landed in
 * the fallback earlier does not come back through load.
 */
#include "shared/storage/KeychainHelper.h"

#include "platform/libsecret/LibsecretStore.h"
#include "platform/MemorySecretStore.h"
#include "platform/PrivateFileStore.h"

namespace {

// Every helper made for secrets shares one session store, so a value saved
// through one is found through another for as long as the process runs.
std::shared_ptr<platform::SecretStore> sessionStore()
{
    // A function-local static is made once, on the first call, and lives until the process exits;
    // each later call returns the same store.
    static const auto store = std::make_shared<platform::MemorySecretStore>();
    return store;
}

} // namespace

KeychainHelper::KeychainHelper()
    : KeychainHelper(std::make_shared<platform::LibsecretStore>(), sessionStore())
{
}

KeychainHelper::KeychainHelper(std::shared_ptr<platform::SecretStore> primary,
                               std::shared_ptr<platform::SecretStore> fallback)
    : m_primary(std::move(primary))
    , m_fallback(std::move(fallback))
    , m_logger(UnifiedLogger::forBundle(QStringLiteral("KeychainHelper")))
{
}

KeychainHelper KeychainHelper::forNonSecrets()
{
    return KeychainHelper(std::make_shared<platform::LibsecretStore>(),
                          std::make_shared<platform::PrivateFileStore>(platform::PrivateFileStore::defaultFolder()));
}

void KeychainHelper::save(const QString& key, const QString& value)
{
    save(key, value.toUtf8());
}

void KeychainHelper::save(const QString& key, const QByteArray& data)
{
    QString error;
    // A null primary counts as a failed write, and the error text in the log below is then empty.
    if (m_primary && m_primary->store(key, data, &error))
        return;
    // The account name is logged, never the value.
    m_logger.error(QStringLiteral("Keychain unavailable (%1); keeping %2 in the fallback store").arg(error, key));
    if (m_fallback) {
        QString fallbackError;
        if (!m_fallback->store(key, data, &fallbackError))
            m_logger.error(QStringLiteral("Fallback store refused %1: %2").arg(key, fallbackError));
    }
}

std::optional<QByteArray> KeychainHelper::load(const QString& key)
{
    if (m_primary) {
        QString error;
        if (auto value = m_primary->lookup(key, &error))
            return value;
    }
    if (m_fallback) {
        QString error;
        // Reached when the primary is null or has no value; a missing fallback gives nullopt.
        return m_fallback->lookup(key, &error);
    }
    return std::nullopt;
}

void KeychainHelper::remove(const QString& key)
{
    for (const auto& store : {m_primary, m_fallback}) {
        QString error;
        // A failed delete that gives no error text is not logged.
        if (store && !store->remove(key, &error) && !error.isEmpty())
            m_logger.info(QStringLiteral("Could not delete %1: %2").arg(key, error));
    }
}
