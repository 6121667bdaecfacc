/*
 * Finds the large or old items of the home folder and groups them by kind of file. scan has a
 * HomeItemWalk collect only the items that classify calls large or old, all judged at one `now`.
 * Each item becomes an entry whose category comes from its extension, and large entries then get a
 * category from their MIME type on pool threads. makeGroups gathers the entries per category, and
 * scan sums the groups into the totals it logs and returns. A cancelled token at any of these
 * steps yields a cancelled result.
 */
#include "cleanup/LargeOldFilesScanner.h"

#include "cleanup/HomeItemWalk.h"
#include "shared/async/ThreadPoolWork.h"
#include "shared/formatting/ByteCountFormatter.h"
#include "shared/logging/UnifiedLogger.h"
#include "shared/model/FileUrl.h"

#include <QMimeDatabase>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <chrono>
#include <map>

namespace {

// Wall-clock seconds since 1970 as a double, the scale classify compares item dates against.
double secondsNow()
{
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Lowers only the ASCII letters A to Z and leaves other bytes, such as those of UTF-8 names, as
// they are; "JPG" becomes "jpg".
std::string lowerAscii(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return text;
}

std::string extensionOf(const std::string& path)
{
    return FileUrl::fromPath(path).pathExtension();
}

} // namespace

LargeOldFilesScanner::LargeOldFilesScanner(std::string homePath)
    : m_exclusions(std::move(homePath))
{
}

// An access time wins even when it is older than the modification time; an item with none of the
// three has no last-used date.
std::optional<double> LargeOldFilesScanner::lastUsedDate(const HomeItem& item)
{
    if (item.accessTime)
        return item.accessTime;
    if (item.modificationTime)
        return item.modificationTime;
    return item.birthTime;
}

std::optional<LargeOldFileType> LargeOldFilesScanner::classify(const HomeItem& item, double now)
{
    // Size is tested first, so an item that is both large and old is reported as large. With `now`
    // fixed: 600,000,000 bytes used yesterday is large; 10 bytes last used 400 days ago is
    // 34,560,000 seconds old, past 31,536,000, so old; an item with no date is neither, whatever
    // its size.
    const std::optional<double> lastUsed = lastUsedDate(item);
    if (!lastUsed)
        return std::nullopt;
    if (item.sizeBytes >= largeSizeBytes)
        return LargeOldFileType::large;
    if (now - *lastUsed >= oldAgeSeconds)
        return LargeOldFileType::old;
    return std::nullopt;
}

LargeAndOldFileCategory LargeOldFilesScanner::category(std::string_view pathExtension)
{
    // The table is built once on first use and then only read; lookups lower the extension first,
    // so "Photo.PNG" maps to image and an unknown or empty extension maps to other.
    static const std::map<std::string, LargeAndOldFileCategory, std::less<>> table = [] {
        std::map<std::string, LargeAndOldFileCategory, std::less<>> map;
        for (const char* e : {"jpg", "jpeg", "png", "gif", "bmp", "tiff", "tif", "heic", "webp"})
            map[e] = LargeAndOldFileCategory::image;
        for (const char* e : {"mp4", "mov", "avi", "wmv", "mkv", "flv", "mpeg", "mpg", "3gp", "m4v", "webm"})
            map[e] = LargeAndOldFileCategory::video;
        for (const char* e : {"zip", "rar", "7z", "tar", "gz"})
            map[e] = LargeAndOldFileCategory::archive;
        for (const char* e : {"txt", "csv", "rtf", "pdf", "doc", "docx", "xls", "xlsx", "ppt", "pptx", "odt", "ods",
                              "odp", "pages", "numbers", "key", "md", "epub", "json", "xml"})
            map[e] = LargeAndOldFileCategory::document;
        return map;
    }();
    const auto found = table.find(lowerAscii(std::string(pathExtension)));
    return found == table.end() ? LargeAndOldFileCategory::other : found->second;
}

std::optional<LargeAndOldFileCategory> LargeOldFilesScanner::categoryForMimeType(const QString& name)
{
    static QMimeDatabase database;
    // An unknown or default type yields nothing, which makes refinedCategory fall back to the
    // extension.
    const QMimeType type = database.mimeTypeForName(name);
    if (!type.isValid() || type.isDefault())
        return std::nullopt;
    const auto is = [&](const char* other) { return type.inherits(QString::fromLatin1(other)); };
    // A type belongs to a family when its own name or any ancestor's name starts with the prefix,
    // so a subtype of a text type counts as text.
    const auto family = [&](const char* prefix) {
        if (type.name().startsWith(QLatin1String(prefix)))
            return true;
        for (const QString& parent : type.allAncestors())
            if (parent.startsWith(QLatin1String(prefix)))
                return true;
        return false;
    };
    // The first matching test wins, in the order image, video, archives, documents; anything left
    // over is other.
    if (family("image/"))
        return LargeAndOldFileCategory::image;
    if (family("video/"))
        return LargeAndOldFileCategory::video;
    for (const char* archive : {"application/zip", "application/x-tar", "application/gzip", "application/x-7z-compressed",
                                "application/vnd.rar", "application/x-rar", "application/x-bzip2", "application/x-xz",
                                "application/zstd", "application/x-compressed-tar", "application/x-archive"})
        if (is(archive))
            return LargeAndOldFileCategory::archive;
    // Text, PDF and general content (audio, office documents) are documents.
    if (family("text/") || family("audio/") || is("application/pdf") || is("application/epub+zip")
        || type.name().startsWith(QLatin1String("application/vnd.oasis.opendocument"))
        || type.name().startsWith(QLatin1String("application/vnd.openxmlformats-officedocument"))
        || type.name().startsWith(QLatin1String("application/vnd.ms-")) || is("application/msword"))
        return LargeAndOldFileCategory::document;
    return LargeAndOldFileCategory::other;
}

LargeAndOldFileCategory LargeOldFilesScanner::refinedCategory(const LargeAndOldFileEntry& entry)
{
    static QMimeDatabase database;
    // mimeTypeForFile can look at both the file's name and its content; when that gives no usable
    // category, the extension table decides, as it does for old entries.
    const QMimeType type = database.mimeTypeForFile(QString::fromUtf8(entry.path.data(), qsizetype(entry.path.size())));
    if (const auto fromType = categoryForMimeType(type.name()))
        return *fromType;
    return category(extensionOf(entry.path));
}

std::vector<GroupedCleanupSnapshot::Group> LargeOldFilesScanner::makeGroups(const std::vector<LargeAndOldFileEntry>& entries)
{
    std::vector<GroupedCleanupSnapshot::Group> groups;
    // Groups follow allCases order and categories with no entry are skipped; within a group, files
    // keep the order of `entries`. Entries are scanned once to count for the reserve and once to
    // fill.
    for (const LargeAndOldFileCategory category : allCases<LargeAndOldFileCategory>()) {
        const auto inCategory = [category](const LargeAndOldFileEntry& entry) { return entry.category == category; };
        const auto count = std::count_if(entries.begin(), entries.end(), inCategory);
        if (count == 0)
            continue;
        GroupedCleanupSnapshot::Group group;
        group.id = std::string(rawValue(category));
        group.files.reserve(std::size_t(count));
        for (const LargeAndOldFileEntry& entry : entries) {
            if (!inCategory(entry))
                continue;
            group.files.push_back({entry.path, entry.sizeBytes, entry.type, entry.identity});
            group.count += 1;
            group.totalSizeBytes += entry.sizeBytes;
        }
        groups.push_back(std::move(group));
    }
    return groups;
}

QCoro::Task<FileScannerScanResult> LargeOldFilesScanner::scan(CancellationToken token)
{
    const UnifiedLogger logger(QStringLiteral("Dunmarsh"), QStringLiteral("LargeOldScan"));
    const auto started = std::chrono::steady_clock::now();
    if (token.isCancelled())
        co_return FileScannerScanResult::cancelled();
    logger.info(QStringLiteral("🚀 Starting MULTITHREADED Large & Old Files Scan..."));

    // One moment judges every item, so a file's age does not depend on when its
    // folder's turn came.
    const double now = secondsNow();
    HomeItemWalk walk(m_exclusions, maxParallelWalks);
    walk.setInvalidNameReporter([logger](const std::string& path) {
        logger.notice(QStringLiteral("Left out an item whose path is not valid UTF-8: %1")
                          .arg(QString::fromUtf8(path.data(), qsizetype(path.size()))));
    });
    const HomeItemWalk::Keep keep = [now](const HomeItem& item) { return classify(item, now).has_value(); };
    QCoro::Task<std::vector<HomeItem>> walking = walk.collect(keep, token);
    std::vector<HomeItem> items = co_await walking;
    if (token.isCancelled())
        co_return FileScannerScanResult::cancelled();

    std::vector<LargeAndOldFileEntry> entries;
    entries.reserve(items.size());
    for (HomeItem& item : items) {
        // Every collected item passed the keep test at this same `now`, so classify has a value
        // here.
        const LargeOldFileType type = *classify(item, now);
        const LargeAndOldFileCategory byExtension = category(extensionOf(item.path));
        entries.push_back({std::move(item.path), item.sizeBytes, byExtension, type, item.identity});
    }
    // Large entries take the category of their content type; old ones keep the
    // extension's. The large entries (a few among many old ones) are shared
    // out over the pool's threads.
    std::vector<LargeAndOldFileEntry*> large;
    // Pointers into `entries` stay valid because the vector is no longer resized once it is
    // filled.
    for (LargeAndOldFileEntry& entry : entries)
        if (entry.type == LargeOldFileType::large)
            large.push_back(&entry);
    if (!large.empty()) {
        // blockingMap runs inside a pool job, so the coroutine's thread is not blocked while the
        // entries are spread over the pool; `large` is captured by reference and outlives the job
        // because the coroutine awaits it before leaving this block.
        auto refining = runInThreadPool([&large, token] {
            QtConcurrent::blockingMap(large, [token](LargeAndOldFileEntry* entry) {
                // After cancellation, the remaining entries keep their extension category, and the
                // scan then returns a cancelled result anyway.
                if (!token.isCancelled())
                    entry->category = refinedCategory(*entry);
            });
        });
        co_await refining;
    }
    if (token.isCancelled())
        co_return FileScannerScanResult::cancelled();

    // Totals are summed from the groups, so they always match what the groups report.
    FileScannerScanResult result{0, 0, makeGroups(entries), std::nullopt};
    for (const GroupedCleanupSnapshot::Group& group : *result.cleanupGroups) {
        result.totalSizeBytes += std::uint64_t(group.totalSizeBytes);
        result.count += group.count;
    }
    // The duration uses the steady clock, unaffected by wall-clock changes, unlike the `now` used
    // for ages.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    logger.logLines(LogType::info,
                    {QStringLiteral("Large & Old scan finished:"), QStringLiteral("• Files : %1").arg(result.count),
                     QStringLiteral("• Total size   : %1")
                         .arg(ByteCountFormatter(ByteCountStyle::file).string(result.totalSizeBytes)),
                     QStringLiteral("• Duration     : %1 seconds").arg(QString::asprintf("%.2f", seconds))});
    co_return result;
}
