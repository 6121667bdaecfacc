#include "shared/storage/UserDefaults.h"

#include <QDir>
#include <QFileInfo>
#include <QMetaType>
#include <QSettings>
#include <QStandardPaths>

namespace {

constexpr const char* folderName = "Vuruvizid";
constexpr const char* fileName = "Vuruvizid.conf";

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

bool UserDefaults::contains(const QString& key) const
{
    return QSettings(m_filePath, QSettings::IniFormat).contains(key);
}

QVariant UserDefaults::value(const QString& key) const
{
    return QSettings(m_filePath, QSettings::IniFormat).value(key);
}

void UserDefaults::setValue(const QString& key, const QVariant& value)
{
    QDir().mkpath(QFileInfo(m_filePath).absolutePath());
    QSettings settings(m_filePath, QSettings::IniFormat);
    settings.setValue(key, value);
    settings.sync();
}

void UserDefaults::remove(const QString& key)
{
    QSettings settings(m_filePath, QSettings::IniFormat);
    settings.remove(key);
    settings.sync();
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
