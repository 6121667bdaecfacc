/*
 * Stores each account's value as its own file in one folder; pathFor maps an acceptable account
 * name to folder/account. store creates the folder, narrows it to owner-only, and writes the file
 * atomically with mode 0600. lookup reads through readRegularFile with a 64 KiB cap, refusing
 * links. remove unlinks the entry. Every failure sets the optional error text and returns false or
 * none.
 */
#include "platform/PrivateFileStore.h"

#include "platform/AtomicFileWriter.h"
#include "platform/RegularFileReader.h"
#include "platform/StoredFolder.h"
#include "platform/XdgBaseFolder.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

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
    return xdgBaseFolder(XdgBase::data)
        + QStringLiteral("/Vuruvizid/markers");
}

std::optional<QString> PrivateFileStore::pathFor(const QString& account) const
{
    // Rejects empty names, any slash, and a leading dot, which covers "." and "..": "../x" and
    // "a/b" both give none.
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
    try {
        createStoredFolder(m_folder);
    } catch (const std::system_error& failure) {
        setError(error, QStringLiteral("cannot create %1: %2").arg(m_folder, QString::fromLocal8Bit(failure.what())));
        return false;
    }
    // Applied on every store, so a folder created earlier with wider permissions is narrowed to
    // 0700; the result is not checked.
    QFile::setPermissions(m_folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // A value of exactly 65536 bytes is accepted; one of 65537 is refused.
    if (value.size() > maximumValueSize) {
        setError(error, QStringLiteral("the value is larger than %1 bytes").arg(maximumValueSize));
        return false;
    }
    try {
        writeFileAtomically(*path, value, S_IRUSR | S_IWUSR);
    } catch (const std::system_error& failure) {
        setError(error, QString::fromLocal8Bit(failure.what()));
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
    const RegularFileRead file = readRegularFile(*path, maximumValueSize, LinkHandling::refuse);
    // A missing file is not an error: none comes back with error untouched, so callers tell "never
    // stored" from a failure by the error text.
    if (file.failureKind() == RegularFileRead::Failure::missing)
        return std::nullopt;
    if (!file) {
        setError(error, file.message());
        return std::nullopt;
    }
    return file.contents();
}

bool PrivateFileStore::remove(const QString& account, QString* error)
{
    const auto path = pathFor(account);
    if (!path) {
        setError(error, QStringLiteral("unusable account name"));
        return false;
    }
    // The entry itself goes, whatever it is; a link's target is never touched.
    if (::unlink(QFile::encodeName(*path).constData()) != 0 && errno != ENOENT) {
        setError(error, QStringLiteral("cannot remove %1: %2").arg(*path, QString::fromLocal8Bit(std::strerror(errno))));
        return false;
    }
    return true;
}

} // namespace platform
