#pragma once

#include "shared/storage/UserDefaults.h"
#include "shared/storage/UserDefaultsKey.h"

#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QString>

#include <optional>

// JSON-encoded values under the fixed UserDefaultsKey keys.
class UserDefaultsAbstracting {
public:
    virtual ~UserDefaultsAbstracting() = default;

    // Stores already-encoded JSON bytes, or removes the key when absent.
    virtual void storeEncoded(const std::optional<QByteArray>& json, UserDefaultsKey key) = 0;
    virtual std::optional<QByteArray> storedData(UserDefaultsKey key) const = 0;
    // The stored value when it decodes as a JSON string, else nothing.
    virtual std::optional<QString> storedString(UserDefaultsKey key) const = 0;

    // Encodes `value` compactly and stores it; an absent value removes the
    // key. A value that cannot be encoded leaves the old one in place.
    template<typename T>
    void store(const std::optional<T>& value, UserDefaultsKey key)
    {
        if (!value) {
            storeEncoded(std::nullopt, key);
            return;
        }
        try {
            const nlohmann::json json = *value;
            storeEncoded(QByteArray::fromStdString(json.dump()), key);
        } catch (const nlohmann::json::exception&) {
            // Not encodable (for example a non-finite number): keep the old value.
        }
    }
};
