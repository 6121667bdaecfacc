/*
 * Keeps one subgroup's file count and byte size and derives its clean flag from them whenever
 * either changes.
 */
#include "JunkSubgroupViewModel.h"

JunkSubgroupViewModel::JunkSubgroupViewModel(std::shared_ptr<const JunkSubgroupTexts> texts, std::int64_t fileCount,
                                             std::int64_t totalSizeBytes)
    : m_texts(std::move(texts))
    , m_fileCount(fileCount)
    , m_totalSizeBytes(totalSizeBytes)
{
    // Needed at construction as well; otherwise a subgroup built with zero files would read as not
    // clean until a setter ran.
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
