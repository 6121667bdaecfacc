#include "popover/MenuPopoverDiskCardViewModel.h"

#include <algorithm>

MenuPopoverDiskCardViewModel::MenuPopoverDiskCardViewModel(std::shared_ptr<const FileSystemServiceProviding> fileSystem,
                                                           QObject* parent)
    : QObject(parent)
    , m_fileSystem(std::move(fileSystem))
{
}

void MenuPopoverDiskCardViewModel::refresh()
{
    try {
        m_diskSpace = m_fileSystem ? m_fileSystem->getDiskSpace() : std::nullopt;
    } catch (const std::exception&) {
        m_diskSpace.reset();
    }
    Q_EMIT changed();
}

QString MenuPopoverDiskCardViewModel::availableText() const
{
    return m_diskSpace ? QString::number(wholeGigabytes(m_diskSpace->free)) : QStringLiteral("…");
}

int64_t MenuPopoverDiskCardViewModel::wholeGigabytes(uint64_t bytes)
{
    const uint64_t giga = 1'000'000'000ull;
    return int64_t(bytes / giga + (bytes % giga >= giga / 2 ? 1 : 0));
}

double MenuPopoverDiskCardViewModel::usedFractionOf(const std::optional<DiskSpace>& disk)
{
    if (!disk || disk->total == 0)
        return 0.0;
    const uint64_t available = std::min(disk->free, disk->total);
    return double(disk->total - available) / double(disk->total);
}
