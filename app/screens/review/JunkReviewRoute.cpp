/*
 * Stores a review host and the starting filter, and creates a junk review view model on request.
 */
#include "JunkReviewRoute.h"

#include "CleanupJunkDetailViewModel.h"

JunkReviewRoute::JunkReviewRoute(ReviewHost* host, JunkFilterButtonID initialFilter, QObject* parent)
    : QObject(parent)
    , m_host(host)
    , m_initialFilter(initialFilter)
{
}

CleanupJunkDetailViewModel* JunkReviewRoute::makeReview(QObject* owner) const
{
    // The host is held through a QPointer, so once it is destroyed no review is made and null is
    // returned.
    if (!m_host)
        return nullptr;
    return new CleanupJunkDetailViewModel(m_host->provider(), m_initialFilter, m_host, owner);
}
