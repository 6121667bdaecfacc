/*
 * Reads and writes the home folder's bookmark as the JSON text of a HomeBookmark record.
 */
#include "cleanup/HomeBookmark.h"

#include "shared/permissions/HomeBookmark.h"

#include <nlohmann/json.hpp>

ResolvedHomeBookmark resolveHomeBookmark(const QByteArray& data)
{
    // With exceptions turned off, malformed text yields a discarded value here instead of
    // throwing. The conversion below decides whether the record is usable.
    const nlohmann::json record = nlohmann::json::parse(data.constData(), data.constData() + data.size(), nullptr, false);
    HomeBookmark bookmark;
    try {
        from_json(record, bookmark);
    } catch (const std::exception&) {
        throw BookmarkResolutionError("The bookmark data is not a home-folder bookmark.");
    }
    // An empty or relative path is refused even when the record parses.
    if (bookmark.path.empty() || bookmark.path.front() != '/')
        throw BookmarkResolutionError("The bookmark does not name an absolute folder.");
    return ResolvedHomeBookmark{bookmark.path, bookmark.isStale()};
}

QByteArray makeHomeBookmark(const std::string& folder)
{
    HomeBookmark bookmark;
    std::string error;
    // When capturing fails, its error text is dropped and a record holding only the folder, with
    // both numbers zero, is written instead.
    if (!HomeBookmark::capture(folder, bookmark, error))
        bookmark = HomeBookmark{folder, 0, 0};
    nlohmann::json record;
    to_json(record, bookmark);
    const std::string text = record.dump();
    return QByteArray(text.data(), qsizetype(text.size()));
}
