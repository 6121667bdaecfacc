#pragma once

#include "engine/contracts/CleanupDataProviding.h"
#include "shared/model/ActionStatus.h"
#include "shared/model/FileUrl.h"
#include "shared/model/JunkFileGroup.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <vector>

class FileManagerReveal;

// What a review screen sees of the section that shows it (the Cleanup page
// or the dashboard): the findings to review, whether a fix runs and how far
// it got, the fix entry points, and the way back. Each host subclasses it
// over its own shared view model.
//
// A clean answers whether the host really started the fix. A review drops
// rows only when it did, and after a fix it started ends failed or
// cancelled (fixEnded(false)) it reads the findings again, so the screen
// never shows a deletion that did not happen. Main thread.
class ReviewHost : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A section builds its review host")

    // The host is running a fix: the header's remove button shows its progress.
    Q_PROPERTY(bool isFixing READ isFixing NOTIFY isFixingChanged)
    // Progress of that fix, 0 to 1.
    Q_PROPERTY(double fixProgress READ fixProgress NOTIFY fixProgressChanged)
    // The rows' menu item for revealInFileManager, in the desktop's words.
    Q_PROPERTY(QString revealTitle READ revealTitle CONSTANT)
    // The duplicates page's "Confirm Cleaning" message: each host words it its own way.
    Q_PROPERTY(QString duplicatesConfirmMessage READ duplicatesConfirmMessage CONSTANT)

public:
    explicit ReviewHost(std::function<void()> backOneStep, QObject* parent = nullptr);
    ~ReviewHost() override;

    virtual const CleanupDataProviding& provider() const = 0;

    // Each starts the manual fix of one cleanup sub-step over the selection
    // and returns true, or refuses (a fix already runs, nothing selected, or
    // the host's own condition) and returns false having changed nothing.
    virtual bool cleanSelectedJunk(std::vector<JunkFileGroup> groups) = 0;
    virtual bool cleanSelectedLargeOld(std::vector<FileUrl> urls) = 0;
    // `setsLosingEveryCopy`: the ids of the sets whose every copy the user
    // confirmed to delete; every other set keeps its last copy on disk.
    virtual bool cleanSelectedDuplicates(std::vector<FileUrl> urls, std::vector<std::string> setsLosingEveryCopy) = 0;

    bool isFixing() const { return m_isFixing; }
    double fixProgress() const { return m_fixProgress; }
    static QString revealTitle();
    // The Cleanup page's wording.
    virtual QString duplicatesConfirmMessage() const;

    // The back button: one step back in the main window's path.
    Q_INVOKABLE void backOneStep() const;
    // A click on a file's path or "Location:": the file shown selected in the
    // desktop's file manager, or else its parent folder opened (never the
    // file itself). False for a path that is not absolute.
    Q_INVOKABLE bool revealInFileManager(const QString& path);

signals:
    void isFixingChanged();
    void fixProgressChanged();
    // A fix ended: `succeeded` is false when it failed or was cancelled.
    void fixEnded(bool succeeded);

protected:
    // The host's flow status; a move out of `fixing` ends the fix.
    void setStatus(ActionStatus status);
    void setFixProgress(double progress);

private:
    std::function<void()> m_backOneStep;
    std::unique_ptr<FileManagerReveal> m_reveal;
    bool m_isFixing = false;
    double m_fixProgress = 0;
};
