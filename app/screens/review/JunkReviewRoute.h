#pragma once

#include "JunkFilterButtonID.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include "ReviewHost.h"

class CleanupJunkDetailViewModel;

// What a host registers for a junk review route: its review host and the
// filter the review opens with (All, or Trash for the Trash route). The page
// makes a new review each time it is shown.
class JunkReviewRoute : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A section registers its review routes")

    Q_PROPERTY(ReviewHost* host READ host CONSTANT)

public:
    JunkReviewRoute(ReviewHost* host, JunkFilterButtonID initialFilter, QObject* parent = nullptr);

    ReviewHost* host() const { return m_host; }
    JunkFilterButtonID initialFilter() const { return m_initialFilter; }

    // A new review over the host's findings, owned by `owner` (the page).
    Q_INVOKABLE CleanupJunkDetailViewModel* makeReview(QObject* owner) const;

private:
    QPointer<ReviewHost> m_host;
    JunkFilterButtonID m_initialFilter;
};
