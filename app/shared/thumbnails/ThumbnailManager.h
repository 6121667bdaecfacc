#pragma once

#include "shared/logging/UnifiedLogger.h"
#include "shared/thumbnails/File.h"

#include <QCache>
#include <QCoroTask>
#include <QImage>
#include <QSizeF>
#include <QString>

#include <optional>

// Small previews for the review screens. A preview comes from the desktop's
// shared thumbnail cache ($XDG_CACHE_HOME/thumbnails) when it holds a fresh
// one for the file, else from decoding the image scaled down. Every preview
// made is kept in memory by URL, so scrolling back costs nothing; a failure
// is not kept and the next request tries again. Used on the main thread.
class ThumbnailManager {
public:
    // `thumbnailCacheFolder`: the freedesktop cache; empty means
    // $XDG_CACHE_HOME/thumbnails at the time of each request.
    explicit ThumbnailManager(QString thumbnailCacheFolder = QString());

    static ThumbnailManager& shared();

    // `size` in points, `scale` the screen's pixels per point.
    QCoro::Task<std::optional<QImage>> thumbnail(File file, QSizeF size, double scale);

    // The freedesktop cache's name for a file: MD5 of its URI, in hex, ".png".
    static QString cacheFileName(const QUrl& url);

private:
    QString cacheFolder() const;

    QCache<QString, QImage> m_cache;
    QString m_thumbnailCacheFolder;
    UnifiedLogger m_logger;
};
