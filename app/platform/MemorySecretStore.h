#pragma once

#include "platform/SecretStore.h"

#include <QHash>

#include <mutex>

namespace platform {

// Secrets kept only for this process: where no Secret Service runs, a
// secret must not be written to disk in the clear, so it lasts a session.
class MemorySecretStore final : public SecretStore {
public:
    bool store(const QString& account, const QByteArray& secret, QString* error) override;
    std::optional<QByteArray> lookup(const QString& account, QString* error) override;
    bool remove(const QString& account, QString* error) override;

private:
    std::mutex m_mutex;
    QHash<QString, QByteArray> m_items;
};

} // namespace platform
