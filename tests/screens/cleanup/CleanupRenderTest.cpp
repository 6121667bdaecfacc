/*
 * Runs the real application over a generated home folder and walks the Cleanup page through idle,
 * scanning, scanned and cleaned. Each stage is saved as a picture, and the texts shown are checked
 * against the shared view model and the disk. manifest() snapshots the home before and after, so
 * the test can prove that the clean removed the planted junk files, and at most emptied junk
 * folders, without changing anything else. The fixture points the machine-wide junk root at a
 * temporary folder before it creates the harness, and unsets it on destruction.
 */
#include "screens/cleanup/CleanupSharedViewModel.h"
#include "screens/cleanup/CleanupViewModel.h"

#include "shared/formatting/Formatting.h"
#include "support/window/ShellHarness.h"
#include "shell/sidebar/SidebarViewModel.h"
#include "support/window/HiddenPainting.h"
#include "support/window/Pictures.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <sys/statvfs.h>

#include <gtest/gtest.h>

#include <map>

namespace {

// Every file and folder below `root` but those whose paths start with one of
// `leftOut` (the application's own folders):
// relative path -> size and content hash ("" for a folder).
std::map<QString, QString> manifest(const QString& root, const QStringList& leftOut)
{
    // The map is ordered by relative path. A regular file gets its size and SHA-256 hash. Folders,
    // symbolic links and files that fail to open get an empty value.
    std::map<QString, QString> entries;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Prefixes are compared with the absolute paths the iterator returns, so the leftOut
        // entries must be absolute paths under root.
        if (std::any_of(leftOut.begin(), leftOut.end(), [&](const QString& prefix) { return path.startsWith(prefix); }))
            continue;
        const QFileInfo info(path);
        QString value;
        if (info.isFile() && !info.isSymLink()) {
            QFile file(path);
            if (file.open(QIODevice::ReadOnly))
                value = QString::number(info.size()) + QLatin1Char(' ')
                        + QString::fromLatin1(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex());
        }
        // Keys are relative to root, so snapshots taken of the same root before and after compare
        // entry by entry.
        entries[QDir(root).relativeFilePath(path)] = value;
    }
    return entries;
}

// The real application on a virtual display over a generated home: the
// Cleanup page idle, scanning, with its findings and after "Clean Junk
// Files", each kept as screens/cleanup-<state>.png in the build folder.
class CleanupRender : public testing::Test {
protected:
    // The variable is set before the harness exists, so it is already in place when the harness
    // starts the application.
    CleanupRender()
    {
        // The machine-wide junk folders live in the test's own tree.
        qputenv("VURUVIZID_JUNK_SYSTEM_ROOT", systemRoot.path().toUtf8());
        shell = std::make_unique<ShellHarness>();
    }
    ~CleanupRender() override { qunsetenv("VURUVIZID_JUNK_SYSTEM_ROOT"); }

    // Three junk files are planted in cache and trash folders, and only their paths are returned,
    // since only they should disappear. There are also two non-junk kinds of file. One is a
    // letter. The other is a pair of identical 300'000-byte files in different folders, for
    // duplicates. A 500'000'000-byte sparse video is added as well, and its size is checked by
    // resize.
    QStringList writeHome()
    {
        const testsupport::TemporaryHome& home = shell->home;
        QStringList junk;
        junk << home.writeFile(QStringLiteral(".cache/google-chrome/Default/Cache/data_1"), QByteArray(40'000, 'c'))
             << home.writeFile(QStringLiteral(".cache/mozilla/firefox/profile/cache2/entry"), QByteArray(30'000, 'f'))
             << home.writeFile(QStringLiteral(".local/share/Trash/files/old-notes.txt"), QByteArray(1'200, 't'));
        home.writeFile(QStringLiteral("Documents/letter.txt"), "dear friend\n");
        const QByteArray copy(300'000, 'd');
        home.writeFile(QStringLiteral("Documents/a/report.pdf"), copy);
        home.writeFile(QStringLiteral("Pictures/report copy.pdf"), copy);
        QFile large(home.filePath(QStringLiteral("Videos/holiday.mkv")));
        EXPECT_TRUE(large.open(QIODevice::WriteOnly));
        EXPECT_TRUE(large.resize(500'000'000));  // sparse: large on paper only
        return junk;
    }

    QString picture(const QString& state)
    {
        // The 700 ms of event processing let the page settle before it is captured. The capture
        // must be 1202 by 762 and must have nothing painted in hidden items.
        testsupport::processEventsFor(std::chrono::milliseconds(700));
        const QImage image = testsupport::keepPicture(*shell->window(), QStringLiteral("cleanup-") + state);
        EXPECT_EQ(image.size(), QSize(1202, 762));
        testsupport::expectNothingPaintedHidden(shell->window()->contentItem(), state);
        return testsupport::picturePath(QStringLiteral("cleanup-") + state);
    }

    // A missing item reads as an empty text, so waitUntil can poll before the page has built the
    // item.
    QString text(const QString& objectName) const
    {
        QQuickItem* item = shell->item(objectName);
        return item ? item->property("text").toString() : QString();
    }

    void clickCallToAction()
    {
        shell->click(shell->waitForItem(QStringLiteral("cleanupCallToAction")));
    }

    bool waitForStatus(ActionStatus status)
    {
        return testsupport::waitUntil([&] { return shared().scanStatus() == status; });
    }

    CleanupSharedViewModel& shared() const { return *shell->cleanup().sharedViewModel(); }

    QTemporaryDir systemRoot;
    std::unique_ptr<ShellHarness> shell;
};

TEST_F(CleanupRender, ScanAndCleanJunkThroughThePage)
{
    const QStringList junk = writeHome();
    const QString homePath = shell->home.path();
    // The application's own folders, and the caches its drawing fills.
    const QStringList ownFolders{homePath + QStringLiteral("/.local/share/Redivodivi"),
                                 homePath + QStringLiteral("/.config"),
                                 homePath + QStringLiteral("/.cache/mesa_shader_cache"),
                                 homePath + QStringLiteral("/.cache/qtshadercache"),
                                 homePath + QStringLiteral("/.cache/") + QCoreApplication::applicationName()};
    // The snapshot is taken before the window shows, and the application's own and drawing folders
    // are left out, so writes made by drawing or saving settings are not counted as changes.
    const auto before = manifest(homePath, ownFolders);

    ASSERT_TRUE(shell->show());
    shell->application->sidebar()->selectIndex(1);
    ASSERT_TRUE(shell->waitForItem(QStringLiteral("cleanupCallToAction")));

    // Idle: the free space of the real volume, read with statvfs.
    // The page is made asynchronously, and the disk is read once it shows.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            const QString number = text(QStringLiteral("cleanupStatNumber"));
            return !number.isEmpty() && number != QStringLiteral("Zero");
        }));
    EXPECT_EQ(text(QStringLiteral("featureHeaderTitle")), QStringLiteral("Ready to Clean Your Computer?"));
    EXPECT_EQ(text(QStringLiteral("cleanupStatDescription")), QStringLiteral("Available Disk Space"));
    struct statvfs volume {};
    ASSERT_EQ(::statvfs("/", &volume), 0);
    // The expected text uses the same statvfs figures, f_bavail times f_frsize. The unit must
    // match exactly. The number may differ by 2% plus 0.1, because free space can change between
    // the two reads; for a number of 12.3 that allows about 0.35.
    const QString expected = formatUnsignedByteCount(std::uint64_t(volume.f_bavail) * volume.f_frsize, ByteCountStyle::file);
    EXPECT_EQ(text(QStringLiteral("cleanupStatUnit")), expected.section(QLatin1Char(' '), 1));
    EXPECT_NEAR(text(QStringLiteral("cleanupStatNumber")).toDouble(), expected.section(QLatin1Char(' '), 0, 0).toDouble(),
                expected.section(QLatin1Char(' '), 0, 0).toDouble() * 0.02 + 0.1);
    picture(QStringLiteral("idle"));

    // Scanning: the ring moves and the header counts.
    clickCallToAction();
    // Waiting for progress past 0.1 makes sure the ring and the header show a running scan before
    // they are checked and captured.
    ASSERT_TRUE(testsupport::waitUntil([&] { return shared().scanProgress() > 0.1; }));
    ASSERT_EQ(shared().scanStatus(), ActionStatus::scanning);
    EXPECT_TRUE(text(QStringLiteral("featureHeaderSubtitle")).startsWith(QStringLiteral("Please wait...")));
    EXPECT_GT(shell->item(QStringLiteral("cleanupRing"))->property("progress").toDouble(), 0.0);
    picture(QStringLiteral("scanning"));

    // Scanned: every category needs review.
    ASSERT_TRUE(waitForStatus(ActionStatus::scanCompleted));
    // The count is 3 because writeHome planted exactly three junk files.
    ASSERT_EQ(shared().cleanupScanData()->junkFilesCount, 3);
    for (const QString& card : {QStringLiteral("cleanupCard0"), QStringLiteral("cleanupCard1"), QStringLiteral("cleanupCard2")}) {
        QQuickItem* subtitle = ShellHarness::find(shell->item(card), QStringLiteral("cardSubtitle"));
        ASSERT_NE(subtitle, nullptr) << card.toStdString();
        EXPECT_TRUE(testsupport::waitUntil(
            [&] { return subtitle->property("text").toString() == QStringLiteral("Review Recommended"); }))
            << card.toStdString() << ": " << subtitle->property("text").toString().toStdString();
    }
    EXPECT_EQ(shell->item(QStringLiteral("cleanupCallToAction"))->property("title").toString(),
              QStringLiteral("Clean Junk Files"));
    picture(QStringLiteral("scanned"));

    // Cleaned: the junk is gone, and nothing else in the home changed.
    clickCallToAction();
    ASSERT_TRUE(waitForStatus(ActionStatus::fixCompleted));
    EXPECT_EQ(shared().cleanupScanData()->junkFilesCleaned, 3);
    EXPECT_EQ(text(QStringLiteral("cleanupStatDescription")), QStringLiteral("Has been Reclaimed"));
    picture(QStringLiteral("cleaned"));

    for (const QString& file : junk)
        EXPECT_FALSE(QFileInfo::exists(file)) << file.toStdString();
    auto expectedAfter = before;
    // The planted junk files are dropped from the before snapshot, because the clean is expected
    // to remove them.
    for (auto it = expectedAfter.begin(); it != expectedAfter.end();) {
        const QString path = homePath + QLatin1Char('/') + it->first;
        const bool junkOrInside = std::any_of(junk.begin(), junk.end(), [&](const QString& file) { return file == path; });
        it = junkOrInside ? expectedAfter.erase(it) : std::next(it);
    }
    auto after = manifest(homePath, ownFolders);
    // Emptying a junk folder may take its emptied sub-folders too.
    for (auto it = expectedAfter.begin(); it != expectedAfter.end();) {
        const bool junkFolder = it->second.isEmpty() && !after.count(it->first)
                                && (it->first.startsWith(QStringLiteral(".cache/"))
                                    || it->first.startsWith(QStringLiteral(".local/share/Trash/")));
        it = junkFolder ? expectedAfter.erase(it) : std::next(it);
    }
    // The comparison runs both ways: an expected entry that is gone or has a different size or
    // hash is a difference, and so is any entry that was not there before.
    QStringList differences;
    for (const auto& [path, value] : expectedAfter)
        if (!after.count(path) || after.at(path) != value)
            differences << QStringLiteral("changed or gone: ") + path;
    for (const auto& [path, value] : after)
        if (!expectedAfter.count(path))
            differences << QStringLiteral("new: ") + path;
    EXPECT_TRUE(differences.isEmpty()) << qPrintable(differences.join(QLatin1Char('\n')));
    // Any QML warning collected while the page ran fails the test and is printed.
    EXPECT_TRUE(shell->application->qmlWarnings().isEmpty()) << qPrintable(shell->application->qmlWarnings().join('\n'));
}

} // namespace
