/*
 * Keeps the home folder's bookmark as JSON text in the settings, under the key given at
 * construction. ensureHomeBookmark resolves the home path and reuses a stored bookmark only when
 * it decodes, is not stale and resolves to that same folder. Otherwise it captures a fresh
 * HomeBookmark, stores it and returns the path. storedBookmarkData only reads the stored bytes
 * back.
 */
#include "shared/permissions/FileAccessPermissionsService.h"

#include "platform/HomeFolder.h"
#include "shared/model/JsonCoding.h"
#include "shared/permissions/HomeBookmark.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Symbolic links resolved, then cleaned; the path as given when it cannot be resolved.
QString resolvedFolder(const QString& path)
{
    // canonicalFilePath is empty for a path that does not exist, so the given path is used then;
    // cleanPath drops doubled slashes and "." parts so one folder compares equal however it was
    // written.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return QDir::cleanPath(canonical.isEmpty() ? path : canonical);
}

} // namespace

FileAccessPermissionsService::FileAccessPermissionsService(QString bookmarkKey, UserDefaults userDefaults)
    : m_bookmarkKey(std::move(bookmarkKey))
    , m_userDefaults(std::move(userDefaults))
    , m_logger(UnifiedLogger::forBundle(QStringLiteral("FileAccessPermissionsService")))
{
}

QString FileAccessPermissionsService::ensureHomeBookmark()
{
    const QString home = resolvedFolder(QString::fromStdString(platform::homeFolderPath()));

    if (const auto stored = storedBookmarkData()) {
        // A bookmark that cannot be read is made anew.
        const auto bookmark = decodeJsonText<HomeBookmark>(stored->toStdString());
        // An unreadable value is only logged here; control falls through to the capture below,
        // which overwrites it.
        if (!bookmark)
            m_logger.error(QStringLiteral("The stored home bookmark cannot be read (%1); a new one is made")
                               .arg(QString::fromUtf8(bookmark.error().what())));
        else if (!bookmark.value().isStale() && resolvedFolder(QString::fromStdString(bookmark.value().path)) == home)
            return home;
    }

    HomeBookmark fresh;
    std::string error;
    // The throw comes before setValue, so a failed capture leaves whatever was stored untouched.
    if (!HomeBookmark::capture(home.toStdString(), fresh, error))
        throw BookmarkError("cannot bookmark the home folder " + home.toStdString() + ": " + error);
    m_userDefaults.setValue(m_bookmarkKey, QByteArray::fromStdString(encodeJsonText(fresh)));
    m_logger.info(QStringLiteral("✅ Saved Home bookmark silently at %1").arg(home));
    return home;
}

std::optional<QByteArray> FileAccessPermissionsService::storedBookmarkData() const
{
    return m_userDefaults.data(m_bookmarkKey);
}
