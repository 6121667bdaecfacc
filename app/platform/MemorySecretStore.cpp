/*
 * Keeps secrets in a hash keyed by account, guarded by one mutex so the three calls may come from
 * any thread. store replaces an existing value, removing an absent account still succeeds, and the
 * error argument is never set.
 */
#include "platform/MemorySecretStore.h"

namespace platform {

bool MemorySecretStore::store(const QString& account, const QByteArray& secret, QString*)
{
    std::lock_guard lock(m_mutex);
    m_items.insert(account, secret);
    return true;
}

std::optional<QByteArray> MemorySecretStore::lookup(const QString& account, QString*)
{
    std::lock_guard lock(m_mutex);
    const auto found = m_items.constFind(account);
    if (found == m_items.constEnd())
        return std::nullopt;
    return *found;
}

bool MemorySecretStore::remove(const QString& account, QString*)
{
    std::lock_guard lock(m_mutex);
    m_items.remove(account);
    return true;
}

} // namespace platform
