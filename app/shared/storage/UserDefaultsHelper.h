/*
 * Implements UserDefaultsAbstracting over a single UserDefaults store that it holds by value,
 * taking the standard store when none is given.
 */
#pragma once

#include "shared/storage/UserDefaults.h"
#include "shared/storage/UserDefaultsAbstracting.h"

// JSON-encoded values in a UserDefaults store (the standard one in the app).
class UserDefaultsHelper final : public UserDefaultsAbstracting {
public:
    explicit UserDefaultsHelper(UserDefaults userDefaults = UserDefaults::standard());

    void storeEncoded(const std::optional<QByteArray>& json, UserDefaultsKey key) override;
    std::optional<QByteArray> storedData(UserDefaultsKey key) const override;
    std::optional<QString> storedString(UserDefaultsKey key) const override;

    const UserDefaults& userDefaults() const { return m_userDefaults; }

private:
    // Every read and write goes through this store, under the name storedName gives for the key.
    UserDefaults m_userDefaults;
};
