// The Security section over the real malware scanner and the build tree's
// SDK: the antivirus test file in the download folder of a temporary home is
// found, quarantined, restored byte for byte and deleted, through the pages.
#include "support/kwsdk/KwSdkTestSupport.h"

#include "SecurityListPageViewModel.h"
#include "SecurityViewModel.h"
#include "security/MalwareScannerService.h"
#include "shared/time/ManualTimeProvider.h"
#include "support/QtTestLoop.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

using testsupport::waitUntil;

namespace {

QByteArray contentsOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

MalwareScannerService::InitParams paramsIn(const testsupport::TemporaryHome& home)
{
    const QString appFolder = home.filePath(QStringLiteral(".local/share/Redivodivi"));
    MalwareScannerService::InitParams params;
    params.kwSdkDir = QStringLiteral(KWSDK_LIBRARY_DIR);
    params.kwvcClientId = QStringLiteral("0123456789abcdef0123");
    params.malwareDefinitionsDir = appFolder + QStringLiteral("/definitions");
    params.malwareDefinitionsServerUrl = QStringLiteral("file://" KWSDK_FEED_DIR);
    params.quarantineDir = appFolder + QStringLiteral("/quarantine");
    params.timeProvider = std::make_shared<ManualTimeProvider>(Date(800'000'000));
    QDir().mkpath(params.malwareDefinitionsDir);
    QDir().mkpath(params.quarantineDir);
    return params;
}

} // namespace

TEST(SecuritySectionLive, ScanQuarantineRestoreDelete)
{
    testsupport::TemporaryHome home;
    const QByteArray testFile = QByteArray::fromStdString(kwsdktest::standardTestFile());
    const QString infected = home.writeFile(QStringLiteral("Downloads/tool.com"), testFile);

    SecurityContext context;
    context.malwareScannerService = MalwareScannerService::make(paramsIn(home));
    SecurityViewModel security(context);
    ASSERT_TRUE(waitUntil([&] { return security.securityService()->isSetUpFinished(); }));
    ASSERT_TRUE(security.initializationError() == std::nullopt) << security.initializationErrorText().toStdString();
    security.securityService()->setScanDownloadsOnly(true);

    // Security → "Start Scan" → the threat is listed.
    security.startScan();
    ASSERT_TRUE(waitUntil([&] { return !security.isScanning(); }));
    ASSERT_FALSE(security.hasScanError()) << security.scanErrorMessageText().toStdString();
    ASSERT_EQ(security.viewState(), SecurityViewState::warning(1));
    SecurityListPageViewModel threats(SecurityListKind::threats, &security);
    ASSERT_EQ(threats.listedCount(), 1);
    const QString threatId = threats.rows()->data(threats.rows()->index(0), ThreatRowsModel::ThreatIdRole).toString();
    EXPECT_EQ(threats.rows()->data(threats.rows()->index(0), ThreatRowsModel::PathRole).toString(), infected);

    // Quarantine it from its row, after the confirmation.
    threats.requestRowAction(QStringLiteral("quarantine"), threatId);
    threats.confirm();
    ASSERT_TRUE(waitUntil([&] { return security.allThreats().threats.front().state == ThreatState::quarantined; }));
    EXPECT_FALSE(QFileInfo::exists(infected));

    // It appears in the quarantine.
    ASSERT_TRUE(waitUntil([&] { return security.quarantinedThreats().threats.size() == 1u; }));
    SecurityListPageViewModel quarantine(SecurityListKind::quarantine, &security);
    ASSERT_EQ(quarantine.listedCount(), 1);
    EXPECT_EQ(quarantine.threatsCount(), 1);
    EXPECT_EQ(security.viewState(), SecurityViewState::attention());

    // Restore it: the file is back, byte for byte.
    quarantine.setAllSelected(true);
    quarantine.handleBulkAction(QStringLiteral("restore"));
    quarantine.confirm();
    ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(infected) && security.allThreats().threats.front().state == ThreatState::restored; }));
    EXPECT_EQ(contentsOf(infected), testFile);
    EXPECT_TRUE(waitUntil([&] { return quarantine.threatsCount() == 0; }));

    // The restored file is a new file to the engine (it refuses to act on a
    // file changed since its scan), so the user scans again and deletes it
    // from its row.
    security.startScan();
    ASSERT_TRUE(waitUntil([&] { return !security.isScanning(); }));
    ASSERT_EQ(security.viewState(), SecurityViewState::warning(1));
    ASSERT_TRUE(waitUntil([&] { return threats.listedCount() == 1; }));
    const QString foundAgain = threats.rows()->data(threats.rows()->index(0), ThreatRowsModel::ThreatIdRole).toString();
    threats.requestRowAction(QStringLiteral("delete"), foundAgain);
    threats.confirm();
    const auto ended = [&] {
        const ThreatState state = security.allThreats().threats.front().state;
        return state == ThreatState::deleted || state == ThreatState::failedDelete;
    };
    ASSERT_TRUE(waitUntil(ended));
    EXPECT_EQ(security.allThreats().threats.front().state, ThreatState::deleted);
    EXPECT_FALSE(QFileInfo::exists(infected));
    EXPECT_TRUE(QDir(home.filePath(QStringLiteral("Downloads"))).exists());
}
