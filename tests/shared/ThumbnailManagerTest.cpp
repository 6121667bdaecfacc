/*
 * Exercises ThumbnailManager's asynchronous previews against real files in a temporary home. Each
 * request passes a file record, a size and a number to thumbnail(), is waited on through
 * testsupport::runTask, and comes back as an optional image that is empty when no preview is made.
 * The tests cover a missing file, a fresh decode and an in-memory repeat, a failed decode that is
 * later retried, fresh and outdated desktop cache entries, oversized or broken pictures, and a
 * named pipe. Log lines captured by LogCapture carry the reason a preview was refused, and several
 * tests check them word for word.
 */
#include "shared/logging/LogCapture.h"
#include "shared/thumbnails/ThumbnailManager.h"

#include "support/QtTestLoop.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QTimer>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Builds a record with a fresh random identifier for the given local path, so two calls for one
// path give records that share only the URL.
File fileAt(const QString& path)
{
    return File{QUuid::createUuid(), QUrl::fromLocalFile(path)};
}

// Writes a solid-colour PNG of the given size under the temporary home and returns its path.
// Saving over an existing file replaces it, which later tests use to change a file's content in
// place. A failed save fails the test but still returns the path.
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
    // Nothing is written at this path, so the manager has to answer from the existence check
    // alone, and the log must hold exactly one line naming the path.
    const QString path = home.path() + QStringLiteral("/absent.png");
    EXPECT_FALSE(testsupport::runTask(manager.thumbnail(fileAt(path), QSizeF(64, 64), 2)).has_value());
    EXPECT_EQ(capture.messages(), QStringList{QStringLiteral("Thumbnail skipped: file not found at ") + path});
}

TEST(ThumbnailManager, DecodesScaledAndServesRepeatsFromMemory)
{
    testsupport::TemporaryHome home;
    ThumbnailManager manager;
    const QString path = writeImage(home, QStringLiteral("Pictures/wide.png"), QSize(400, 200), Qt::red);

    // The 64×64 box at 2 bounds the result to 128×128 pixels. The 400×200 picture keeps its 2:1
    // shape, so it comes back 128×64.
    const auto first = testsupport::runTask(manager.thumbnail(fileAt(path), QSizeF(64, 64), 2));
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->size(), QSize(128, 64));
    EXPECT_EQ(first->pixelColor(10, 10), QColor(Qt::red));

    // Another record for the same URL, another size, and the file changed on
    // disk: the preview made first is still the one served.
    writeImage(home, QStringLiteral("Pictures/wide.png"), QSize(40, 20), Qt::blue);
    const auto again = testsupport::runTask(manager.thumbnail(fileAt(path), QSizeF(16, 16), 1));
    ASSERT_TRUE(again.has_value());
    // Equal QImage cache keys show that the image from the first request itself came back, not a
    // new decode that merely looks alike.
    EXPECT_EQ(again->cacheKey(), first->cacheKey());
}

TEST(ThumbnailManager, UnpreviewableFileFailsAndIsRetried)
{
    testsupport::TemporaryHome home;
    LogCapture capture;
    ThumbnailManager manager;
    // A file with a picture's extension but text content. Decoding must fail, and the log names
    // the file URL rather than the plain path.
    const QString path = home.writeFile(QStringLiteral("notes.png"), "just text");

    EXPECT_FALSE(testsupport::runTask(manager.thumbnail(fileAt(path), QSizeF(32, 32), 1)).has_value());
    EXPECT_TRUE(capture.contains(QStringLiteral("Thumbnail generation failed for ") + QUrl::fromLocalFile(path).toString()));

    // Replacing the content and asking again must decode afresh, so a failure is not remembered
    // the way a success is. The 10×10 picture fits inside the 32×32 box and is not enlarged.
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
    // The cache entry is yellow and the file is red, so the pixel colour tells which source
    // answered. A matching Thumb::MTime serves the cached yellow, and a stale one makes the
    // manager decode the red file.
    for (const Case& testCase : {Case{"fresh cache entry", true, Qt::yellow}, Case{"outdated entry", false, Qt::red}}) {
        // A new home for each round keeps the first case's cache entry and file out of the second.
        testsupport::TemporaryHome home;
        const QString path = writeImage(home, QStringLiteral("photo.png"), QSize(300, 300), Qt::red);
        // Built from the absolute path, the same URL that is written into Thumb::URI and passed to
        // cacheFileName below.
        const QUrl url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());

        QImage cached(QSize(128, 128), QImage::Format_RGB32);
        cached.fill(Qt::yellow);
        cached.setText(QStringLiteral("Thumb::URI"), QString::fromUtf8(url.toEncoded()));
        // Modification time in whole seconds. The outdated case writes a value 100 seconds older,
        // so only the time differs between the cases, not the URI.
        const qint64 modified = QFileInfo(path).lastModified().toSecsSinceEpoch();
        cached.setText(QStringLiteral("Thumb::MTime"),
                       QString::number(testCase.matchingModificationTime ? modified : modified - 100));
        // The manager built below is given no cache directory, so this test only passes if its
        // default location is this folder of the home.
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

namespace {

// Computes the CRC-32 that ends each PNG chunk, one bit at a time with no table. 0u - (crc & 1u)
// is all ones when the low bit is set and zero otherwise, so the polynomial is XORed in only on
// odd values. The register starts inverted and is inverted again at the end.
quint32 pngCrc(const QByteArray& bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc ^ 0xFFFFFFFFu;
}

// Lays out one chunk as the data length in four big-endian bytes, then the type and the data, then
// the CRC. The CRC covers the type and data only, not the length.
QByteArray pngChunk(const QByteArray& type, const QByteArray& data)
{
    QByteArray chunk;
    const auto bigEndian = [&chunk](quint32 value) {
        for (int shift = 24; shift >= 0; shift -= 8)
            chunk.append(char((value >> shift) & 0xFF));
    };
    bigEndian(quint32(data.size()));
    chunk.append(type + data);
    bigEndian(pngCrc(type + data));
    return chunk;
}

// A PNG whose header says 20,000 × 20,000 pixels but whose data stops after
// a few rows: what a huge picture, or a damaged one, looks like to a decoder.
QByteArray hugeDamagedPng()
{
    // IHDR begins with the width, then the height, each as four big-endian bytes; both are 20,000
    // here.
    QByteArray header;
    for (const quint32 side : {20'000u, 20'000u})
        for (int shift = 24; shift >= 0; shift -= 8)
            header.append(char((side >> shift) & 0xFF));
    header.append(char(8)).append(char(2)).append(char(0)).append(char(0)).append(char(0)); // 8-bit RGB
    // Four scanlines, each one filter byte plus 3 bytes per pixel: 4 × 60,001 = 240,004 zero
    // bytes. That is far short of the 20,000 rows the header promises.
    const QByteArray rows(4 * (1 + 20'000 * 3), '\0');
    // What remains of qCompress's output is a zlib stream, which is the form IDAT data takes.
    const QByteArray compressed = qCompress(rows).mid(4); // qCompress puts the length first
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", compressed)
        + pngChunk("IEND", {});
}

} // namespace

// A preview never decodes a picture whole when that takes more than its
// budget, even where the process-wide image allocation limit is lifted.
TEST(ThumbnailManager, HugeOrDamagedPicturesGetNoPreviewWithinTheBudget)
{
    testsupport::TemporaryHome home;
    // The process-wide limit is saved, switched off with 0, and restored afterwards, so any
    // refusal has to come from the manager's own budget. Only EXPECTs run before the restore, so
    // the restore is reached even when a check fails.
    const int processLimit = QImageReader::allocationLimit();
    QImageReader::setAllocationLimit(0);
    // Written to disk as is. A decoder sees the header's size and then a stream that ends early.
    const QString huge = home.writeFile(QStringLiteral("Pictures/huge.png"), hugeDamagedPng());
    // A 16-byte file with a .jpg name that cannot decode to any picture.
    const QString damaged = home.writeFile(QStringLiteral("Pictures/damaged.jpg"), QByteArray("\xFF\xD8\xFF\xE0 not really", 16));
    LogCapture capture;
    ThumbnailManager manager(home.filePath(QStringLiteral(".cache/thumbnails")));
    // turns counts 1 ms timer ticks on the main thread. It grows only if the event loop keeps
    // running while both requests are being waited on.
    int turns = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&turns] { ++turns; });
    ticker.start(1);
    EXPECT_FALSE(testsupport::runTask(manager.thumbnail(fileAt(huge), QSizeF(32, 32), 2)).has_value());
    EXPECT_FALSE(testsupport::runTask(manager.thumbnail(fileAt(damaged), QSizeF(32, 32), 2)).has_value());
    QImageReader::setAllocationLimit(processLimit);
    // The size in the message can only come from the header, since the data never covers that many
    // rows.
    EXPECT_TRUE(capture.contains(QStringLiteral("image too large to preview (20000 × 20000)")));
    EXPECT_GT(turns, 0) << "the main thread kept turning while the pictures were read";
}

// A named pipe where a file was: no preview, at once. Opening a pipe to read
// waits for a writer, which would hold a thread of the pool for good (and
// the application's exit with it).
TEST(ThumbnailManager, NamedPipeGetsNoPreviewWithoutWaitingForAWriter)
{
    testsupport::TemporaryHome home;
    const QString path = home.filePath(QStringLiteral("Downloads/pipe.png"));
    // Creates a FIFO where a picture file would be; mode 0600 lets only the test's own user open
    // it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    LogCapture capture;
    ThumbnailManager manager;
    bool answered = false;
    std::optional<QImage> image;
    // The request runs as a coroutine so the test keeps control and can see whether an answer
    // arrived unaided. task keeps the coroutine alive until the test ends.
    auto request = [&]() -> QCoro::Task<void> {
        image = co_await manager.thumbnail(fileAt(path), QSizeF(32, 32), 2);
        answered = true;
    };
    QCoro::Task<void> task = request();

    // Returns false if no answer came within the test support's patience, meaning the manager was
    // still blocked.
    const bool answeredAlone = testsupport::waitUntil([&] { return answered; });
    if (!answeredAlone) {
        // Let a reader stuck in open() go, so the test ends either way.
        const int writer = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0)
            ::close(writer);
        testsupport::waitUntil([&] { return answered; });
    }
    EXPECT_TRUE(answeredAlone);
    EXPECT_FALSE(image.has_value());
    // The failure names the file URL and gives "not a regular file" as the reason.
    EXPECT_TRUE(capture.contains(QStringLiteral("Thumbnail generation failed for ") + QUrl::fromLocalFile(path).toString()
                                 + QStringLiteral(": not a regular file")));
}
