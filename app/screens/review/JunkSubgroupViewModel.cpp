#include "JunkSubgroupViewModel.h"

JunkSubgroupViewModel::JunkSubgroupViewModel(std::string id, QString title, QString description, QString icon,
                                             std::int64_t fileCount, std::int64_t totalSizeBytes)
    : m_id(std::move(id))
    , m_title(std::move(title))
    , m_description(std::move(description))
    , m_icon(std::move(icon))
    , m_fileCount(fileCount)
    , m_totalSizeBytes(totalSizeBytes)
{
    updateIsClean();
}

void JunkSubgroupViewModel::setFileCount(std::int64_t count)
{
    m_fileCount = count;
    updateIsClean();
}

void JunkSubgroupViewModel::setTotalSizeBytes(std::int64_t bytes)
{
    m_totalSizeBytes = bytes;
    updateIsClean();
}

void JunkSubgroupViewModel::updateIsClean()
{
    m_isClean = m_fileCount == 0 || m_totalSizeBytes == 0;
}
