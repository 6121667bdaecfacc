#include "screens/review/CleanupDuplicatesDetailViewModel.h"
#include "screens/review/CleanupLargeOldDetailViewModel.h"
#include "screens/cleanup/CleanupSharedViewModel.h"
#include "screens/cleanup/CleanupViewModel.h"

#include "shell/ShellHarness.h"
#include "shell/sidebar/SidebarViewModel.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <map>

namespace {

// Every file below `root` but those under `leftOut`: relative path -> size and hash.
std::map<QString, QString> manifest(const QString& root, const QStringList& leftOut)
{
    std::map<QString, QString> entries;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (std::any_of(leftOut.begin(), leftOut.end(), [&](const QString& prefix) { return path.startsWith(prefix); }))
            continue;
        const QFileInfo info(path);
        QString value = QString::number(info.size());
        QFile file(path);
        if (info.size() < 50'000'000 && file.open(QIODevice::ReadOnly))
            value += QLatin1Char(' ')
                     + QString::fromLatin1(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex());
        entries[QDir(root).relativeFilePath(path)] = value;
    }
    return entries;
}

QStringList localPaths(const std::vector<FileUrl>& urls)
{
    QStringList paths;
    for (const FileUrl& url : urls)
        paths << QString::fromStdString(url.path());
    return paths;
}

class ReviewRender : public testing::Test {
protected:
    ReviewRender()
    {
        qputenv("VURUVIZID_JUNK_SYSTEM_ROOT", systemRoot.path().toUtf8());
        shell = std::make_unique<ShellHarness>();
    }
    ~ReviewRender() override { qunsetenv("VURUVIZID_JUNK_SYSTEM_ROOT"); }

    // Two sets of copies (a document, a picture three times), two large
    // videos (sparse: large on paper only), an old document and a file that
    // is none of these.
    void writeHome()
    {
        const testsupport::TemporaryHome& home = shell->home;
        const QByteArray report(300'000, 'd');
        home.writeFile(QStringLiteral("Documents/a/report.pdf"), report);
        home.writeFile(QStringLiteral("Pictures/report copy.pdf"), report);
        QImage noise(420, 420, QImage::Format_RGB32);
        QRandomGenerator random(7);
        for (int y = 0; y < noise.height(); ++y)
            for (int x = 0; x < noise.width(); ++x)
                noise.setPixel(x, y, 0xFF000000u | (random.generate() & 0x3F7F7Fu) | 0x103020u);
        const QString beach = home.filePath(QStringLiteral("Pictures/beach.png"));
        QDir().mkpath(QFileInfo(beach).path());
        ASSERT_TRUE(noise.save(beach, "PNG"));
        ASSERT_GT(QFileInfo(beach).size(), 200'000);
        QFile picture(beach);
        ASSERT_TRUE(picture.open(QIODevice::ReadOnly));
        const QByteArray beachBytes = picture.readAll();
        home.writeFile(QStringLiteral("Pictures/2023/beach.png"), beachBytes);
        home.writeFile(QStringLiteral("Downloads/beach (1).png"), beachBytes);
        for (const auto& [name, size] : {std::pair{QStringLiteral("Videos/holiday.mkv"), 520'000'000LL},
                                         std::pair{QStringLiteral("Videos/trip <b>2019</b>.mov"), 610'000'000LL}}) {
            QFile large(home.filePath(name));
            QDir().mkpath(QFileInfo(large).path());
            ASSERT_TRUE(large.open(QIODevice::WriteOnly));
            ASSERT_TRUE(large.resize(size));
        }
        const QString old = home.writeFile(QStringLiteral("Documents/old/thesis.pdf"), QByteArray(40'000, 't'));
        const timespec twoYearsAgo{::time(nullptr) - 2 * 365 * 24 * 3600, 0};
        const timespec times[2] = {twoYearsAgo, twoYearsAgo};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(old).constData(), times, 0), 0);
        home.writeFile(QStringLiteral("Documents/letter.txt"), "dear friend\n");
    }

    QStringList ownFolders() const
    {
        const QString homePath = shell->home.path();
        return {homePath + QStringLiteral("/.local/share/Redivodivi"), homePath + QStringLiteral("/.config"),
                homePath + QStringLiteral("/.cache")};
    }

    void picture(const QString& name)
    {
        testsupport::processEventsFor(std::chrono::milliseconds(700));
        const QImage image = shell->window()->grabWindow();
        const QDir screens(qEnvironmentVariable("TEST_BINARY_DIR") + QStringLiteral("/screens"));
        QDir().mkpath(screens.path());
        const QString file = screens.filePath(QStringLiteral("review-") + name + QStringLiteral(".png"));
        EXPECT_TRUE(image.save(file)) << file.toStdString();
    }

    void click(QQuickItem* item, QPointF at = QPointF(-1, -1))
    {
        ASSERT_NE(item, nullptr);
        if (at.x() < 0)
            at = QPointF(item->width() / 2, item->height() / 2);
        QTest::mouseClick(shell->window(), Qt::LeftButton, Qt::NoModifier, item->mapToScene(at).toPoint());
        testsupport::processEventsFor(std::chrono::milliseconds(150));
    }

    void click(const QString& objectName) { click(shell->waitForItem(objectName)); }

    // The Cleanup card whose title starts with `title`.
    QQuickItem* card(const QString& title) const
    {
        for (int index = 0; index < 3; ++index) {
            QQuickItem* candidate = shell->item(QStringLiteral("cleanupCard") + QString::number(index));
            QQuickItem* titleItem = candidate ? ShellHarness::find(candidate, QStringLiteral("cardTitle")) : nullptr;
            if (titleItem && titleItem->property("text").toString().startsWith(title))
                return candidate;
        }
        return nullptr;
    }

    void openCleanupHome()
    {
        shell->application->sidebar()->selectIndex(1);
        ASSERT_TRUE(shell->waitForItem(QStringLiteral("cleanupCallToAction")));
        testsupport::processEventsFor(std::chrono::milliseconds(300));
    }

    template<typename Review>
    Review* openReview(const QString& cardTitle, const QString& listName)
    {
        EXPECT_TRUE(shell->waitForItem(QStringLiteral("cleanupCallToAction")));
        testsupport::processEventsFor(std::chrono::milliseconds(300));
        QQuickItem* target = card(cardTitle);
        EXPECT_NE(target, nullptr) << cardTitle.toStdString();
        if (!target)
            return nullptr;
        click(target);
        QQuickItem* list = shell->waitForItem(listName);
        EXPECT_NE(list, nullptr) << listName.toStdString();
        QQuickItem* page = list;
        while (page && !page->property("viewModel").value<Review*>())
            page = page->parentItem();
        return page ? page->property("viewModel").value<Review*>() : nullptr;
    }

    // Confirms the open alert with its destructive button.
    void confirm()
    {
        QQuickItem* button = shell->waitForItem(QStringLiteral("alertPrimaryButton"));
        ASSERT_NE(button, nullptr);
        testsupport::processEventsFor(std::chrono::milliseconds(300));
        click(button);
    }

    // After a clean, exactly `removed` are gone and nothing else changed.
    void expectOnlyRemoved(const std::map<QString, QString>& before, const QStringList& removed)
    {
        const QString homePath = shell->home.path();
        auto expected = before;
        for (const QString& path : removed) {
            EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
            expected.erase(QDir(homePath).relativeFilePath(path));
        }
        const auto after = manifest(homePath, ownFolders());
        QStringList differences;
        for (const auto& [path, value] : expected)
            if (!after.count(path) || after.at(path) != value)
                differences << QStringLiteral("changed or gone: ") + path;
        for (const auto& [path, value] : after)
            if (!expected.count(path))
                differences << QStringLiteral("new: ") + path;
        EXPECT_TRUE(differences.isEmpty()) << differences.join(QLatin1Char('\n')).toStdString();
    }

    bool waitForStatus(ActionStatus status, int seconds = 60)
    {
        return testsupport::waitUntil([&] { return shared().scanStatus() == status; }, std::chrono::seconds(seconds));
    }

    CleanupSharedViewModel& shared() const { return *shell->application->cleanup().sharedViewModel(); }

    QTemporaryDir systemRoot;
    std::unique_ptr<ShellHarness> shell;
};

} // namespace

TEST_F(ReviewRender, DuplicatesAndLargeOldReviewsDeleteExactlyTheSelection)
{
    writeHome();
    ASSERT_TRUE(shell->show());
    openCleanupHome();
    click(QStringLiteral("cleanupCallToAction"));
    ASSERT_TRUE(waitForStatus(ActionStatus::scanCompleted));
    testsupport::processEventsFor(std::chrono::milliseconds(300));
    ASSERT_EQ(shared().duplicateGroups().size(), 2u);
    const auto before = manifest(shell->home.path(), ownFolders());

    // Duplicates: the list, an open set, everything selected, then cleaned.
    auto* duplicates = openReview<CleanupDuplicatesDetailViewModel>(QStringLiteral("Duplicate"),
                                                                    QStringLiteral("duplicatesGroupList"));
    ASSERT_NE(duplicates, nullptr);
    ASSERT_EQ(duplicates->groups().size(), 2u);
    picture(QStringLiteral("duplicates-list"));
    click(QStringLiteral("duplicateGroupExpand"));
    ASSERT_TRUE(shell->waitForItem(QStringLiteral("duplicateFileList")));
    picture(QStringLiteral("duplicates-expanded"));
    click(QStringLiteral("selectAllBox"));
    ASSERT_GT(duplicates->selectedCount(), 0);
    EXPECT_TRUE(duplicates->setsLosingEveryCopy().isEmpty()) << "each set's first copy is never listed";
    const QStringList duplicateSelection = localPaths(duplicates->selectedFileURLs());
    picture(QStringLiteral("duplicates-selected"));
    click(QStringLiteral("reviewRemoveButton"));
    picture(QStringLiteral("duplicates-confirm"));
    confirm();
    ASSERT_TRUE(waitForStatus(ActionStatus::fixCompleted));
    picture(QStringLiteral("duplicates-cleaned"));
    expectOnlyRemoved(before, duplicateSelection);

    // Back on the Cleanup page, through the review's own back button.
    click(QStringLiteral("reviewBackButton"));

    // Large and old: the five categories, the videos opened, one selected, cleaned.
    const auto beforeLargeOld = manifest(shell->home.path(), ownFolders());
    auto* largeOld = openReview<CleanupLargeOldDetailViewModel>(QStringLiteral("Large"),
                                                               QStringLiteral("largeOldGroupList"));
    ASSERT_NE(largeOld, nullptr);
    ASSERT_EQ(largeOld->groups().size(), 5u);
    picture(QStringLiteral("large-old-list"));
    click(QStringLiteral("largeOldGroupTitle")); // the videos' card opens their category
    ASSERT_TRUE(shell->waitForItem(QStringLiteral("largeOldFileList")));
    EXPECT_EQ(largeOld->activeFilter(), LargeOldFilterButtonID::of(LargeAndOldFileCategory::video));
    testsupport::processEventsFor(std::chrono::milliseconds(300));
    QQuickItem* firstBox = shell->waitForItem(QStringLiteral("largeOldRowCheckbox"));
    click(firstBox);
    ASSERT_EQ(largeOld->selectedCount(), 1);
    const QStringList largeOldSelection = localPaths(largeOld->selectedFileURLs());
    picture(QStringLiteral("large-old-selected"));
    click(QStringLiteral("reviewRemoveButton"));
    confirm();
    ASSERT_TRUE(waitForStatus(ActionStatus::fixCompleted));
    picture(QStringLiteral("large-old-cleaned"));
    expectOnlyRemoved(beforeLargeOld, largeOldSelection);
}
