/*
 * Gives each UserDefaultsKey a JSON value in one UserDefaults store, under the name storedName
 * returns. storeEncoded writes the bytes or removes the entry. storedData reads the bytes back,
 * and storedString accepts them only when they parse as a JSON string.
 */
#include "shared/storage/UserDefaultsHelper.h"

UserDefaultsHelper::UserDefaultsHelper(UserDefaults userDefaults)
    : m_userDefaults(std::move(userDefaults))
{
}

void UserDefaultsHelper::storeEncoded(const std::optional<QByteArray>& json, UserDefaultsKey key)
{
    // With no value the entry is removed rather than stored as empty bytes.
    if (!json)
        m_userDefaults.remove(storedName(key));
    else
        m_userDefaults.setValue(storedName(key), *json);
}

std::optional<QByteArray> UserDefaultsHelper::storedData(UserDefaultsKey key) const
{
    return m_userDefaults.data(storedName(key));
}

std::optional<QString> UserDefaultsHelper::storedString(UserDefaultsKey key) const
{
    const auto bytes = storedData(key);
    if (!bytes)
        return std::nullopt;
    // Parsing with exceptions off gives a discarded value on malformed bytes; that value is not a
    // string, so it returns nullopt instead of throwing.
    const nlohmann::json json = nlohmann::json::parse(bytes->toStdString(), nullptr, false);
    if (!json.is_string())
        return std::nullopt;
    return QString::fromStdString(json.get<std::string>());
}
