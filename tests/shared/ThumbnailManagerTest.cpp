#include "shared/logging/LogCapture.h"
#include "shared/thumbnails/ThumbnailManager.h"

#include "support/QtTestLoop.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

File fileAt(const QString& path)
{
    return File{QUuid::createUuid(), QUrl::fromLocalFile(path)};
}

QString writeImage(const testsupport::TemporaryHome& home, const QString& name, QSize size, QColor color)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    const QString path = home.filePath(name);
    EXPECT_TRUE(image.save(path, "PNG"));
    return path;
}

TEST(ThumbnailManager, MissingFileIsSkippedWithoutGenerating)
{
    testsupport::TemporaryHome home;
    LogCapture capture;
    ThumbnailManager manager;
    const QString path = home.path() + QStringLiteral("/absent.png");
    EXPECT_FALSE(testsupport::runTask(manager.thumbnail(fileAt(path), QSizeF(64, 64), 2)).has_value());
    EXPECT_EQ(capture.messages(), QStringList{QStringLiteral("Thumbnail skipped: file not found at ") + path});
}

TEST(ThumbnailManager, DecodesScaledAndServesRepeatsFromMemory)
{
    testsupport::TemporaryHome home;
    ThumbnailManager manager;
    const QString path = writeImage(home, QStringLiteral("Pictures/wide.png"), QSize(400, 200), Qt::red);

    const auto first = testsupport::runTask(manager.thumbnail(fileAt(path), QSizeF(64, 64), 2));
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->size(), QSize(128, 64));
    EXPECT_EQ(first->pixelColor(10, 10), QColor(Qt::red));

    // Another record for the same URL, another size, and the file changed on
    // disk: the preview made first is still the one served.
    writeImage(home, QStringLiteral("Pictures/wide.png"), QSize(40, 20), Qt::blue);
    const auto again = testsupport::runTask(manager.thumbnail(fileAt(path), QSizeF(16, 16), 1));
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->cacheKey(), first->cacheKey());
}

TEST(ThumbnailManager, UnpreviewableFileFailsAndIsRetried)
{
    testsupport::TemporaryHome home;
    LogCapture capture;
    ThumbnailManager manager;
    const QString path = home.writeFile(QStringLiteral("notes.png"), "just text");

    EXPECT_FALSE(testsupport::runTask(manager.thumbnail(fileAt(path), QSizeF(32, 32), 1)).has_value());
    EXPECT_TRUE(capture.contains(QStringLiteral("Thumbnail generation failed for ") + QUrl::fromLocalFile(path).toString()));

    writeImage(home, QStringLiteral("notes.png"), QSize(10, 10), Qt::green);
    const auto retried = testsupport::runTask(manager.thumbnail(fileAt(path), QSizeF(32, 32), 1));
    ASSERT_TRUE(retried.has_value());
    EXPECT_EQ(retried->size(), QSize(10, 10));
}

TEST(ThumbnailManager, UsesTheDesktopThumbnailCacheOnlyWhileItIsFresh)
{
    struct Case {
        const char* what;
        bool matchingModificationTime;
        QColor expected;
    };
    for (const Case& testCase : {Case{"fresh cache entry", true, Qt::yellow}, Case{"outdated entry", false, Qt::red}}) {
        testsupport::TemporaryHome home;
        const QString path = writeImage(home, QStringLiteral("photo.png"), QSize(300, 300), Qt::red);
        const QUrl url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());

        QImage cached(QSize(128, 128), QImage::Format_RGB32);
        cached.fill(Qt::yellow);
        cached.setText(QStringLiteral("Thumb::URI"), QString::fromUtf8(url.toEncoded()));
        const qint64 modified = QFileInfo(path).lastModified().toSecsSinceEpoch();
        cached.setText(QStringLiteral("Thumb::MTime"),
                       QString::number(testCase.matchingModificationTime ? modified : modified - 100));
        QDir().mkpath(home.path() + QStringLiteral("/.cache/thumbnails/normal"));
        ASSERT_TRUE(cached.save(home.path() + QStringLiteral("/.cache/thumbnails/normal/")
                                + ThumbnailManager::cacheFileName(url)));

        ThumbnailManager manager;
        const auto image = testsupport::runTask(manager.thumbnail(fileAt(path), QSizeF(64, 64), 2));
        ASSERT_TRUE(image.has_value()) << testCase.what;
        EXPECT_EQ(image->pixelColor(5, 5), testCase.expected) << testCase.what;
    }
}

} // namespace
