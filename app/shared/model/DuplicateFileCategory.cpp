/*
 * Gives DuplicateFileCategory its raw-text JSON coding, its translated titles and its
 * classification of file-name extensions, which lowers the extension and looks it up in four fixed
 * lists.
 */
#include "shared/model/DuplicateFileCategory.h"

#include "shared/model/JsonCoding.h"

VURUVIZID_DEFINE_RAW_ENUM_JSON(DuplicateFileCategory)

#include <QCoreApplication>

#include <algorithm>
#include <array>
#include <string>

QString title(DuplicateFileCategory category)
{
    switch (category) {
    case DuplicateFileCategory::video: return QCoreApplication::translate("DuplicateFileCategory", "Video");
    case DuplicateFileCategory::image: return QCoreApplication::translate("DuplicateFileCategory", "Images");
    case DuplicateFileCategory::document: return QCoreApplication::translate("DuplicateFileCategory", "Documents");
    case DuplicateFileCategory::audio: return QCoreApplication::translate("DuplicateFileCategory", "Music");
    case DuplicateFileCategory::other: return QCoreApplication::translate("DuplicateFileCategory", "Other");
    }
    // Reached only by a value outside the five cases: an empty string.
    return {};
}

namespace {

// Keep each array's size equal to its entry count: spare slots would hold empty views, which an
// empty extension would then match.
constexpr std::array<std::string_view, 11> videoExtensions{"mp4", "mov", "avi", "mkv", "wmv", "flv",
                                                           "mpg", "3gp", "m4v", "mpeg", "webm"};
constexpr std::array<std::string_view, 9> imageExtensions{"jpg", "png", "gif", "bmp", "tif",
                                                          "jpeg", "tiff", "heic", "webp"};
constexpr std::array<std::string_view, 9> audioExtensions{"mp3", "wav", "aac", "ogg", "wma",
                                                          "amr", "m4a", "flac", "aiff"};
constexpr std::array<std::string_view, 20> documentExtensions{
    "md", "txt", "csv", "rtf", "pdf", "doc", "xls", "ppt", "odt", "ods",
    "odp", "key", "xml", "docx", "xlsx", "pptx", "epub", "json", "pages", "numbers"};

// A linear, case-sensitive search; the caller lowers the text first.
template <std::size_t N>
bool contains(const std::array<std::string_view, N>& list, std::string_view value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

} // namespace

DuplicateFileCategory duplicateFileCategory(std::string_view pathExtension)
{
    // Only A to Z are lowered, so a non-ASCII extension never matches by accident.
    std::string lowered(pathExtension);
    for (auto& c : lowered)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    // The four lists share no entry, so the order of these checks does not change the result.
    // Examples: "MOV" gives video, "Pages" gives document, "" and "zip" give other.
    if (contains(videoExtensions, lowered))
        return DuplicateFileCategory::video;
    if (contains(imageExtensions, lowered))
        return DuplicateFileCategory::image;
    if (contains(audioExtensions, lowered))
        return DuplicateFileCategory::audio;
    if (contains(documentExtensions, lowered))
        return DuplicateFileCategory::document;
    return DuplicateFileCategory::other;
}
