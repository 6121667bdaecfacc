#pragma once

#include "shared/logging/UnifiedLogger.h"
#include "shared/permissions/DiskAccessAuthorizing.h"
#include "shared/storage/UserDefaults.h"

// The home folder's bookmark, kept in the settings under `bookmarkKey`
// ("SecurityScopedBookmarkKey"). Linux has no sandbox, so access under a
// valid bookmark always succeeds; the bookmark still tells the cleanup which
// home folder the user's scan was made in.
class FileAccessPermissionsService final : public DiskAccessAuthorizing {
public:
    explicit FileAccessPermissionsService(QString bookmarkKey, UserDefaults userDefaults = UserDefaults::standard());

    QString ensureHomeBookmark() override;
    std::optional<QByteArray> storedBookmarkData() const override;

    const QString& bookmarkKey() const { return m_bookmarkKey; }

private:
    QString m_bookmarkKey;
    UserDefaults m_userDefaults;
    UnifiedLogger m_logger;
};
