// The thumbnail at the start of a threat row: the file's own picture when the
// shared thumbnail service makes one, the placeholder for every file it
// makes none for. Threat paths come from outside, so the cases are the
// files such a path may name.
#include "design/DesignSystem.h"
#include "platform/WorkerPool.h"

#include "support/QtTestLoop.h"
#include "support/TemporaryHome.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QSemaphore>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

Q_IMPORT_QML_PLUGIN(Vuruvizid_SecurityPlugin)

using testsupport::TemporaryHome;

namespace {

QString writePicture(const TemporaryHome& home, const QString& relative)
{
    QImage picture(QSize(40, 20), QImage::Format_RGB32);
    picture.fill(Qt::red);
    const QString path = home.filePath(relative);
    EXPECT_TRUE(picture.save(path, "PNG"));
    return path;
}

// A BMP header announcing 20,000 × 20,000 pixels of 24 bits, followed by a
// few bytes of data: decoding it whole would take 1.2 GB.
QByteArray oversizedBitmap()
{
    QByteArray bytes;
    const auto little = [&bytes](quint32 value, int size) {
        for (int index = 0; index < size; ++index)
            bytes.append(char((value >> (8 * index)) & 0xFF));
    };
    bytes.append("BM");
    little(54 + 64, 4); // file size as written
    little(0, 4);       // reserved
    little(54, 4);      // offset of the pixels
    little(40, 4);      // BITMAPINFOHEADER
    little(20'000, 4);
    little(20'000, 4);
    little(1, 2);       // planes
    little(24, 2);      // bits per pixel
    little(0, 4);       // no compression
    little(0, 4);
    little(2835, 4);
    little(2835, 4);
    little(0, 4);
    little(0, 4);
    bytes.append(QByteArray(64, '\x7f'));
    return bytes;
}

QString linkTo(const TemporaryHome& home, const QString& target, const QString& relative)
{
    const QString link = home.filePath(relative);
    EXPECT_TRUE(QFile::link(target, link));
    return link;
}

// Keeps every worker of the shared pool busy until let go, so a thumbnail
// asked for meanwhile stays open however fast its file would decode.
//
// The workers share the semaphores they wait on: a worker may still be inside
// a release or an acquire after the test has gone on (the constructor has
// returned, or the pool was let go and the test ended), and a semaphore of the
// test's own stack or of this object would be gone under it. On a loaded
// machine that left a worker waiting for ever, and the process hung at exit
// waiting for the pool.
class HeldThreadPool {
public:
    HeldThreadPool()
        : m_workers(platform::WorkerPool::shared().maxThreads())
        , m_gate(std::make_shared<Gate>())
    {
        for (int worker = 0; worker < m_workers; ++worker)
            platform::WorkerPool::shared().start(std::make_unique<Hold>(m_gate));
        m_gate->running.acquire(m_workers);
    }
    ~HeldThreadPool() { letGo(); }
    HeldThreadPool(const HeldThreadPool&) = delete;
    HeldThreadPool& operator=(const HeldThreadPool&) = delete;

    void letGo()
    {
        m_gate->release.release(m_workers);
        m_workers = 0;
    }

private:
    struct Gate {
        QSemaphore running;
        QSemaphore release;
    };
    class Hold final : public platform::WorkerPool::Job {
    public:
        explicit Hold(std::shared_ptr<Gate> gate) : m_gate(std::move(gate)) {}
        void run() noexcept override
        {
            m_gate->running.release();
            m_gate->release.acquire();
        }

    private:
        std::shared_ptr<Gate> m_gate;
    };
    int m_workers;
    std::shared_ptr<Gate> m_gate;
};

class ThreatThumbnail : public testing::Test {
protected:
    ThreatThumbnail() { DesignSystem::prepareEngine(engine); }

    // A thumbnail as a row makes it, settled: its request has answered.
    std::unique_ptr<QQuickItem> thumbnailOf(const QString& path)
    {
        std::unique_ptr<QQuickItem> item = makeThumbnail(path);
        if (item)
            EXPECT_TRUE(testsupport::waitUntil([&] { return !loader(*item)->property("isLoading").toBool(); }));
        return item;
    }

    // A thumbnail as a row makes it, its request just sent.
    std::unique_ptr<QQuickItem> makeThumbnail(const QString& path)
    {
        QQmlComponent component(&engine);
        component.setData(QByteArrayLiteral("import Vuruvizid.Security\nSecurityThreatThumbnail { width: 32; height: 32 }"),
                          QUrl(QStringLiteral("qrc:/test/Thumbnail.qml")));
        EXPECT_TRUE(testsupport::waitUntil([&] { return !component.isLoading(); }));
        if (!component.isReady()) {
            ADD_FAILURE() << component.errorString().toStdString();
            return nullptr;
        }
        std::unique_ptr<QQuickItem> item(qobject_cast<QQuickItem*>(component.createWithInitialProperties(
            {{QStringLiteral("filePath"), path}})));
        EXPECT_TRUE(item) << component.errorString().toStdString();
        return item;
    }

    static QQuickItem* loader(const QQuickItem& thumbnail)
    {
        return thumbnail.findChild<QQuickItem*>(QStringLiteral("threatThumbnail"));
    }

    static bool showsPicture(const QQuickItem& thumbnail)
    {
        const auto* placeholder = thumbnail.findChild<QQuickItem*>(QStringLiteral("threatThumbnailPlaceholder"));
        const bool picture = thumbnail.property("hasImage").toBool();
        EXPECT_EQ(placeholder->isVisible(), !picture) << "the placeholder shows exactly when the picture does not";
        return picture;
    }

    TemporaryHome home;
    QQmlEngine engine;
};

} // namespace

TEST_F(ThreatThumbnail, ShowsThePictureOrThePlaceholder)
{
    struct Case {
        const char* what;
        std::function<QString(const TemporaryHome&)> path;
        bool picture;
    };
    const std::vector<Case> cases{
        {"a small PNG", [](const TemporaryHome& home) { return writePicture(home, QStringLiteral("Downloads/small.png")); }, true},
        {"a name with markup and URL characters",
         [](const TemporaryHome& home) { return writePicture(home, QStringLiteral("Downloads/<b>bill #1 %41?.png")); }, true},
        {"a link to a picture (followed to read it, as the service does)",
         [](const TemporaryHome& home) {
             return linkTo(home, writePicture(home, QStringLiteral("Pictures/linked.png")), QStringLiteral("Downloads/link.png"));
         }, true},
        {"a missing file", [](const TemporaryHome& home) { return home.filePath(QStringLiteral("Downloads/gone.png")); }, false},
        {"a link whose file is gone",
         [](const TemporaryHome& home) {
             return linkTo(home, home.filePath(QStringLiteral("Pictures/removed.png")), QStringLiteral("Downloads/dangling.png"));
         }, false},
        {"a text file named like a picture",
         [](const TemporaryHome& home) { return home.writeFile(QStringLiteral("Downloads/notes.png"), "just text"); }, false},
        {"a header announcing 20,000 × 20,000 pixels",
         [](const TemporaryHome& home) { return home.writeFile(QStringLiteral("Downloads/huge.bmp"), oversizedBitmap()); }, false},
        {"a folder", [](const TemporaryHome& home) { return home.filePath(QStringLiteral("Downloads")); }, false},
        {"no path", [](const TemporaryHome&) { return QString(); }, false},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        const std::unique_ptr<QQuickItem> thumbnail = thumbnailOf(testCase.path(home));
        ASSERT_TRUE(thumbnail);
        EXPECT_EQ(showsPicture(*thumbnail), testCase.picture);
    }
}

// An oversized picture is looked at off the main thread: the row is drawn
// while the request is still open, and the answer is the placeholder. The
// refusal, read from the header, is quick: a pool thread could finish it
// before the request awaits it, and the request would answer at once without
// showing where it ran. So the pool is held while the path is set; the row
// is made before, as in the test below.
TEST_F(ThreatThumbnail, AnOversizedPictureDoesNotHoldTheMainThread)
{
    const std::unique_ptr<QQuickItem> thumbnail = thumbnailOf(QString());
    ASSERT_TRUE(thumbnail);
    const QString path = home.writeFile(QStringLiteral("Downloads/huge.bmp"), oversizedBitmap());
    HeldThreadPool pool;
    thumbnail->setProperty("filePath", path);
    EXPECT_TRUE(loader(*thumbnail)->property("isLoading").toBool()) << "answered on the main thread";
    pool.letGo();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !loader(*thumbnail)->property("isLoading").toBool(); }));
    EXPECT_FALSE(showsPicture(*thumbnail));
}

// A row that shows another file before the first one's picture came shows
// the new file's state, never the late picture of the old one. The pool is
// held so the first picture is still being made when the path changes.
TEST_F(ThreatThumbnail, ALateAnswerForTheFormerPathIsDropped)
{
    const std::unique_ptr<QQuickItem> thumbnail = thumbnailOf(QString());
    ASSERT_TRUE(thumbnail);
    const QString first = writePicture(home, QStringLiteral("Downloads/first.png"));
    HeldThreadPool pool;
    thumbnail->setProperty("filePath", first);
    ASSERT_TRUE(loader(*thumbnail)->property("isLoading").toBool());
    thumbnail->setProperty("filePath", home.filePath(QStringLiteral("Downloads/gone.png")));
    pool.letGo();
    EXPECT_TRUE(testsupport::waitUntil([&] { return !loader(*thumbnail)->property("isLoading").toBool(); }));
    EXPECT_FALSE(showsPicture(*thumbnail));

    thumbnail->setProperty("filePath", writePicture(home, QStringLiteral("Downloads/second.png")));
    EXPECT_TRUE(testsupport::waitUntil([&] { return thumbnail->property("hasImage").toBool(); }));
    EXPECT_TRUE(showsPicture(*thumbnail));
}
