#pragma once

#include "screens/cleanup/CleanupSharedViewModel.h"
#include "screens/cleanup/CleanupViewModel.h"
#include "shell/sidebar/SidebarViewModel.h"

#include "support/window/ShellHarness.h"
#include "support/window/HiddenPainting.h"
#include "support/window/Pictures.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

// The real application on a virtual display over a generated home, with the
// machine-wide junk folders looked for in a folder of the test's own: what
// the review render tests share. Pictures go to
// screens/review-<name>.png in the build folder.
class ReviewWindowTest : public testing::Test {
protected:
    ReviewWindowTest()
    {
        qputenv("VURUVIZID_JUNK_SYSTEM_ROOT", systemRoot.path().toUtf8());
        shell = std::make_unique<ShellHarness>();
    }
    ~ReviewWindowTest() override { qunsetenv("VURUVIZID_JUNK_SYSTEM_ROOT"); }

    // A file of `bytes` below the home that takes no room on disk: large on
    // paper only.
    void writeSparseFile(const QString& relativePath, qint64 bytes) const
    {
        QFile file(shell->home.filePath(relativePath));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(bytes));
    }

    // A document and, in another folder, its copy: one set of duplicates.
    void writeReportAndItsCopy() const
    {
        const QByteArray report(300'000, 'd');
        shell->home.writeFile(QStringLiteral("Documents/a/report.pdf"), report);
        shell->home.writeFile(QStringLiteral("Pictures/report copy.pdf"), report);
    }

    // Shows the window and waits until it is active: keys go to it.
    void showActive()
    {
        ASSERT_TRUE(shell->show());
        shell->window()->requestActivate();
        ASSERT_TRUE(testsupport::waitUntil([&] { return shell->window()->isActive(); }));
    }

    // The Cleanup page, chosen in the sidebar.
    void openCleanupHome()
    {
        shell->application->sidebar()->selectIndex(1);
        ASSERT_TRUE(shell->waitForItem(QStringLiteral("cleanupCallToAction")));
        testsupport::processEventsFor(std::chrono::milliseconds(300));
    }

    // The Cleanup page, scanned by a click on its button.
    void scanFromTheCleanupPage()
    {
        ASSERT_NO_FATAL_FAILURE(openCleanupHome());
        click(QStringLiteral("cleanupCallToAction"));
        ASSERT_TRUE(waitForStatus(ActionStatus::scanCompleted));
        testsupport::processEventsFor(std::chrono::milliseconds(300));
    }

    // Every file below `root` but those under `leftOut` (the application's
    // own folders): relative path -> size and, below 50 MB, content hash.
    static std::map<QString, QString> manifest(const QString& root, const QStringList& leftOut)
    {
        std::map<QString, QString> entries;
        QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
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

    void picture(const QString& name)
    {
        testsupport::processEventsFor(std::chrono::milliseconds(700));
        testsupport::keepPicture(*shell->window(), QStringLiteral("review-") + name);
        testsupport::expectNothingPaintedHidden(shell->window()->contentItem(), name);
    }

    // A click at `at` inside `item`, its centre by default.
    void click(QQuickItem* item, QPointF at = QPointF(-1, -1))
    {
        shell->click(item, at);
        testsupport::processEventsFor(std::chrono::milliseconds(150));
    }

    void click(const QString& objectName) { click(shell->waitForItem(objectName)); }

    CleanupSharedViewModel& shared() const { return *shell->cleanup().sharedViewModel(); }

    bool waitForStatus(ActionStatus status)
    {
        return testsupport::waitUntil([&] { return shared().scanStatus() == status; });
    }

    // Runs `start` and waits for the clean it starts to complete. After an
    // earlier clean the status already reads "fix completed", so the status
    // alone cannot tell this clean's end: the flow must pass through
    // "fixing" after `start` first.
    bool cleanAndWait(const std::function<void()>& start)
    {
        bool began = false;
        const QMetaObject::Connection watch =
            QObject::connect(&shared(), &CleanupSharedViewModel::scanStatusChanged,
                             [&] { began = began || shared().scanStatus() == ActionStatus::fixing; });
        start();
        const bool ended = testsupport::waitUntil(
            [&] { return began && shared().scanStatus() == ActionStatus::fixCompleted; });
        QObject::disconnect(watch);
        return ended;
    }

    // The visible item named `name` (that `matches`, if given): a page that
    // is hidden but kept can hold another of the same name.
    QQuickItem* visibleItem(const QString& name, const std::function<bool(QQuickItem*)>& matches = {}) const
    {
        QQuickItem* found = nullptr;
        std::function<void(QQuickItem*)> visit = [&](QQuickItem* item) {
            if (found || !item->isVisible())
                return;
            if (item->objectName() == name && (!matches || matches(item))) {
                found = item;
                return;
            }
            for (QQuickItem* child : item->childItems())
                visit(child);
        };
        visit(shell->window()->contentItem());
        return found;
    }

    // The Cleanup card whose title starts with `cardTitle`, once the results
    // show it; null (and a failure) when none does.
    QQuickItem* cleanupCardTitled(const QString& cardTitle) const
    {
        QQuickItem* card = nullptr;
        testsupport::waitUntil([&] {
            for (int index = 0; index < 3 && !card; ++index) {
                QQuickItem* candidate = shell->item(QStringLiteral("cleanupCard") + QString::number(index));
                QQuickItem* title = candidate ? ShellHarness::find(candidate, QStringLiteral("cardTitle")) : nullptr;
                if (title && title->property("text").toString().startsWith(cardTitle))
                    card = candidate;
            }
            return card != nullptr;
        });
        EXPECT_NE(card, nullptr) << cardTitle.toStdString();
        return card;
    }

    // The review of the Cleanup card whose title starts with `cardTitle`,
    // opened by a click on the card.
    template<typename Review>
    Review* openReview(const QString& cardTitle, const QString& listName)
    {
        QQuickItem* card = cleanupCardTitled(cardTitle);
        if (!card)
            return nullptr;
        click(card);
        return reviewOnScreen<Review>(listName);
    }

    // The review model of the page that shows the list `listName`. The page
    // is made asynchronously: its list can be in the window a moment before
    // the page's own properties are set, and its review reads the findings
    // only once the page hands it its host, so this waits for all three.
    template<typename Review>
    Review* reviewOnScreen(const QString& listName)
    {
        QQuickItem* list = shell->waitForItem(listName);
        EXPECT_NE(list, nullptr) << listName.toStdString();
        Review* review = nullptr;
        testsupport::waitUntil([&] {
            for (QQuickItem* page = list; page && !review; page = page->parentItem())
                review = page->property("viewModel").value<Review*>();
            if constexpr (requires { review->host(); })
                return review != nullptr && review->host() != nullptr;
            else
                return review != nullptr; // made with its host
        });
        return review;
    }

    QTemporaryDir systemRoot;
    std::unique_ptr<ShellHarness> shell;
};
