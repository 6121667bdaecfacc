#pragma once

// A generated home for a real smart scan, and the application's services
// over it with the build tree's scanning engine: junk in the browser caches
// and the trash, a large file, an old file, two old duplicate copies and the
// antivirus test file in the download folder. The result cards' and the
// dashboard's render tests both scan it.
#include "support/kwsdk/KwSdkTestSupport.h"

#include "shell/sections/SharedServices.h"

#include "performance/FileSystemService.h"
#include "performance/RAMOptimizingService.h"
#include "security/MalwareScannerService.h"
#include "shared/permissions/FileAccessPermissionsService.h"
#include "shared/time/TimeProvider.h"
#include "support/TemporaryHome.h"

#include <QFile>

#include <gtest/gtest.h>

#include <sys/time.h>

#include <memory>

namespace smartscanhome {

constexpr qint64 kLargeFileBytes = 500'000'000;

// Makes a file old: its access and change times two years back.
inline void ageFile(const QString& path)
{
    const time_t twoYearsAgo = time(nullptr) - 2 * 365 * 24 * 3600;
    const struct timeval times[2] = {{twoYearsAgo, 0}, {twoYearsAgo, 0}};
    ASSERT_EQ(utimes(QFile::encodeName(path).constData(), times), 0);
}

// Keeps the memory purge of a fix to 4 MiB: the fix still purges for real,
// but without writing most of the machine's memory, which took minutes and
// starved every test running beside it. Written before context() makes the
// memory service, which reads the bound once.
inline void boundTheMemoryPurge(const testsupport::TemporaryHome& home)
{
    home.writeFile(QStringLiteral(".config/Vuruvizid/Vuruvizid.conf"), "[General]\nMaximumMemoryPurgeBytes=4194304\n");
}

// Fills the home; the system's junk folders are looked for inside it
// (VURUVIZID_JUNK_SYSTEM_ROOT, which the caller unsets when done).
inline void fill(const testsupport::TemporaryHome& home)
{
    qputenv("VURUVIZID_JUNK_SYSTEM_ROOT", QFile::encodeName(home.filePath(QStringLiteral("system-root"))));
    boundTheMemoryPurge(home);
    home.writeFile(QStringLiteral(".cache/google-chrome/Default/Cache/data_1"), QByteArray(40'000, 'c'));
    home.writeFile(QStringLiteral(".cache/mozilla/firefox/profile/cache2/entry"), QByteArray(30'000, 'f'));
    home.writeFile(QStringLiteral(".local/share/Trash/files/old-notes.txt"), QByteArray(1'200, 't'));
    QFile large(home.writeFile(QStringLiteral("Videos/holiday.mkv"), QByteArray()));
    ASSERT_TRUE(large.resize(kLargeFileBytes)); // sparse
    ageFile(home.writeFile(QStringLiteral("Documents/tax-2019.ods"), QByteArray(600, 'o')));
    QByteArray copy(300'000, '\0');
    for (int i = 0; i < copy.size(); ++i)
        copy[i] = char((i * 7919) % 251);
    ageFile(home.writeFile(QStringLiteral("Documents/a/report.pdf"), copy));
    ageFile(home.writeFile(QStringLiteral("Pictures/report copy.pdf"), copy));
    home.writeFile(QStringLiteral("Downloads/sample.com"), QByteArray::fromStdString(kwsdktest::standardTestFile()));
}

inline void unsetSystemRoot()
{
    qunsetenv("VURUVIZID_JUNK_SYSTEM_ROOT");
}

// The dashboard's members of the application's context, over this home and
// the build tree's scanning engine and definitions.
inline SharedServices context()
{
    const auto clock = std::make_shared<TimeProvider>();
    auto fileAccess = std::make_shared<FileAccessPermissionsService>(QStringLiteral("SecurityScopedBookmarkKey"));
    fileAccess->ensureHomeBookmark();
    auto params = MalwareScannerService::defaultInitParams(clock);
    params.kwSdkDir = QStringLiteral(KWSDK_LIBRARY_DIR);
    params.malwareDefinitionsServerUrl = QStringLiteral("file://" KWSDK_FEED_DIR);
    SharedServices context;
    context.timeProvider = clock;
    context.fileAccessPermissionsService = fileAccess;
    context.fileSystemService = std::make_shared<FileSystemService>(clock);
    context.ramOptimizingService = std::make_shared<RAMOptimizingService>();
    context.malwareScannerService = MalwareScannerService::make(params);
    return context;
}

} // namespace smartscanhome
