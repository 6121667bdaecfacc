#include "platform/PrivateFileStore.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

namespace platform {

namespace {

constexpr qint64 maximumValueSize = 64 * 1024;

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

} // namespace

PrivateFileStore::PrivateFileStore(QString folder)
    : m_folder(std::move(folder))
{
}

QString PrivateFileStore::defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/Vuruvizid/markers");
}

std::optional<QString> PrivateFileStore::pathFor(const QString& account) const
{
    if (account.isEmpty() || account.contains(QLatin1Char('/')) || account.startsWith(QLatin1Char('.')))
        return std::nullopt;
    return m_folder + QLatin1Char('/') + account;
}

bool PrivateFileStore::store(const QString& account, const QByteArray& value, QString* error)
{
    const auto path = pathFor(account);
    if (!path) {
        setError(error, QStringLiteral("unusable account name"));
        return false;
    }
    if (!QDir().mkpath(m_folder)) {
        setError(error, QStringLiteral("cannot create %1").arg(m_folder));
        return false;
    }
    QFile::setPermissions(m_folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QSaveFile file(*path);
    if (!file.open(QIODevice::WriteOnly)) {
        setError(error, file.errorString());
        return false;
    }
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(value);
    if (!file.commit()) {
        setError(error, file.errorString());
        return false;
    }
    return true;
}

std::optional<QByteArray> PrivateFileStore::lookup(const QString& account, QString* error)
{
    const auto path = pathFor(account);
    if (!path) {
        setError(error, QStringLiteral("unusable account name"));
        return std::nullopt;
    }
    QFile file(*path);
    if (!file.exists())
        return std::nullopt;
    if (!file.open(QIODevice::ReadOnly)) {
        setError(error, file.errorString());
        return std::nullopt;
    }
    return file.read(maximumValueSize);
}

bool PrivateFileStore::remove(const QString& account, QString* error)
{
    const auto path = pathFor(account);
    if (!path) {
        setError(error, QStringLiteral("unusable account name"));
        return false;
    }
    QFile file(*path);
    if (file.exists() && !file.remove()) {
        setError(error, file.errorString());
        return false;
    }
    return true;
}

} // namespace platform
