/*
 * Wraps each found file with a process-wide id, its path, size and optional type. It groups files
 * under a category with a derived total size, selection and clean flag. Replacing the files
 * through setFiles recalculates the flags, and the constructor builds its file view models from
 * FileEntry values and then goes through setFiles too.
 */
#include "LargeOldGroupViewModel.h"

#include "shared/formatting/Formatting.h"
#include "shared/model/FileUrl.h"

#include <algorithm>
#include <atomic>

namespace {

std::uint64_t nextFileId()
{
    // Atomic, so files made on different threads still get distinct ids; the first id handed out
    // is 1.
    static std::atomic<std::uint64_t> counter{0};
    return ++counter;
}

} // namespace

LargeOldFileViewModel::LargeOldFileViewModel(std::string path, std::int64_t sizeBytes,
                                             std::optional<LargeOldFileType> type)
    : m_id(nextFileId())
    , m_path(std::move(path))
    , m_sizeBytes(sizeBytes)
    , m_type(type)
{
}

QString LargeOldFileViewModel::fileName() const
{
    return QString::fromStdString(FileUrl::fromPath(m_path).lastPathComponent());
}

QString LargeOldFileViewModel::folder() const
{
    const std::string path = FileUrl::fromPath(m_path).path();
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return QString();
    // A path whose only slash leads, such as /file, has / as its folder; a path with no slash
    // gives an empty string.
    return QString::fromStdString(slash == 0 ? std::string("/") : path.substr(0, slash));
}

QString LargeOldFileViewModel::formattedSize() const
{
    return formatByteCount(m_sizeBytes, ByteCountStyle::file);
}

LargeOldGroupViewModel::LargeOldGroupViewModel(std::string id, QString title, LargeAndOldFileCategory category,
                                               const std::vector<FileEntry>& files)
    : m_id(std::move(id))
    , m_title(std::move(title))
    , m_category(category)
{
    std::vector<LargeOldFileViewModel> shown;
    shown.reserve(files.size());
    for (const FileEntry& file : files)
        shown.emplace_back(file.path, file.sizeBytes, file.type);
    setFiles(std::move(shown));
}

void LargeOldGroupViewModel::setFiles(std::vector<LargeOldFileViewModel> files)
{
    m_files = std::move(files);
    recalculateFlags();
}

std::int64_t LargeOldGroupViewModel::totalSizeBytes() const
{
    std::int64_t total = 0;
    for (const LargeOldFileViewModel& file : m_files)
        total += file.sizeBytes();
    return total;
}

bool LargeOldGroupViewModel::allFilesSelected() const
{
    return std::all_of(m_files.begin(), m_files.end(), [](const auto& file) { return file.isSelected(); });
}

void LargeOldGroupViewModel::recalculateFlags()
{
    // An empty group is clean and never selected, where all_of alone would call it selected.
    if (m_files.empty()) {
        m_isSelected = false;
        m_isClean = true;
        return;
    }
    m_isSelected = allFilesSelected();
    // Clean when the files sum to zero bytes, even if there are files.
    m_isClean = totalSizeBytes() == 0;
}
