#include "shared/thumbnails/ThumbnailManager.h"

#include "platform/XdgBaseFolder.h"
#include "shared/async/ThreadPoolWork.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int cacheCapacityBytes = 128 * 1024 * 1024;
// The most one preview may take while it is decoded. A picture whose
// decoder cannot scale it down while reading is decoded whole first, so a
// 20,000 × 20,000 image would take 1.6 GB: it gets no preview instead. Set
// on every reader, so it holds whatever the process-wide limit is.
constexpr int decodeAllocationLimitMB = 64;
constexpr qint64 decodeBudgetBytes = qint64(decodeAllocationLimitMB) * 1024 * 1024;

struct CacheSize {
    const char* folder;
    int pixels;
};

// The freedesktop thumbnail sizes, smallest first.
constexpr std::array<CacheSize, 4> cacheSizes{{{"normal", 128}, {"large", 256}, {"x-large", 512}, {"xx-large", 1024}}};

struct Generated {
    std::optional<QImage> image;
    QString error;
};

// A cached thumbnail counts only while it describes the file as it is now.
std::optional<QImage> freshCachedThumbnail(const QString& cacheFolder, const QUrl& url, const QFileInfo& file,
                                           int wantedPixels)
{
    const QString name = ThumbnailManager::cacheFileName(url);
    const QByteArray uri = url.toEncoded();
    const qint64 modified = file.lastModified().toSecsSinceEpoch();
    // Smallest size that is large enough first, then the larger ones, then the smaller.
    std::array<CacheSize, 4> order = cacheSizes;
    std::stable_partition(order.begin(), order.end(), [wantedPixels](const CacheSize& size) {
        return size.pixels >= wantedPixels;
    });
    for (const CacheSize& size : order) {
        QImageReader reader(cacheFolder + QLatin1Char('/') + QLatin1String(size.folder) + QLatin1Char('/') + name);
        reader.setAllocationLimit(decodeAllocationLimitMB);
        const QImage image = reader.read();
        if (image.isNull())
            continue;
        if (image.text(QStringLiteral("Thumb::URI")).toUtf8() == uri
            && image.text(QStringLiteral("Thumb::MTime")).toLongLong() == modified)
            return image;
    }
    return std::nullopt;
}

// The path names a file someone else chose. A named pipe or a device there
// would hold the pool's thread in open() or read() until another program
// writes to it (and the application's exit waits for that thread), so only a
// regular file is read: checked before opening, opened without waiting, and
// checked again on what was opened in case the path changed in between.
std::unique_ptr<QFile> openRegularFile(const QString& path, QString& error)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat status {};
    if (::stat(name.constData(), &status) != 0) {
        error = qt_error_string(errno); // gone since it was looked up
        return nullptr;
    }
    if (!S_ISREG(status.st_mode)) {
        error = QStringLiteral("not a regular file");
        return nullptr;
    }
    const int descriptor = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        error = qt_error_string(errno);
        return nullptr;
    }
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(descriptor);
        error = QStringLiteral("not a regular file");
        return nullptr;
    }
    auto file = std::make_unique<QFile>();
    if (!file->open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        error = file->errorString();
        return nullptr;
    }
    return file;
}

Generated decodeScaled(const QString& path, int wantedPixels)
{
    QString error;
    const std::unique_ptr<QFile> file = openRegularFile(path, error);
    if (!file)
        return {std::nullopt, error};
    QImageReader reader(file.get());
    reader.setAutoTransform(true);
    reader.setAllocationLimit(decodeAllocationLimitMB);
    const QSize full = reader.size();
    // JPEG alone is scaled by its decoder (libjpeg's scaled reads); the other
    // formats that accept a scaled size decode the whole picture first.
    const bool scalesWhileDecoding = reader.format() == "jpeg";
    if (full.isValid() && !scalesWhileDecoding && qint64(full.width()) * full.height() * 4 > decodeBudgetBytes)
        return {std::nullopt, QStringLiteral("image too large to preview (%1 × %2)").arg(full.width()).arg(full.height())};
    if (full.isValid() && (full.width() > wantedPixels || full.height() > wantedPixels))
        reader.setScaledSize(full.scaled(wantedPixels, wantedPixels, Qt::KeepAspectRatio));
    QImage image = reader.read();
    if (image.isNull())
        return {std::nullopt, reader.errorString()};
    return {std::move(image), QString()};
}

Generated generate(const QString& cacheFolder, const QUrl& url, const QFileInfo& file, const QString& path,
                   int wantedPixels)
{
    if (auto cached = freshCachedThumbnail(cacheFolder, url, file, wantedPixels))
        return {std::move(cached), QString()};
    return decodeScaled(path, wantedPixels);
}

} // namespace

ThumbnailManager::ThumbnailManager(QString thumbnailCacheFolder)
    : m_cache(cacheCapacityBytes)
    , m_thumbnailCacheFolder(std::move(thumbnailCacheFolder))
    , m_logger(UnifiedLogger::forBundle(QStringLiteral("ThumbnailManager")))
{
}

ThumbnailManager& ThumbnailManager::shared()
{
    static ThumbnailManager manager;
    return manager;
}

QString ThumbnailManager::cacheFileName(const QUrl& url)
{
    return QString::fromLatin1(QCryptographicHash::hash(url.toEncoded(), QCryptographicHash::Md5).toHex())
        + QStringLiteral(".png");
}

QString ThumbnailManager::cacheFolder() const
{
    if (!m_thumbnailCacheFolder.isEmpty())
        return m_thumbnailCacheFolder;
    return platform::xdgBaseFolder(platform::XdgBase::cache) + QStringLiteral("/thumbnails");
}

QCoro::Task<std::optional<QImage>> ThumbnailManager::thumbnail(File file, QSizeF size, double scale)
{
    const QString key = file.url.toString();
    if (const QImage* cached = m_cache.object(key))
        co_return *cached;

    const QString path = file.url.toLocalFile();
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists()) {
        m_logger.debug(QStringLiteral("Thumbnail skipped: file not found at %1").arg(path));
        co_return std::nullopt;
    }

    const int wantedPixels = std::max(1, static_cast<int>(std::ceil(std::max(size.width(), size.height()) * scale)));
    const QString folder = cacheFolder();
    const QUrl url = QUrl::fromLocalFile(info.absoluteFilePath());
    // Decoding is the slow part: keep it off the main thread.
    auto work = runInThreadPool([folder, url, info, path, wantedPixels] {
        return generate(folder, url, info, path, wantedPixels);
    });
    const Generated generated = co_await work;

    if (!generated.image) {
        m_logger.debug(QStringLiteral("Thumbnail generation failed for %1: %2").arg(file.url.toString(), generated.error));
        co_return std::nullopt;
    }
    const qsizetype bytes = generated.image->sizeInBytes();
    m_cache.insert(key, new QImage(*generated.image), static_cast<qsizetype>(std::min<qsizetype>(bytes, cacheCapacityBytes)));
    co_return generated.image;
}
