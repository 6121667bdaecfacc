// Keys held down in the large-and-old and duplicates reviews of the real
// application, delivered as a busy X11 display delivers a held key (each
// repeat a release and a press with one timestamp, neither marked as a
// repeat): a hold on "Remove Selected" opens the confirmation and leaves the
// files on disk, and a hold on a check box toggles it once.
#include "ReviewWindowTest.h"

#include "screens/review/CleanupDuplicatesDetailViewModel.h"
#include "screens/review/CleanupLargeOldDetailViewModel.h"
#include "shell/sidebar/SidebarViewModel.h"

#include "support/DisplayKeyboard.h"

#include <QPointer>

namespace {

using testsupport::DisplayKeyboard;
using testsupport::RepeatShape;

const std::vector<Qt::Key> pressingKeys = {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space};

class ReviewHeldKeyRender : public ReviewWindowTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(writeSparseFile(QStringLiteral("Videos/holiday.mkv"), 600'000'000));
        ASSERT_NO_FATAL_FAILURE(writeReportAndItsCopy());
        shell->home.writeFile(QStringLiteral("Documents/letter.txt"), "dear friend\n");
        ASSERT_NO_FATAL_FAILURE(showActive());
        keyboard = std::make_unique<DisplayKeyboard>(*shell->window());
        ASSERT_NO_FATAL_FAILURE(scanFromTheCleanupPage());
    }

    // The duplicates review, opened with Select All clicked: the report's
    // copy is selected, the first file kept. Null (and a failure) otherwise.
    CleanupDuplicatesDetailViewModel* duplicatesWithTheCopySelected()
    {
        auto* review = openReview<CleanupDuplicatesDetailViewModel>(QStringLiteral("Duplicate"),
                                                                    QStringLiteral("duplicatesGroupList"));
        if (!review)
            return nullptr;
        click(QStringLiteral("selectAllBox"));
        const bool selected = testsupport::waitUntil([&] { return review->selectedCount() == 1; });
        EXPECT_TRUE(selected) << "Select All selected " << review->selectedCount();
        return selected ? review : nullptr;
    }

    // Gives the keyboard's focus to the visible control named `name`.
    QQuickItem* focus(const QString& name)
    {
        QQuickItem* control = nullptr;
        EXPECT_TRUE(testsupport::waitUntil([&] { return (control = visibleItem(name)) != nullptr; })) << name.toStdString();
        if (!control)
            return nullptr;
        control->forceActiveFocus(Qt::TabFocusReason);
        EXPECT_TRUE(testsupport::waitUntil([&] { return control->hasActiveFocus(); })) << name.toStdString();
        return control;
    }

    // Whether the alert titled `title` shows.
    bool alertOpen(const QString& title) const
    {
        return visibleItem(QStringLiteral("alertTitle"),
                           [&](QQuickItem* item) { return item->property("text").toString() == title; })
               && visibleItem(QStringLiteral("alertPrimaryButton"));
    }

    // Holds `key` on "Remove Selected": the alert titled `alertTitle` opens
    // and stays open, nothing is cleaned; then Escape answers it with Cancel.
    void holdOnRemove(Qt::Key key, const QString& alertTitle, const QStringList& kept)
    {
        SCOPED_TRACE(testing::Message() << "held " << QTest::toString(key));
        ASSERT_TRUE(focus(QStringLiteral("reviewRemoveButton")));
        keyboard->hold(key, RepeatShape::UnmarkedPairs);
        const auto anyGone = [&] {
            return std::any_of(kept.begin(), kept.end(), [](const QString& path) { return !QFileInfo::exists(path); });
        };
        ASSERT_TRUE(testsupport::waitUntil([&] {
            return alertOpen(alertTitle) || shared().scanStatus() == ActionStatus::fixing || anyGone();
        })) << "the hold opened no alert";
        testsupport::processEventsFor(std::chrono::milliseconds(600));
        EXPECT_TRUE(alertOpen(alertTitle)) << "the held key answered the alert";
        EXPECT_NE(shared().scanStatus(), ActionStatus::fixing) << "the held key started the clean";
        for (const QString& path : kept)
            EXPECT_TRUE(QFileInfo::exists(path)) << "the held key deleted " << path.toStdString();
        keyboard->click(Qt::Key_Escape);
        ASSERT_TRUE(testsupport::waitUntil([&] { return !alertOpen(alertTitle); }));
        testsupport::processEventsFor(std::chrono::milliseconds(200));
        for (const QString& path : kept)
            EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
    }

    std::unique_ptr<DisplayKeyboard> keyboard;
};

} // namespace

TEST_F(ReviewHeldKeyRender, LargeOldRemoveSelectedHeldOpensTheAlertAndKeepsTheFile)
{
    const QString holiday = shell->home.filePath(QStringLiteral("Videos/holiday.mkv"));
    auto* review = openReview<CleanupLargeOldDetailViewModel>(QStringLiteral("Large"), QStringLiteral("largeOldGroupList"));
    ASSERT_NE(review, nullptr);
    click(QStringLiteral("largeOldGroupTitle")); // the videos' category
    ASSERT_TRUE(shell->waitForItem(QStringLiteral("largeOldFileList")));
    click(QStringLiteral("largeOldRowCheckbox"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return review->selectedCount() == 1; }));

    for (Qt::Key key : pressingKeys) {
        if (HasFatalFailure())
            return;
        holdOnRemove(key, QStringLiteral("Confirm Cleaning"), {holiday});
    }
    EXPECT_EQ(review->selectedCount(), 1);
}

// Space held on "Select All" and on a file's box in the duplicates review:
// each hold toggles the box once, and the box shows what the review holds.
TEST_F(ReviewHeldKeyRender, SpaceHeldOnSelectAllOrARowTogglesItOnce)
{
    auto* review = openReview<CleanupDuplicatesDetailViewModel>(QStringLiteral("Duplicate"),
                                                                QStringLiteral("duplicatesGroupList"));
    ASSERT_NE(review, nullptr);
    for (const QString& box : {QStringLiteral("selectAllBox"), QStringLiteral("duplicateRowCheckbox")}) {
        if (box == QLatin1String("duplicateRowCheckbox")) {
            click(QStringLiteral("duplicateGroupExpand"));
            ASSERT_TRUE(shell->waitForItem(QStringLiteral("duplicateFileList")));
            testsupport::processEventsFor(std::chrono::milliseconds(300));
        }
        for (int hold = 0; hold < 2; ++hold) {
            SCOPED_TRACE(testing::Message() << box.toStdString() << ", hold " << hold + 1);
            const int selectedBefore = review->selectedCount();
            int changes = 0;
            const QMetaObject::Connection counting = QObject::connect(
                review, &ReviewDetailViewModel::selectionChanged, review, [&, last = selectedBefore]() mutable {
                    changes += review->selectedCount() != last ? 1 : 0;
                    last = review->selectedCount();
                });
            ASSERT_TRUE(focus(box));
            keyboard->hold(Qt::Key_Space, RepeatShape::UnmarkedPairs, 16);
            testsupport::processEventsFor(std::chrono::milliseconds(300));
            QObject::disconnect(counting);
            // Once: from nothing selected to one copy, or back.
            EXPECT_EQ(changes, 1) << "toggled more than once";
            EXPECT_EQ(review->selectedCount(), selectedBefore == 0 ? 1 : 0);
            QQuickItem* shown = visibleItem(box);
            ASSERT_NE(shown, nullptr);
            if (box == QLatin1String("selectAllBox"))
                EXPECT_EQ(shown->property("isOn").toBool(), review->selectedCount() == 1) << "left in the wrong state";
        }
    }
    EXPECT_TRUE(QFileInfo::exists(shell->home.filePath(QStringLiteral("Pictures/report copy.pdf"))));
}

// The duplicates review: "Remove Selected" held with a copy selected.
TEST_F(ReviewHeldKeyRender, DuplicatesRemoveSelectedHeldOpensTheAlertAndKeepsTheFiles)
{
    const QString first = shell->home.filePath(QStringLiteral("Documents/a/report.pdf"));
    const QString copy = shell->home.filePath(QStringLiteral("Pictures/report copy.pdf"));
    auto* review = duplicatesWithTheCopySelected();
    ASSERT_NE(review, nullptr);
    ASSERT_TRUE(review->setsLosingEveryCopy().isEmpty());
    for (Qt::Key key : pressingKeys) {
        if (HasFatalFailure())
            return;
        holdOnRemove(key, QStringLiteral("Confirm Cleaning"), {first, copy});
    }
}

// The set's other copy moved away before the removal, as a person might in a
// file manager: the selection deletes every copy, and "Delete Every Copy?"
// held opens its alert and leaves both files.
TEST_F(ReviewHeldKeyRender, DeleteEveryCopyHeldOpensTheAlertAndKeepsTheFiles)
{
    const QString first = shell->home.filePath(QStringLiteral("Documents/a/report.pdf"));
    const QString copy = shell->home.filePath(QStringLiteral("Pictures/report copy.pdf"));
    auto* review = duplicatesWithTheCopySelected();
    ASSERT_NE(review, nullptr);
    const QString moved = shell->home.filePath(QStringLiteral("Elsewhere/report.pdf"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(moved).path()));
    ASSERT_TRUE(QFile::rename(first, moved));
    ASSERT_FALSE(review->setsLosingEveryCopy().isEmpty());
    for (Qt::Key key : pressingKeys) {
        if (HasFatalFailure())
            return;
        holdOnRemove(key, QStringLiteral("Delete Every Copy?"), {moved, copy});
    }
}
