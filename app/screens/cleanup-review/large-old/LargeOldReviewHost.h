#pragma once

#include "CleanupLargeOldDetailViewModel.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <functional>

class CleanupSharedViewModel;
class FileManagerReveal;

// What the Cleanup section gives its large-and-old review route: a new review
// model each time the page opens, the provider's fix state for the header,
// the hand-off of a confirmed selection to the Cleanup page's fix path, and
// "show in folder" for the rows. Main thread.
class LargeOldReviewHost : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The Cleanup section registers the large-and-old review")

    // The provider is running a fix.
    Q_PROPERTY(bool isFixing READ isFixing NOTIFY fixStateChanged)
    Q_PROPERTY(double fixProgress READ fixProgress NOTIFY fixStateChanged)
    // The menu item that shows a file in the file manager.
    Q_PROPERTY(QString showInFolderTitle READ showInFolderTitle CONSTANT)

public:
    LargeOldReviewHost(CleanupSharedViewModel& shared, FileManagerReveal& reveal, QObject* parent = nullptr);

    // A review over the provider, owned by `page` and gone with it.
    Q_INVOKABLE CleanupLargeOldDetailViewModel* openReview(QObject* page);
    // "Clean Files" confirmed: the selection goes to the provider's fix path,
    // and leaves the review's list only when that fix really starts.
    Q_INVOKABLE bool confirmDeletion(CleanupLargeOldDetailViewModel* review);
    // Shows a file in the file manager (or, without one, its folder).
    Q_INVOKABLE void reveal(const QString& path);

    bool isFixing() const;
    double fixProgress() const;
    static QString showInFolderTitle();

signals:
    void fixStateChanged();

private:
    CleanupSharedViewModel& m_shared;
    FileManagerReveal& m_reveal;
};
