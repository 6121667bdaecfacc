#include "shared/storage/UserDefaults.h"

#include "platform/AtomicFileWriter.h"
#include "platform/RegularFileReader.h"
#include "shared/logging/UnifiedLogger.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaType>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>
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

std::mutex& writeMutex()
{
    static std::mutex mutex;
    return mutex;
}

// QSettings only parses and writes its INI format through a file it opens by
// name. It gets a copy in a private temporary folder, made from bytes that
// were read safely; what it writes there is read back the same way.
class SettingsCopy {
public:
    explicit SettingsCopy(const QByteArray& contents)
    {
        if (!m_folder.isValid())
            return;
        m_path = m_folder.filePath(QLatin1String(fileName));
        QFile file(m_path);
        if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size())
            return;
        file.close();
        m_settings = std::make_unique<QSettings>(m_path, QSettings::IniFormat);
    }

    bool isValid() const { return m_settings != nullptr; }
    QSettings& settings() { return *m_settings; }

    // The copy's bytes after QSettings wrote them, or nothing.
    std::optional<QByteArray> writtenContents()
    {
        m_settings->sync();
        if (m_settings->status() != QSettings::NoError)
            return std::nullopt;
        return platform::readRegularFile(m_path, UserDefaults::maximumFileBytes, platform::LinkHandling::refuse).value();
    }

private:
    QTemporaryDir m_folder;
    QString m_path;
    std::unique_ptr<QSettings> m_settings;
};

} // namespace

UserDefaults::UserDefaults(QString filePath)
    : m_filePath(std::move(filePath))
{
}

UserDefaults UserDefaults::standard()
{
    const QString configuration = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return UserDefaults(configuration + QLatin1Char('/') + QLatin1String(folderName) + QLatin1Char('/')
                        + QLatin1String(fileName));
}

std::optional<QByteArray> UserDefaults::storedContents() const
{
    const RegularFileRead file = platform::readRegularFile(m_filePath, maximumFileBytes, platform::LinkHandling::refuse);
    if (file)
        return file.contents();
    if (file.failureKind() == RegularFileRead::Failure::missing)
        return QByteArray();
    reportUnusableFile(QStringLiteral("The settings file cannot be used, so every setting has its default: ")
                       + file.message());
    return std::nullopt;
}

QVariant UserDefaults::readValue(const std::function<QVariant(const QSettings&)>& read) const
{
    const auto contents = storedContents();
    if (!contents || contents->isEmpty())
        return {};
    SettingsCopy copy(*contents);
    if (!copy.isValid()) {
        reportUnusableFile(QStringLiteral("The settings cannot be read: no private temporary folder"));
        return {};
    }
    return read(copy.settings());
}

bool UserDefaults::contains(const QString& key) const
{
    return readValue([&](const QSettings& settings) { return QVariant(settings.contains(key)); }).toBool();
}

QVariant UserDefaults::value(const QString& key) const
{
    return readValue([&](const QSettings& settings) { return settings.value(key); });
}

void UserDefaults::change(const std::function<void(QSettings&)>& edit)
{
    std::lock_guard lock(writeMutex());
    const auto fail = [](const QString& reason) { logger().error(QStringLiteral("A setting was not saved: ") + reason); };

    QByteArray contents;
    const RegularFileRead file = platform::readRegularFile(m_filePath, maximumFileBytes, platform::LinkHandling::refuse);
    switch (file.failureKind()) {
    case RegularFileRead::Failure::none:
        contents = file.contents();
        break;
    case RegularFileRead::Failure::missing:
        break;
    case RegularFileRead::Failure::link:
    case RegularFileRead::Failure::notRegularFile:
        // Nothing is lost by replacing these: a link's target stays where it is.
        logger().error(file.message() + QStringLiteral("; it is replaced by a new settings file"));
        break;
    case RegularFileRead::Failure::tooLarge:
    case RegularFileRead::Failure::unreadable:
        return fail(file.message());
    }

    SettingsCopy copy(contents);
    if (!copy.isValid())
        return fail(QStringLiteral("no private temporary folder"));
    edit(copy.settings());
    const auto written = copy.writtenContents();
    if (!written)
        return fail(QStringLiteral("the settings could not be encoded"));
    QDir().mkpath(QFileInfo(m_filePath).absolutePath());
    try {
        platform::writeFileAtomically(m_filePath, *written);
    } catch (const std::system_error& error) {
        fail(QString::fromLocal8Bit(error.what()));
    }
}

void UserDefaults::setValue(const QString& key, const QVariant& value)
{
    change([&](QSettings& settings) { settings.setValue(key, value); });
}

void UserDefaults::remove(const QString& key)
{
    change([&](QSettings& settings) { settings.remove(key); });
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
