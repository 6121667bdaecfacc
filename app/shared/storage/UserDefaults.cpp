#include "shared/storage/UserDefaults.h"

#include "platform/AtomicFileWriter.h"
#include "platform/ExclusiveFileLock.h"
#include "platform/FileStatus.h"
#include "platform/RegularFileReader.h"
#include "platform/StoredFolder.h"
#include "platform/XdgBaseFolder.h"
#include "shared/logging/UnifiedLogger.h"
#include "shared/storage/SettingsIniDocument.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaType>

#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <mutex>
#include <system_error>

namespace {

constexpr const char* folderName = "Vuruvizid";
constexpr const char* fileName = "Vuruvizid.conf";

using platform::RegularFileRead;

const UnifiedLogger& logger()
{
    static const UnifiedLogger instance = UnifiedLogger::forBundle(QStringLiteral("UserDefaults"));
    return instance;
}

// Settings are read often; a file that stays unusable is reported once, and
// again whenever what is wrong with it changes.
void reportUnusableFile(const QString& problem)
{
    static std::mutex mutex;
    static QString lastReported;
    std::lock_guard lock(mutex);
    if (problem == lastReported)
        return;
    lastReported = problem;
    logger().error(problem);
}

// A value that cannot be read safely is reported once for its key, and
// again when what is wrong with it changes or after the key read well.
class UnreadableValueReports {
public:
    static void report(const QString& key, const QString& problem)
    {
        std::lock_guard lock(mutex());
        QString& last = reported()[key];
        if (problem == last)
            return;
        last = problem;
        logger().error(QStringLiteral("The setting %1 is not used: it cannot be read safely (%2).").arg(key, problem));
    }

    static void readWell(const QString& key)
    {
        std::lock_guard lock(mutex());
        reported().erase(key);
    }

private:
    static std::mutex& mutex()
    {
        static std::mutex instance;
        return instance;
    }
    static std::map<QString, QString>& reported()
    {
        static std::map<QString, QString> instance;
        return instance;
    }
};

std::mutex& writeMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Where a write of the settings at `path` goes: the file itself, or, when it
// is a link to a regular file (dotfile managers keep the settings so), the
// file the link leads to, replaced in its own folder so the link and every
// key it held stay. A link to nothing or to no regular file holds no settings
// and is replaced. A file its owner made read-only, or a target that is not
// this user's, is not written: the reason is returned instead.
struct WriteTarget {
    QString path;
    QString refusal;
};

WriteTarget writeTarget(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    if (::lstat(name.constData(), &info) != 0)
        return {path, {}};
    QString target = path;
    if (S_ISLNK(info.st_mode)) {
        const auto resolved = platform::resolvedPath(name.toStdString());
        if (!resolved || ::stat(resolved->c_str(), &info) != 0 || !S_ISREG(info.st_mode))
            return {path, {}};
        target = QFile::decodeName(resolved->c_str());
        if (info.st_uid != ::geteuid())
            return {{}, path + QStringLiteral(" is a link to ") + target + QStringLiteral(", which belongs to another user")};
    }
    if (S_ISREG(info.st_mode) && (info.st_mode & S_IWUSR) == 0)
        return {{}, target + QStringLiteral(" is read-only")};
    return {target, {}};
}

} // namespace

UserDefaults::UserDefaults(QString filePath)
    : m_filePath(std::move(filePath))
{
}

UserDefaults UserDefaults::standard()
{
    const QString configuration = platform::xdgBaseFolder(platform::XdgBase::config);
    return UserDefaults(configuration + QLatin1Char('/') + QLatin1String(folderName) + QLatin1Char('/')
                        + QLatin1String(fileName));
}

std::optional<QByteArray> UserDefaults::storedContents() const
{
    const RegularFileRead file = platform::readRegularFile(m_filePath, maximumFileBytes, platform::LinkHandling::follow);
    if (file)
        return file.contents();
    if (file.failureKind() == RegularFileRead::Failure::missing)
        return QByteArray();
    reportUnusableFile(QStringLiteral("The settings file cannot be used, so every setting has its default: ")
                       + file.message());
    return std::nullopt;
}

UserDefaults::Lookup UserDefaults::lookup(const QString& key) const
{
    const auto contents = storedContents();
    if (!contents)
        return Lookup{Lookup::State::unreadable, {}};
    auto stored = SettingsIniDocument(*contents).storedValue(key);
    if (stored && !stored->value) {
        UnreadableValueReports::report(key, stored->problem);
        return Lookup{Lookup::State::unreadable, {}};
    }
    UnreadableValueReports::readWell(key);
    if (!stored)
        return Lookup{Lookup::State::absent, {}};
    return Lookup{Lookup::State::present, std::move(*stored->value)};
}

bool UserDefaults::contains(const QString& key) const
{
    return lookup(key).state == Lookup::State::present;
}

QVariant UserDefaults::value(const QString& key) const
{
    return lookup(key).value;
}

void UserDefaults::change(const QString& key, const std::optional<QVariant>& value)
{
    const auto fail = [](const QString& reason) { logger().error(QStringLiteral("A setting was not saved: ") + reason); };
    std::lock_guard lock(writeMutex());
    try {
        platform::createStoredFolder(QFileInfo(m_filePath).absolutePath());
        // Another process may be changing another key: the file is read
        // again under the lock, so its change is kept.
        const platform::ExclusiveFileLock fileLock(m_filePath + QStringLiteral(".lock"));
        const WriteTarget target = writeTarget(m_filePath);
        if (target.path.isEmpty())
            return fail(target.refusal);
        QByteArray contents;
        const RegularFileRead file = platform::readRegularFile(target.path, maximumFileBytes, platform::LinkHandling::refuse);
        switch (file.failureKind()) {
        case RegularFileRead::Failure::none:
            contents = file.contents();
            break;
        case RegularFileRead::Failure::missing:
            break;
        case RegularFileRead::Failure::link:
        case RegularFileRead::Failure::notRegularFile:
            // Nothing is lost by replacing these: a FIFO or device holds no
            // settings, and a link here leads to none.
            logger().error(file.message() + QStringLiteral("; it is replaced by a new settings file"));
            break;
        case RegularFileRead::Failure::tooLarge:
        case RegularFileRead::Failure::unreadable:
            return fail(file.message());
        }
        SettingsIniDocument document(contents);
        if (!value && !document.contains(key))
            return;
        if (value)
            document.setValue(key, *value);
        else
            document.remove(key);
        platform::writeFileAtomically(target.path, document.contents());
        platform::removeLeftoverTemporaryFiles(target.path);
    } catch (const std::system_error& error) {
        fail(QString::fromLocal8Bit(error.what()));
    }
}

void UserDefaults::setValue(const QString& key, const QVariant& value)
{
    change(key, value);
}

void UserDefaults::remove(const QString& key)
{
    change(key, std::nullopt);
}

std::optional<QByteArray> UserDefaults::data(const QString& key) const
{
    const QVariant stored = value(key);
    if (stored.typeId() == QMetaType::QByteArray)
        return stored.toByteArray();
    return std::nullopt;
}

std::optional<QString> UserDefaults::string(const QString& key) const
{
    const QVariant stored = value(key);
    if (stored.typeId() == QMetaType::QString)
        return stored.toString();
    return std::nullopt;
}

bool UserDefaults::boolean(const QString& key) const
{
    const QVariant stored = value(key);
    // The INI file keeps booleans as the words true and false.
    if (stored.typeId() == QMetaType::Bool)
        return stored.toBool();
    if (stored.typeId() == QMetaType::QString)
        return stored.toString() == QLatin1String("true");
    return false;
}

std::optional<QDateTime> UserDefaults::date(const QString& key) const
{
    const QVariant stored = value(key);
    if (stored.typeId() == QMetaType::QDateTime && stored.toDateTime().isValid())
        return stored.toDateTime();
    return std::nullopt;
}
