#pragma once

#include "platform/SecretStore.h"

namespace platform {

// Values that are not secret but must outlive the settings file (the install
// marker), one file per account, readable by the user alone (0600), written
// atomically (writeFileAtomically()), at most 64 KiB each. The files are the
// application's own: a link at an account's name is replaced on writing and
// refused on reading, never followed. Never used for real secrets.
class PrivateFileStore final : public SecretStore {
public:
    explicit PrivateFileStore(QString folder);

    // $XDG_DATA_HOME/Vuruvizid/markers
    static QString defaultFolder();

    bool store(const QString& account, const QByteArray& value, QString* error) override;
    std::optional<QByteArray> lookup(const QString& account, QString* error) override;
    bool remove(const QString& account, QString* error) override;

private:
    // Nothing when the account name could leave the folder.
    std::optional<QString> pathFor(const QString& account) const;

    QString m_folder;
};

} // namespace platform
