/*
 * Tests the popover's storage page from its model outward: the initial model and its raw-value
 * round trips, the step look's tables for locks, statuses, links, icons, hover, open actions and
 * totals, the overview card's placeholders, progress and segments, the page view model over
 * MockStorageService, and CleanupStorageService over fixed scanners or over the system scanners in
 * a temporary home. The view-model tests call startScan and then spin the Qt event loop through
 * waitUntil until moduleState reaches ScanCompleted before they read the steps. The measurer tests
 * check folderBytes against real files, a symbolic link and mounts.
 */
#include "MockStorageService.h"

#include "support/cleanup/CleanupTestTree.h"
#include "support/Privilege.h"

#include "popover/CleanupStorageService.h"
#include "popover/MenuPopoverStorageOverviewCardViewModel.h"
#include "popover/MenuPopoverStorageStepLook.h"
#include "popover/MenuPopoverStorageViewModel.h"
#include "popover/StorageCategoryMeasurer.h"
#include "shared/formatting/Formatting.h"
#include "shared/model/JunkFileCategory.h"
#include "support/QtTestLoop.h"
#include "support/TemporaryHome.h"
#include "support/fakes/FixedDisk.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <sys/mount.h>
#include <sys/stat.h>

namespace {

using namespace std::chrono_literals;
using namespace MenuPopoverStorageStepLook;
using S = StorageStepState;
using M = StorageModuleState;

TEST(PopoverStorageModelTest, InitialModelAndRawValues)
{
    // The initial model holds the four steps with junkFiles first and trashBin last, sits in the
    // Initial module state and has no scan results.
    const auto& initial = MenuPopoverStorageModel::initial();
    EXPECT_EQ(initial.moduleState, M::Initial);
    ASSERT_EQ(initial.steps.size(), 4u);
    EXPECT_EQ(initial.steps[0].id, StorageStepID::junkFiles);
    EXPECT_EQ(initial.steps[3].id, StorageStepID::trashBin);
    EXPECT_FALSE(initial.scanResults);
    // Every step id and every category type must map to a raw string and back to itself, and the
    // capitalised spelling below is not a raw value.
    for (const auto id : allStorageSteps())
        EXPECT_EQ(storageStepIDFrom(rawValue(id)), id);
    EXPECT_FALSE(storageStepIDFrom(QStringLiteral("JunkFiles")));
    for (const auto type : allStorageCategories())
        EXPECT_EQ(storageCategoryTypeFrom(rawValue(type)), type);
    EXPECT_EQ(title(StorageStepID::duplicates), QStringLiteral("Files Duplicate"));
    EXPECT_EQ(title(StorageStepID::largeAndOld), QStringLiteral("Large & Old Files"));
    // The trash step has no detail page of its own: its review opens the junk-files trash detail.
    EXPECT_EQ(reviewRoute(StorageStepID::trashBin),
              Routes::Cleanup::Route::detailOf(Routes::Cleanup::Detail::junkFilesTrash));
    EXPECT_EQ(reviewRoute(StorageStepID::largeAndOld),
              Routes::Cleanup::Route::detailOf(Routes::Cleanup::Detail::largeAndOldFiles));
    EXPECT_EQ(color(StorageCategoryType::trashBin), QColor(0xBE, 0x32, 0x7F));
}

TEST(PopoverStorageModelTest, StepChangesKeepPayloadsAndRecalculate)
{
    MenuPopoverStorageModel model = MenuPopoverStorageModel::initial();
    model.setStepState(S::Dirty, StorageStepID::junkFiles, StorageStepPayload{100});
    // Changing only the state keeps the payload set before it, so a step that goes back to
    // scanning still carries its 100 bytes.
    model.setStepState(S::Scanning, StorageStepID::junkFiles);
    EXPECT_EQ(model.steps[0].payload, StorageStepPayload{100});
    model.recalculateReclaimableBytes(); // no results: nothing
    EXPECT_FALSE(model.scanResults);
    // Results must exist before a recalculation writes to them; then reclaimableBytes becomes the
    // sum of the step payloads, 100 + 50 = 150.
    model.scanResults = StorageScanResults{};
    model.setStepState(S::Dirty, StorageStepID::trashBin, StorageStepPayload{50});
    model.recalculateReclaimableBytes();
    EXPECT_EQ(model.scanResults->reclaimableBytes, 150);
}

TEST(PopoverStorageStepsTest, LockTable)
{
    struct Case {
        S::Value state;
        M::Value module;
        bool locked;
    };
    // A step is locked while it is scanning or fixing, whatever the module state; an Initial step
    // is locked only while a module scan runs, and Dirty or ScanCompleted steps stay open during a
    // scan.
    for (const Case& c : {Case{S::Initial, M::Initial, false}, Case{S::Initial, M::ScanInProgress, true},
                          Case{S::Initial, M::ScanCompleted, false}, Case{S::Initial, M::ScanFailed, false},
                          Case{S::Scanning, M::ScanCompleted, true}, Case{S::Fixing, M::Initial, true},
                          Case{S::Dirty, M::ScanInProgress, false}, Case{S::ScanCompleted, M::ScanInProgress, false}})
        EXPECT_EQ(isInteractionLocked(c.state, c.module), c.locked) << int(c.state) << " " << int(c.module);
}

TEST(PopoverStorageStepsTest, StatusTable)
{
    struct Case {
        S::Value state;
        const char* text;
        DSColor::Text role;
        bool rowTrailing;
    };
    const Case cases[] = {
        {S::Initial, "Scan needed", DSColor::Text::SubheaderDark, false},
        {S::Scanning, "Scanning...", DSColor::Text::SubheaderDark, false},
        {S::ScanCompleted, "Clean", DSColor::Text::Positive, true},
        {S::ScanFailed, "Failed", DSColor::Text::Critical, false},
        {S::Fixing, "Removing...", DSColor::Text::SubheaderDark, false},
        {S::FixCompleted, "Clean", DSColor::Text::Positive, true},
        {S::FixFailed, "Failed", DSColor::Text::Critical, false},
    };
    // Each state shows the same text and colour on a card and in a row; a card's status is never
    // trailing, while a row's status trails only for the two "Clean" states.
    for (const Case& c : cases) {
        const auto card = status(c.state, Presentation::card);
        const auto row = status(c.state, Presentation::row);
        EXPECT_EQ(card.text, QString::fromLatin1(c.text));
        EXPECT_EQ(card.colorRole, c.role);
        EXPECT_FALSE(card.trailing);
        EXPECT_EQ(row.text, QString::fromLatin1(c.text));
        EXPECT_EQ(row.trailing, c.rowTrailing);
    }
    // A Dirty step shows no status word on the card, because its link takes that place.
    EXPECT_TRUE(status(S::Dirty, Presentation::card).text.isEmpty());
}

TEST(PopoverStorageStepsTest, LinksIconsAndHover)
{
    // For a Dirty step, junk files and trash get a fix link and the other two get a review link; a
    // step that scanned clean has no action.
    EXPECT_EQ(link(StorageStepID::junkFiles, S::Dirty), (Link{QStringLiteral("Clean now"), LinkAction::fix}));
    EXPECT_EQ(link(StorageStepID::largeAndOld, S::Dirty), (Link{QStringLiteral("Review"), LinkAction::review}));
    EXPECT_EQ(link(StorageStepID::duplicates, S::Dirty), (Link{QStringLiteral("Review"), LinkAction::review}));
    EXPECT_EQ(link(StorageStepID::trashBin, S::Dirty), (Link{QStringLiteral("Clean"), LinkAction::fix}));
    EXPECT_EQ(link(StorageStepID::junkFiles, S::ScanCompleted).action, LinkAction::none);

    EXPECT_EQ(iconName(StorageStepID::junkFiles, S::Scanning), QStringLiteral("menu_popover_storage_icon_progress"));
    EXPECT_EQ(iconName(StorageStepID::trashBin, S::FixCompleted), QStringLiteral("menu_popover_storage_icon_trash_clean"));
    EXPECT_EQ(iconName(StorageStepID::largeAndOld, S::Dirty), QStringLiteral("menu_popover_storage_icon_large_old"));

    // A card highlights on hover only for a Dirty step, while a row highlights a completed step
    // too; with the third argument set, or without hover, nothing is highlighted.
    EXPECT_TRUE(hoverHighlight(true, S::Dirty, false, Presentation::card));
    EXPECT_FALSE(hoverHighlight(true, S::ScanCompleted, false, Presentation::card));
    EXPECT_TRUE(hoverHighlight(true, S::ScanCompleted, false, Presentation::row));
    EXPECT_FALSE(hoverHighlight(true, S::Dirty, true, Presentation::row));
    EXPECT_FALSE(hoverHighlight(false, S::Dirty, false, Presentation::card));
}

TEST(PopoverStorageStepsTest, OpenActionAndTotals)
{
    // Only a Dirty step with bytes opens its review; a clean step or one without a payload opens
    // the Cleanup home.
    EXPECT_EQ(openAction({StorageStepID::junkFiles, S::Dirty, StorageStepPayload{5}}), OpenAction::review);
    EXPECT_EQ(openAction({StorageStepID::junkFiles, S::ScanCompleted, StorageStepPayload{0}}), OpenAction::home);
    EXPECT_EQ(openAction({StorageStepID::junkFiles, S::Initial, std::nullopt}), OpenAction::home);
    // Only present payloads count, so the total is 5 + 7 = 12 and the Initial step without a
    // payload adds nothing.
    EXPECT_EQ(totalReclaimable({{StorageStepID::junkFiles, S::Dirty, StorageStepPayload{5}},
                                {StorageStepID::largeAndOld, S::Initial, std::nullopt},
                                {StorageStepID::trashBin, S::Dirty, StorageStepPayload{7}}}),
              12);
    // splitSize parts the formatted size into a number without spaces and a unit, and even zero
    // bytes keep the GB unit.
    const auto parts = splitSize(2'547'000'000);
    EXPECT_FALSE(parts.number.isEmpty());
    EXPECT_FALSE(parts.unit.isEmpty());
    EXPECT_FALSE(parts.number.contains(QLatin1Char(' ')));
    EXPECT_EQ(splitSize(0).unit, QStringLiteral("GB"));
}

TEST(PopoverStorageOverviewTest, PlaceholdersWithoutFigures)
{
    // Without a disk reading and without results, every figure falls back to "... GB", there is no
    // scan date and the bar is empty.
    MenuPopoverStorageOverviewCardViewModel card(std::nullopt, std::nullopt);
    EXPECT_EQ(card.usedSpace(), QStringLiteral("... GB"));
    EXPECT_EQ(card.totalSpace(), QStringLiteral("... GB"));
    EXPECT_EQ(card.usageText(), QStringLiteral("Used ... GB of ... GB available"));
    EXPECT_TRUE(card.lastScanDate().isEmpty());
    EXPECT_EQ(card.progress(), 0.0);
    for (const auto& category : card.categories())
        EXPECT_EQ(category.size, QStringLiteral("... GB"));
}

TEST(PopoverStorageOverviewTest, ProgressFromTheDisk)
{
    struct Case {
        DiskSpace disk;
        double progress;
    };
    // Progress is used over total, so 192 used of 256 gives 0.75; a zero total gives 0 rather than
    // a division by zero, even with 5 bytes reported as used.
    for (const Case& c : {Case{{64, 192, 256}, 0.75}, Case{{256, 0, 256}, 0.0}, Case{{0, 256, 256}, 1.0},
                          Case{{0, 0, 0}, 0.0}, Case{{0, 5, 0}, 0.0}}) {
        MenuPopoverStorageOverviewCardViewModel card(c.disk, std::nullopt);
        EXPECT_DOUBLE_EQ(card.progress(), c.progress);
    }
}

TEST(PopoverStorageOverviewTest, CategoriesAndSegmentsOfResults)
{
    auto results = MockStorageService::demonstrationResults();
    results.scanDate = QDateTime(QDate(2026, 3, 7), QTime(10, 0));
    MenuPopoverStorageOverviewCardViewModel card(std::nullopt, results);
    // The scan date is printed as day, month and year, so 7 March 2026 at 10:00 reads
    // "07/03/2026".
    EXPECT_EQ(card.lastScanDate(), QStringLiteral("07/03/2026"));
    std::map<StorageCategoryType, QString> sizes;
    for (const auto& category : card.categories())
        sizes[category.type] = category.size;
    // Downloads and desktop read "0 GB" here, and applications use the same file-style byte
    // formatting as the rest of the program.
    EXPECT_EQ(sizes[StorageCategoryType::downloads], QStringLiteral("0 GB"));
    EXPECT_EQ(sizes[StorageCategoryType::desktop], QStringLiteral("0 GB"));
    EXPECT_EQ(sizes[StorageCategoryType::applications], formatByteCount(48'300'000'000, ByteCountStyle::file));
    // The demonstration results yield six segments in this order, and a segment is still listed
    // when its fraction is 0.
    const auto segments = MenuPopoverStorageOverviewCardViewModel::segmentsOf(results);
    ASSERT_EQ(segments.size(), 6u);
    EXPECT_EQ(segments[0].type, StorageCategoryType::other);
    EXPECT_EQ(segments[1].type, StorageCategoryType::applications);
    EXPECT_EQ(segments[2].type, StorageCategoryType::documents);
    EXPECT_EQ(segments[3].type, StorageCategoryType::trashBin);
    EXPECT_EQ(segments[5].fraction, 0.0);

    // Removing a category removes its segment, so the segment count follows the categories in the
    // results and no categories means no segments.
    results.categories.erase(StorageCategoryType::downloads);
    EXPECT_EQ(MenuPopoverStorageOverviewCardViewModel::segmentsOf(results).size(), 5u);
    results.categories.clear();
    EXPECT_TRUE(MenuPopoverStorageOverviewCardViewModel::segmentsOf(results).empty());
}

// The page over the simulated service: its states arrive in order, and a
// review hands the matching Cleanup page to the main window.
TEST(PopoverStorageViewModelTest, SimulatedScanAndCleaning)
{
    // Its disk has 156 used of 256, and the callback records each Cleanup route that the page asks
    // the main window to open.
    auto service = std::make_shared<MockStorageService>(0.01);
    std::vector<Routes::Cleanup::Route> opened;
    MenuPopoverStorageViewModel page(service, DiskSpace{100, 156, 256},
                                     [&](Routes::Cleanup::Route route) { opened.push_back(route); });
    EXPECT_EQ(page.model(), MenuPopoverStorageModel::initial());
    EXPECT_TRUE(page.showsStartButton());
    // Starting the scan disables the start button at once, before any step has reported back.
    page.startScan();
    EXPECT_FALSE(page.startEnabled());
    ASSERT_TRUE(testsupport::waitUntil([&] { return page.moduleState() == M::ScanCompleted; }));
    EXPECT_FALSE(page.showsStartButton());
    // The mock's scan reports 4.68 GB to reclaim in total.
    EXPECT_EQ(page.model().scanResults->reclaimableBytes, 4'680'000'000);
    EXPECT_TRUE(page.overview()->hasResults());

    // fix takes the step's raw name; the step turns Fixing at once and FixCompleted only later,
    // through the event loop.
    page.fix(QStringLiteral("junkFiles"));
    EXPECT_EQ(page.model().steps[0].state, S::Fixing);
    ASSERT_TRUE(testsupport::waitUntil([&] { return page.model().steps[0].state == S::FixCompleted; }));
    // Fixing the junk subtracts its bytes from the reclaimable total, 4,680,000,000 -
    // 2,547,000,000 = 2,133,000,000, while junkBytes keeps the scanned figure.
    EXPECT_EQ(page.model().scanResults->reclaimableBytes, 2'133'000'000);
    EXPECT_EQ(page.model().scanResults->junkBytes, 2'547'000'000);

    page.review(QStringLiteral("duplicates"));
    page.open(QStringLiteral("largeAndOld")); // nothing to reclaim: the Cleanup home
    page.open(QStringLiteral("trashBin"));
    ASSERT_EQ(opened.size(), 3u);
    // A review opens the matching detail, largeAndOld with nothing to reclaim falls back to the
    // home, and the trash opens the junk-files trash detail.
    EXPECT_EQ(opened[0], Routes::Cleanup::Route::detailOf(Routes::Cleanup::Detail::duplicates));
    EXPECT_EQ(opened[1], Routes::Cleanup::Route::home());
    EXPECT_EQ(opened[2], Routes::Cleanup::Route::detailOf(Routes::Cleanup::Detail::junkFilesTrash));
}

// A page that has scanned offers "Scan Again"; the rescan keeps the old
// figures and their date until it replaces them. The disk read again when
// the popover shows again reaches the overview.
TEST(PopoverStorageViewModelTest, ScansAgainAndFollowsTheDisk)
{
    auto service = std::make_shared<MockStorageService>(0.01);
    MenuPopoverStorageViewModel page(service, DiskSpace{100, 156, 256}, {});
    // A page that has never scanned offers the start button instead of a rescan.
    EXPECT_FALSE(page.offersRescan());
    page.startScan();
    EXPECT_FALSE(page.offersRescan()) << "not while the scan runs";
    ASSERT_TRUE(testsupport::waitUntil([&] { return page.moduleState() == M::ScanCompleted; }));
    EXPECT_TRUE(page.offersRescan());
    const QString firstDate = page.overview()->lastScanDate();
    EXPECT_FALSE(firstDate.isEmpty());

    // A second startScan switches the module state to ScanInProgress synchronously, while the old
    // results stay on the overview.
    page.startScan();
    EXPECT_EQ(page.moduleState(), M::ScanInProgress);
    EXPECT_FALSE(page.offersRescan());
    EXPECT_TRUE(page.overview()->hasResults()) << "the old figures stay until replaced";
    EXPECT_EQ(page.overview()->lastScanDate(), firstDate) << "and keep their date";
    ASSERT_TRUE(testsupport::waitUntil([&] { return page.moduleState() == M::ScanCompleted; }));
    EXPECT_TRUE(page.offersRescan());

    const QString usageBefore = page.overview()->usageText();
    // Only the disk changes here: the used space rises from 156 to 206 of 256, so the usage text
    // must change while the scan results stay.
    page.setDiskSpace(DiskSpace{50, 206, 256});
    EXPECT_NE(page.overview()->usageText(), usageBefore);
    EXPECT_TRUE(page.overview()->hasResults());
}

// A scanner with a fixed answer, or one that fails.
class FixedScanner final : public FileScannerProviding {
public:
    // Keeps the fixed answer; an empty answer makes every scan throw.
    explicit FixedScanner(std::optional<FileScannerScanResult> result)
        : m_result(std::move(result))
    {
    }
    // The cancellation token is ignored. Because the body is a coroutine, the exception is carried
    // by the task and reaches whoever awaits it, instead of being thrown at the call.
    QCoro::Task<FileScannerScanResult> scan(CancellationToken) override
    {
        if (!m_result)
            throw std::runtime_error("the home cannot be read");
        co_return *m_result;
    }

private:
    std::optional<FileScannerScanResult> m_result;
};

// Builds a junk scan result that holds two cleanup groups, system junk and trash, named by their
// raw category ids, with their sum as the total; junkAndTrashBytes splits this back into the pair.
FileScannerScanResult junkWithTrash(int64_t junk, int64_t trash)
{
    FileScannerScanResult result;
    result.totalSizeBytes = uint64_t(junk + trash);
    GroupedCleanupSnapshot::Group caches;
    caches.id = std::string(rawValue(JunkFileCategory::system));
    caches.totalSizeBytes = junk;
    GroupedCleanupSnapshot::Group bin;
    bin.id = std::string(rawValue(JunkFileCategory::trash));
    bin.totalSizeBytes = trash;
    result.cleanupGroups = std::vector<GroupedCleanupSnapshot::Group>{caches, bin};
    return result;
}

// Assembles the service's scanner factories from the given bytes; an empty value makes that
// scanner throw, and the categories are always documents 100 and downloads 50.
CleanupStorageService::Scanners scanners(std::optional<FileScannerScanResult> junk, std::optional<int64_t> large,
                                         std::optional<int64_t> duplicates)
{
    auto sized = [](std::optional<int64_t> bytes) -> std::optional<FileScannerScanResult> {
        if (!bytes)
            return std::nullopt;
        FileScannerScanResult result;
        result.totalSizeBytes = uint64_t(*bytes);
        return result;
    };
    // The duplicate scanner's total counts every file it compared; the sets
    // hold what their listed copies free.
    auto inSets = [](std::optional<int64_t> bytes) -> std::optional<FileScannerScanResult> {
        if (!bytes)
            return std::nullopt;
        FileScannerScanResult result;
        // The total is made three times the set plus 5 MB, so a duplicates step that reports only
        // the set's bytes proves it reads the sets and not the total.
        result.totalSizeBytes = uint64_t(*bytes) * 3 + 5'000'000;
        GroupedCleanupSnapshot::DuplicateGroup set;
        set.totalSizeBytes = *bytes;
        result.duplicateGroups = std::vector<GroupedCleanupSnapshot::DuplicateGroup>{set};
        return result;
    };
    CleanupStorageService::Scanners value;
    // Every call to a factory makes a new scanner over the same captured answer.
    value.junk = [junk] { return std::make_unique<FixedScanner>(junk); };
    value.largeAndOld = [found = sized(large)] { return std::make_unique<FixedScanner>(found); };
    value.duplicates = [found = inSets(duplicates)] { return std::make_unique<FixedScanner>(found); };
    value.categories = [](const CancellationToken&) {
        return std::map<StorageCategoryType, int64_t>{{StorageCategoryType::documents, 100},
                                                      {StorageCategoryType::downloads, 50}};
    };
    return value;
}

TEST(PopoverCleanupStorageServiceTest, RealScannersGiveTheStepsTheirBytes)
{
    // Junk 300 with trash 20, nothing large and old, and a duplicate set of 70 bytes, on a disk
    // with 600 used of 1000.
    auto service = std::make_shared<CleanupStorageService>(scanners(junkWithTrash(300, 20), 0, 70),
                                                           std::make_shared<FixedDisk>(DiskSpace{400, 600, 1000}));
    std::vector<Routes::Cleanup::Route> opened;
    MenuPopoverStorageViewModel page(service, DiskSpace{400, 600, 1000},
                                     [&](Routes::Cleanup::Route route) { opened.push_back(route); });
    page.startScan();
    ASSERT_TRUE(testsupport::waitUntil([&] { return page.moduleState() == M::ScanCompleted; }));
    const auto& steps = page.model().steps;
    EXPECT_EQ(steps[0].state, S::Dirty);
    EXPECT_EQ(steps[0].payload, StorageStepPayload{300});
    // A zero-byte result leaves its step ScanCompleted instead of Dirty, as stateAfterScan maps 0.
    EXPECT_EQ(steps[1].state, S::ScanCompleted); // nothing large and old
    EXPECT_EQ(steps[1].payload, StorageStepPayload{0});
    EXPECT_EQ(steps[2].payload, StorageStepPayload{70});
    EXPECT_EQ(steps[3].payload, StorageStepPayload{20});
    const auto& results = *page.model().scanResults;
    EXPECT_EQ(results.totalSpace, 1000);
    EXPECT_EQ(results.usedSpace, 600);
    // The reclaimable total is 300 + 0 + 70 + 20 = 390, and the space figures come from the
    // FixedDisk.
    EXPECT_EQ(results.reclaimableBytes, 390);
    EXPECT_EQ(results.categories.at(StorageCategoryType::trashBin), 20);
    // The trash gets a category of its own, and other is the used space minus every measured
    // category, 600 - (100 + 50 + 20) = 430.
    EXPECT_EQ(results.categories.at(StorageCategoryType::other), 600 - 170);

    // "Clean now" deletes nothing here: it opens the review, and the step
    // stays as scanned instead of reading "Clean".
    page.fix(QStringLiteral("junkFiles"));
    page.fix(QStringLiteral("trashBin"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return opened.size() >= 2u; }));
    // The extra 50 ms gives any late change of the step states time to arrive before they are
    // checked.
    testsupport::processEventsFor(50ms); // a change of the steps would show up here
    EXPECT_EQ(page.model().steps[0].state, S::Dirty);
    EXPECT_EQ(page.model().steps[3].state, S::Dirty);
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], Routes::Cleanup::Route::detailOf(Routes::Cleanup::Detail::junkFiles));
    EXPECT_EQ(opened[1], Routes::Cleanup::Route::detailOf(Routes::Cleanup::Detail::junkFilesTrash));
    for (const auto& step : page.model().steps)
        EXPECT_NE(step.state, S::FixCompleted);
}

// The page over this machine's scanners in a generated home, left the way
// the popover leaves it (the page and its service go) after a scan and while
// each step runs. A scan that outlives its service must not touch it, and
// the service must find its run's token whole when it cancels it on the way
// out; the debug preset runs this under AddressSanitizer.
TEST(PopoverCleanupStorageServiceTest, SystemScannersOverAHomeSurviveLeavingThePage)
{
    testsupport::TemporaryHome home;
    // The cache file gives the junk step bytes to find, and the two identical 150,000-byte
    // pictures give the duplicates step a set.
    home.writeFile(QStringLiteral("Documents/report.txt"), QByteArray(20000, 'r'));
    home.writeFile(QStringLiteral(".cache/viewer/thumbs.bin"), QByteArray(300000, 'c'));
    home.writeFile(QStringLiteral("Downloads/holiday.jpg"), QByteArray(150000, 'h'));
    home.writeFile(QStringLiteral("Pictures/holiday copy.jpg"), QByteArray(150000, 'h'));
    // Each call builds a new service over the system scanners and a new page, so dropping the page
    // drops the only owner of that service.
    const auto openPage = [] {
        auto service = std::make_shared<CleanupStorageService>(CleanupStorageService::Scanners::system(),
                                                               std::make_shared<FixedDisk>(DiskSpace{400, 600, 1000}));
        return std::make_unique<MenuPopoverStorageViewModel>(service, DiskSpace{400, 600, 1000},
                                                             [](Routes::Cleanup::Route) {});
    };

    auto page = openPage();
    page->startScan();
    ASSERT_TRUE(testsupport::waitUntil([&] { return page->moduleState() == M::ScanCompleted; }));
    const auto& results = *page->model().scanResults;
    EXPECT_EQ(results.totalSpace, 1000);
    // At least 20,000 bytes, because the measurement counts allocated blocks, which can be more
    // than the file's length.
    EXPECT_GE(results.categories.at(StorageCategoryType::documents), 20000);
    for (const auto& step : page->model().steps)
        EXPECT_NE(step.state, S::ScanFailed) << rawValue(step.id).toStdString();
    page.reset(); // left after the scan
    // Lets the work queued by the dropped page run while nothing owns the service any more.
    testsupport::processEventsFor(50ms);

    // Left as each step starts, and just after the last step, while the
    // categories are measured. A step can start and end between two looks of
    // a loaded machine, so a step counts as started once it left its initial
    // state: waiting for it to be seen scanning could wait for ever.
    const auto started = [](const MenuPopoverStorageModel& model, size_t step) {
        return model.steps[step].state != S::Initial;
    };
    const std::vector<std::function<bool(const MenuPopoverStorageModel&)>> moments = {
        [&](const MenuPopoverStorageModel& model) { return started(model, 0); },
        [&](const MenuPopoverStorageModel& model) { return started(model, 1); },
        [&](const MenuPopoverStorageModel& model) { return started(model, 2); },
        [](const MenuPopoverStorageModel& model) {
            // The last moment waits until the duplicates step, at index 2, has moved past both
            // Initial and Scanning.
            return model.steps[2].state != S::Scanning && model.steps[2].state != S::Initial;
        },
    };
    for (const auto& moment : moments) {
        // For each moment a new page starts a scan, the test waits until the moment is reached and
        // then drops the page mid-run.
        page = openPage();
        page->startScan();
        ASSERT_TRUE(testsupport::waitUntil([&] { return moment(page->model()); }));
        page.reset();
        testsupport::processEventsFor(300ms); // the abandoned scan winds down
    }
}

// The duplicates step over this machine's scanners: one pair of 300 kB files
// frees 300 kB; a lone 5 MB file, compared and found unique, frees nothing.
TEST(PopoverCleanupStorageServiceTest, TheDuplicatesStepCountsTheSetsNotEveryFileCompared)
{
    testsupport::TemporaryHome home;
    // The two 300,000-byte copies sit in different folders; the 5,000,000-byte file has no twin.
    home.writeFile(QStringLiteral("Downloads/song.mp3"), QByteArray(300000, 's'));
    home.writeFile(QStringLiteral("Music/song copy.mp3"), QByteArray(300000, 's'));
    home.writeFile(QStringLiteral("Documents/archive.bin"), QByteArray(5000000, 'a'));
    auto service = std::make_shared<CleanupStorageService>(CleanupStorageService::Scanners::system(),
                                                           std::make_shared<FixedDisk>(DiskSpace{400, 600, 1000}));
    MenuPopoverStorageViewModel page(service, DiskSpace{400, 600, 1000}, [](Routes::Cleanup::Route) {});
    page.startScan();
    ASSERT_TRUE(testsupport::waitUntil([&] { return page.moduleState() == M::ScanCompleted; }));
    const StorageStepModel& duplicates = page.model().steps[2];
    // The set frees one copy's bytes, so the step is Dirty with 300,000, and duplicateBytes in the
    // results agrees.
    EXPECT_EQ(duplicates.state, S::Dirty);
    EXPECT_EQ(duplicates.payload, StorageStepPayload{300000});
    EXPECT_EQ(page.model().scanResults->duplicateBytes, 300000);
}

TEST(PopoverCleanupStorageServiceTest, AFailingScannerFailsItsStepOnly)
{
    // The junk and duplicates scanners throw, while the large-and-old scanner finds 10 bytes.
    auto service = std::make_shared<CleanupStorageService>(scanners(std::nullopt, 10, std::nullopt),
                                                           std::make_shared<FixedDisk>(DiskSpace{400, 600, 1000}));
    // The page gets no disk reading, so the scan runs on without one.
    MenuPopoverStorageViewModel page(service, std::nullopt, {});
    page.startScan();
    // The module still completes even though three of its steps fail.
    ASSERT_TRUE(testsupport::waitUntil([&] { return page.moduleState() == M::ScanCompleted; }));
    const auto& steps = page.model().steps;
    // The trash step fails together with the junk step because both take their bytes from the junk
    // scan.
    EXPECT_EQ(steps[0].state, S::ScanFailed);
    EXPECT_EQ(steps[1].state, S::Dirty);
    EXPECT_EQ(steps[2].state, S::ScanFailed);
    EXPECT_EQ(steps[3].state, S::ScanFailed);
    // Only the surviving step counts toward the total, so 10 bytes can be reclaimed.
    EXPECT_EQ(page.model().scanResults->reclaimableBytes, 10);
}

TEST(PopoverCleanupStorageServiceTest, StateAfterScanAndTheTrashSplit)
{
    // Zero bytes read as clean and any positive count reads as dirty; a result without groups
    // splits into zero junk and zero trash.
    EXPECT_EQ(CleanupStorageService::stateAfterScan(0), S::ScanCompleted);
    EXPECT_EQ(CleanupStorageService::stateAfterScan(1), S::Dirty);
    EXPECT_EQ(CleanupStorageService::junkAndTrashBytes(junkWithTrash(300, 20)), (std::pair<int64_t, int64_t>{300, 20}));
    EXPECT_EQ(CleanupStorageService::junkAndTrashBytes(FileScannerScanResult{}), (std::pair<int64_t, int64_t>{0, 0}));
}

TEST(PopoverCategoryMeasurerTest, CountsFilesWithoutFollowingLinks)
{
    testsupport::TemporaryHome home;
    home.writeFile(QStringLiteral("Documents/a.txt"), QByteArray(10000, 'a'));
    home.writeFile(QStringLiteral("Documents/sub/b.txt"), QByteArray(5000, 'b'));
    home.writeFile(QStringLiteral("Elsewhere/big.bin"), QByteArray(200000, 'c'));
    // A link inside Documents points at the folder that holds the 200,000-byte file.
    ASSERT_EQ(::symlink(home.filePath(QStringLiteral("Elsewhere")).toUtf8().constData(),
                        home.filePath(QStringLiteral("Documents/link")).toUtf8().constData()),
              0);
    const int64_t documents = StorageCategoryMeasurer::folderBytes(home.filePath(QStringLiteral("Documents")).toStdString(), {});
    // a.txt and sub/b.txt make at least 15,000 bytes, and staying below 200,000 shows the link was
    // not followed.
    EXPECT_GE(documents, 15000);
    EXPECT_LT(documents, 200000);
    // A folder that does not exist measures as 0 instead of failing.
    EXPECT_EQ(StorageCategoryMeasurer::folderBytes(home.filePath(QStringLiteral("missing")).toStdString(), {}), 0);
}

// What a measurement counts: the blocks of regular files, hidden ones too,
// on the folder's own mount: a folder bound or mounted below it is left out,
// as every walk that measures what the user could free leaves it.
TEST(PopoverCategoryMeasurerTest, CountsHiddenFilesAndStaysOnTheFoldersMount)
{
    RUN_IN_PRIVATE_MOUNTS_OR_SKIP();
    QTemporaryDir root;
    QTemporaryDir outside;
    const std::string folder = root.path().toStdString();
    cleanuptest::writePatternFile(folder + "/plain.bin", 10000, 1);
    cleanuptest::writePatternFile(folder + "/.hidden/kept.bin", 30000, 2);
    cleanuptest::writePatternFile(outside.path().toStdString() + "/elsewhere.bin", 200000, 3);
    cleanuptest::makeFolder(folder + "/bound");
    cleanuptest::makeFolder(folder + "/memory");
    cleanuptest::mountOver(outside.path().toStdString(), folder + "/bound");  // same device: only the mount root tells
    cleanuptest::mountOver("", folder + "/memory");
    // This file is written after the mount, so it lands on the mounted file system, not on the
    // folder's own.
    cleanuptest::writePatternFile(folder + "/memory/in-memory.bin", 50000, 4);
    // Counts the file's allocated 512-byte blocks through lstat, the same unit folderBytes sums,
    // so the comparison below can be exact.
    const auto blocks = [](const std::string& path) {
        struct stat status {};
        EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
        return std::int64_t(status.st_blocks) * 512;
    };

    // Only the plain file and the one under the hidden folder count; the 200,000 bytes seen
    // through the bind mount and the 50,000 bytes on the other mount stay out.
    EXPECT_EQ(StorageCategoryMeasurer::folderBytes(folder, {}),
              blocks(folder + "/plain.bin") + blocks(folder + "/.hidden/kept.bin"));
    ::umount((folder + "/bound").c_str());
    ::umount((folder + "/memory").c_str());
}

} // namespace
