/*
 * Renders the junk review in the running application over a generated home and a separate system
 * root, steering it by clicks on named QML items. The setup writes Chrome and Firefox caches, a
 * Trash entry, ordinary documents and a system package cache, then takes manifests of both trees
 * before anything runs. After a scan, the review opens fully selected, is narrowed to the Chrome
 * subgroup and the Trash, and is cleaned. The manifests must then differ by exactly those two
 * files, each step saves a picture, and the run must end without QML warnings.
 */
#include "ReviewWindowTest.h"

#include "shell/sidebar/SidebarViewModel.h"

#include <QCoreApplication>

namespace {

// The real application on a virtual display over a generated home: a
// Cleanup scan, the junk review opened from the Cleanup page, a selection of
// two folders cleaned, each state kept as screens/review-junk-<state>.png.
class JunkReviewRender : public ReviewWindowTest {
protected:
    // Prefixes the state with junk- so the pictures of this review share one name stem.
    void picture(const QString& state) { ReviewWindowTest::picture(QStringLiteral("junk-") + state); }

    QQuickItem* inside(const QString& parent, const QString& child) const
    {
        return ShellHarness::find(shell->item(parent), child);
    }

    QString text(const QString& objectName) const
    {
        QQuickItem* item = shell->item(objectName);
        // Gives an empty string while the item does not exist yet, so waits can poll before the
        // page is built.
        return item ? item->property("text").toString() : QString();
    }
};

TEST_F(JunkReviewRender, SelectedFoldersAndNothingElseAreCleaned)
{
    const testsupport::TemporaryHome& home = shell->home;
    // The Chrome and Trash files are selected later, while the Firefox file is junk left
    // unselected that must survive the clean.
    const QString chrome = home.writeFile(QStringLiteral(".cache/google-chrome/Default/Cache/data_1"), QByteArray(40'000, 'c'));
    const QString firefox = home.writeFile(QStringLiteral(".cache/mozilla/firefox/profile/cache2/entry"), QByteArray(30'000, 'f'));
    const QString trash = home.writeFile(QStringLiteral(".local/share/Trash/files/old-notes.txt"), QByteArray(1'200, 't'));
    home.writeFile(QStringLiteral("Documents/letter.txt"), "dear friend\n");
    // A file name holding markup characters has to come through the scan and stay on disk like the
    // letter.
    home.writeFile(QStringLiteral("Documents/<img src=x>.txt"), "a name that is not markup\n");
    // A package cache under the system root that the later selection never includes, so the system
    // manifest must not change.
    QDir(systemRoot.path()).mkpath(QStringLiteral("var/cache/apt"));
    QFile systemCache(systemRoot.filePath(QStringLiteral("var/cache/apt/pkgcache.bin")));
    ASSERT_TRUE(systemCache.open(QIODevice::WriteOnly));
    systemCache.write(QByteArray(3'000, 's'));
    systemCache.close();

    const QString homePath = home.path();
    // The same folder list goes to both home manifests, before and after, so the two are taken
    // alike.
    const QStringList ownFolders{homePath + QStringLiteral("/.local/share/Redivodivi"),
                                 homePath + QStringLiteral("/.config"),
                                 homePath + QStringLiteral("/.cache/mesa_shader_cache"),
                                 homePath + QStringLiteral("/.cache/qtshadercache"),
                                 homePath + QStringLiteral("/.cache/") + QCoreApplication::applicationName()};
    const auto homeBefore = manifest(homePath, ownFolders);
    const auto systemBefore = manifest(systemRoot.path(), {});

    ASSERT_TRUE(shell->show());
    // Sidebar index 1 opens the page whose call to action is waited for next.
    shell->application->sidebar()->selectIndex(1);
    ASSERT_NE(shell->waitForItem(QStringLiteral("cleanupCallToAction")), nullptr);
    // The page is made asynchronously, and takes clicks once it has read the disk.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            const QString number = text(QStringLiteral("cleanupStatNumber"));
            return !number.isEmpty() && number != QStringLiteral("Zero");
        }));
    click(QStringLiteral("cleanupCallToAction"));
    ASSERT_TRUE(waitForStatus(ActionStatus::scanCompleted));

    // The junk card opens the review with everything selected.
    click(QStringLiteral("cleanupCard0"));
    ASSERT_NE(shell->waitForItem(QStringLiteral("junkList")), nullptr);
    EXPECT_TRUE(testsupport::waitUntil([&] { return text(QStringLiteral("reviewTitle")) == QStringLiteral("Junk Files Review"); }));
    // The expected button count is summed from the subgroups the scan reported, because the scan
    // may find more files than the three written here.
    std::int64_t foundFiles = 0;
    for (const auto& group : shared().junkGroups())
        for (const auto& subgroup : group.subgroups.value_or(std::vector<GroupedCleanupSnapshot::Group::Subgroup>{}))
            foundFiles += subgroup.count;
    EXPECT_GE(foundFiles, 3);
    // The review selects every group once its list is made, a moment after the
    // page shows; a loaded machine can draw that moment.
    const auto removeTitle = [&] { return shell->item(QStringLiteral("reviewRemoveButton"))->property("title").toString(); };
    const QString allSelected = QStringLiteral("Remove Selected (%1)").arg(foundFiles);
    EXPECT_TRUE(testsupport::waitUntil([&] { return removeTitle() == allSelected; })) << removeTitle().toStdString();
    picture(QStringLiteral("all"));

    // Nothing selected, then the Chrome cache and the Trash only.
    click(QStringLiteral("junkSelectAll"));
    EXPECT_TRUE(testsupport::waitUntil([&] {
        return shell->item(QStringLiteral("reviewRemoveButton"))->property("title").toString()
               == QStringLiteral("Remove Selected (0)");
    })) << shell->item(QStringLiteral("reviewRemoveButton"))->property("title").toString().toStdString();
    click(inside(QStringLiteral("junkGroup_application"), QStringLiteral("groupOpenArea")));
    ASSERT_NE(shell->waitForItem(QStringLiteral("junkSubgroup_applicationChrome")), nullptr);
    // Gives the expanded group's rows time to settle before clicking inside them.
    testsupport::processEventsFor(std::chrono::milliseconds(200));
    click(inside(QStringLiteral("junkSubgroup_applicationChrome"), QStringLiteral("subgroupTapArea")));
    picture(QStringLiteral("applications"));
    // The Trash chip switches the filter so that the Trash subgroup row appears, and its checkbox
    // then adds it as the second selection.
    click(QStringLiteral("filterChip_Category(trash)"));
    ASSERT_NE(shell->waitForItem(QStringLiteral("junkSubgroup_trash")), nullptr);
    testsupport::processEventsFor(std::chrono::milliseconds(200));
    click(inside(QStringLiteral("junkSubgroup_trash"), QStringLiteral("subgroupCheckbox")));
    EXPECT_TRUE(testsupport::waitUntil([&] {
        return shell->item(QStringLiteral("reviewRemoveButton"))->property("title").toString()
               == QStringLiteral("Remove Selected (2)");
    })) << shell->item(QStringLiteral("reviewRemoveButton"))->property("title").toString().toStdString();
    picture(QStringLiteral("selected"));

    click(QStringLiteral("reviewRemoveButton"));
    ASSERT_TRUE(waitForStatus(ActionStatus::fixCompleted));
    // The Trash has no folder left: its empty state.
    ASSERT_TRUE(testsupport::waitUntil([&] { return shell->item(QStringLiteral("junkEmptyState"))->isVisible(); }));
    EXPECT_EQ(text(QStringLiteral("emptyTitle")), QStringLiteral("No Trash Files found"));
    picture(QStringLiteral("cleaned"));

    // On disk: exactly the two selected folders' files are gone.
    EXPECT_FALSE(QFileInfo::exists(chrome));
    EXPECT_FALSE(QFileInfo::exists(trash));
    EXPECT_TRUE(QFileInfo::exists(firefox));
    // The before-snapshot minus the two selected files' relative paths is the only change the
    // clean may make to the home.
    auto expectedHome = homeBefore;
    expectedHome.erase(QDir(homePath).relativeFilePath(chrome));
    expectedHome.erase(QDir(homePath).relativeFilePath(trash));
    EXPECT_EQ(manifest(homePath, ownFolders), expectedHome);
    EXPECT_EQ(manifest(systemRoot.path(), {}), systemBefore);

    // Back goes to the Cleanup page.
    click(QStringLiteral("reviewBackButton"));
    ASSERT_NE(shell->waitForItem(QStringLiteral("cleanupCallToAction")), nullptr);
    EXPECT_TRUE(shell->application->qmlWarnings().isEmpty()) << shell->application->qmlWarnings().join('\n').toStdString();
}

} // namespace
