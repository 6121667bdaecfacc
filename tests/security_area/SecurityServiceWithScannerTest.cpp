// The Security area's service over the real malware scanner and the build
// tree's SDK: a threat goes from detection to quarantine and back.
#include "support/kwsdk/KwSdkTestSupport.h"

#include "security/MalwareScannerService.h"
#include "security/area/SecurityService.h"
#include "shared/time/ManualTimeProvider.h"
#include "support/QtTestLoop.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

using testsupport::runTask;

namespace {

// Reads the whole file; a file that cannot be opened gives an empty array, so it compares like an
// empty file.
QByteArray contentsOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Builds scanner parameters inside the temporary home, with the SDK and the definitions feed taken
// from the build tree, and creates the definitions and quarantine folders; later calls give the
// same paths.
MalwareScannerService::InitParams paramsIn(const testsupport::TemporaryHome& home)
{
    const QString appFolder = home.filePath(QStringLiteral(".local/share/Redivodivi"));
    MalwareScannerService::InitParams params;
    params.kwSdkDir = QStringLiteral(KWSDK_LIBRARY_DIR);
    params.kwvcClientId = QStringLiteral("0123456789abcdef0123");
    params.malwareDefinitionsDir = appFolder + QStringLiteral("/definitions");
    // The definitions feed is read from a local folder through a file URL.
    params.malwareDefinitionsServerUrl = QStringLiteral("file://" KWSDK_FEED_DIR);
    params.quarantineDir = appFolder + QStringLiteral("/quarantine");
    // A manual time provider holds the clock at one fixed value for the whole test.
    params.timeProvider = std::make_shared<ManualTimeProvider>(Date(800'000'000));
    QDir().mkpath(params.malwareDefinitionsDir);
    QDir().mkpath(params.quarantineDir);
    return params;
}

std::shared_ptr<SecurityService> setUpService(const testsupport::TemporaryHome& home)
{
    // Waits for set-up, expects no initialization error and then narrows scanning to Downloads.
    auto service = SecurityService::make(MalwareScannerService::make(paramsIn(home)));
    EXPECT_TRUE(testsupport::waitUntil([&] { return service->isSetUpFinished(); }));
    EXPECT_FALSE(service->initializationError().value());
    service->setScanDownloadsOnly(true);
    return service;
}

TEST(SecurityServiceWithScanner, DetectsQuarantinesAndRestoresTheTestFile)
{
    testsupport::TemporaryHome home;
    const auto params = paramsIn(home);

    // The SDK's standard test file is written into Downloads next to a clean file, so exactly one
    // threat is expected.
    const QByteArray testFile = QByteArray::fromStdString(kwsdktest::standardTestFile());
    const QString infected = home.writeFile(QStringLiteral("Downloads/tool.com"), testFile);
    const QString clean = home.writeFile(QStringLiteral("Downloads/notes.txt"), "nothing to see");

    auto service = SecurityService::make(MalwareScannerService::make(params));
    ASSERT_TRUE(testsupport::waitUntil([&] { return service->isSetUpFinished(); }));
    // Streams the error text, so a failed set-up shows its reason.
    ASSERT_FALSE(service->initializationError().value()) << service->initializationError().value()->toStdString();

    service->setScanDownloadsOnly(true);
    const auto scanned = runTask(service->scan());
    ASSERT_EQ(service->allThreats().value().threats.size(), 1u);
    const Threat found = service->allThreats().value().threats.front();
    EXPECT_EQ(found.path, infected);
    EXPECT_EQ(found.state, ThreatState::new_);
    EXPECT_EQ(*scanned.result.data.security(), (SecurityScanData{1, 0}));

    // The scan's payload goes to fix in automatic mode, which quarantines the file.
    const auto fixed = runTask(service->fix(scanned.payload, GrandScanFixMode::automatic));
    EXPECT_EQ(fixed.result.state, StepState::completed);
    EXPECT_EQ(*fixed.result.data.security(), (SecurityScanData{0, 1})); // none left, one quarantined
    EXPECT_TRUE(fixed.payload.threatsResolved);
    EXPECT_EQ(service->allThreats().value().threats.front().state, ThreatState::quarantined);
    // The infected file leaves Downloads, and the clean one stays.
    EXPECT_FALSE(QFileInfo::exists(infected));
    EXPECT_TRUE(QFileInfo::exists(clean));
    // The fix leaves the quarantine list to the next refresh (the Security page's).
    runTask(service->refreshQuarantinedThreats());
    ASSERT_EQ(service->quarantinedThreats().value().threats.size(), 1u);
    EXPECT_EQ(service->quarantinedThreats().value().threats.front().path, infected);

    runTask(service->restoreThreats({found.id}));
    EXPECT_EQ(service->allThreats().value().threats.front().state, ThreatState::restored);
    EXPECT_TRUE(service->quarantinedThreats().value().threats.empty());
    // Restore must put back exactly the bytes that were written.
    EXPECT_EQ(contentsOf(infected), testFile);
}

// Downloads kept on a data disk: the folder is a link, and one file is one
// threat from detection through quarantine, restore and delete.
TEST(SecurityServiceWithScanner, ADownloadsFolderThatIsALinkKeepsOneThreatPerFile)
{
    testsupport::TemporaryHome home;
    const QByteArray testFile = QByteArray::fromStdString(kwsdktest::standardTestFile());
    const QString onDisk = home.writeFile(QStringLiteral("data-disk/Downloads/tool.com"), testFile);
    // Downloads becomes a link to a folder under data-disk; the file is reached through the link.
    ASSERT_TRUE(QFile::link(home.filePath(QStringLiteral("data-disk/Downloads")), home.filePath(QStringLiteral("Downloads"))));
    auto service = setUpService(home);

    const auto scanned = runTask(service->scan());
    ASSERT_EQ(service->allThreats().value().threats.size(), 1u);
    const Threat found = service->allThreats().value().threats.front();
    runTask(service->fix(scanned.payload, GrandScanFixMode::automatic));
    EXPECT_EQ(service->allThreats().value().threats.front().state, ThreatState::quarantined);
    EXPECT_FALSE(QFileInfo::exists(onDisk));
    runTask(service->refreshQuarantinedThreats());
    ASSERT_EQ(service->quarantinedThreats().value().threats.size(), 1u);
    // The quarantine entry keeps the threat's id, so the link yields no second threat for the same
    // file.
    EXPECT_EQ(service->quarantinedThreats().value().threats.front().id, found.id);

    runTask(service->restoreThreats({found.id}));
    EXPECT_EQ(service->allThreats().value().threats.front().state, ThreatState::restored);
    EXPECT_TRUE(service->quarantinedThreats().value().threats.empty());
    EXPECT_EQ(contentsOf(onDisk), testFile);

    // Again, and this time the quarantined copy is deleted.
    const auto again = runTask(service->scan());
    ASSERT_EQ(service->allThreats().value().threats.size(), 1u);
    const QUuid second = service->allThreats().value().threats.front().id;
    runTask(service->fix(again.payload, GrandScanFixMode::automatic));
    // Deleting the quarantined threat removes its stored copy without bringing the file back.
    runTask(service->deleteThreats({second}));
    EXPECT_EQ(service->allThreats().value().threats.front().state, ThreatState::deleted);
    EXPECT_TRUE(service->quarantinedThreats().value().threats.empty());
    EXPECT_FALSE(QFileInfo::exists(onDisk));
    // paramsIn is called again only for the folder path; its folders already exist.
    EXPECT_TRUE(QDir(paramsIn(home).quarantineDir).isEmpty());
}

} // namespace
