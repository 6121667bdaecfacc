#pragma once

#include "screens/cleanup/CleanupSharedViewModel.h"
#include "screens/cleanup/CleanupViewModel.h"

#include "support/window/ShellHarness.h"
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
    }

    // A click at `at` inside `item`, its centre by default.
    void click(QQuickItem* item, QPointF at = QPointF(-1, -1))
    {
        ASSERT_NE(item, nullptr);
        if (at.x() < 0)
            at = QPointF(item->width() / 2, item->height() / 2);
        QTest::mouseClick(shell->window(), Qt::LeftButton, Qt::NoModifier, item->mapToScene(at).toPoint());
        testsupport::processEventsFor(std::chrono::milliseconds(150));
    }

    void click(const QString& objectName) { click(shell->waitForItem(objectName)); }

    CleanupSharedViewModel& shared() const { return *shell->cleanup().sharedViewModel(); }

    bool waitForStatus(ActionStatus status, int seconds = 60)
    {
        return testsupport::waitUntil([&] { return shared().scanStatus() == status; }, std::chrono::seconds(seconds));
    }

    QTemporaryDir systemRoot;
    std::unique_ptr<ShellHarness> shell;
};
