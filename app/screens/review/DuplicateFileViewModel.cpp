/*
 * Builds the review's per-file rows from scan entries, copying each entry's path, size and keep
 * flag and giving the row a fresh id. The displayed name, folder and size are derived on request
 * from the stored path and byte count.
 */
#include "DuplicateFileViewModel.h"

#include "shared/formatting/Formatting.h"

#include <atomic>

namespace {

std::uint64_t nextFileId()
{
    // Atomic and pre-incremented from 0, so the first id handed out is 1 and no two rows share
    // one.
    static std::atomic<std::uint64_t> counter{0};
    return ++counter;
}

QString fromStd(const std::string& text)
{
    return QString::fromStdString(text);
}

} // namespace

DuplicateFileViewModel::DuplicateFileViewModel(const DuplicateFileEntry& entry)
    : m_id(nextFileId())
    , m_path(entry.path)
    , m_sizeBytes(entry.sizeBytes)
    , m_keep(entry.keep)
{
}

QString DuplicateFileViewModel::fileName() const
{
    return fromStd(m_path.lastPathComponent());
}

QString DuplicateFileViewModel::folderPath() const
{
    const std::string path = m_path.path();
    const std::size_t slash = path.rfind('/');
    // A path with no slash has no folder. A file right under the root, e.g. "/a.txt", gives "/"
    // rather than an empty string, while "/x/a.txt" gives "/x".
    if (slash == std::string::npos)
        return QString();
    return fromStd(slash == 0 ? std::string("/") : path.substr(0, slash));
}

QString DuplicateFileViewModel::formattedSize() const
{
    return formatByteCount(m_sizeBytes, ByteCountStyle::file);
}

std::vector<DuplicateFileViewModel> makeDuplicateFileViewModels(const std::vector<DuplicateFileEntry>& entries)
{
    std::vector<DuplicateFileViewModel> files;
    files.reserve(entries.size());
    for (const DuplicateFileEntry& entry : entries)
        files.emplace_back(entry);
    return files;
}
