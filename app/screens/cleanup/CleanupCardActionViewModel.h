#pragma once

#include "CleanupActionCardRules.h"
#include "CleanupSharedViewModel.h"

#include "shared/async/Subscription.h"
#include "shared/model/ActionStatus.h"
#include "shared/model/Date.h"
#include "shared/model/DiskSpace.h"
#include "shared/model/StepResult.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>



// The Cleanup page's action card: mirrors the flow's status, the cleanup
// result and both progresses of the shared view model, reads the start-up
// volume's space once and the date of the last completed cleanup scan, and
// derives the ring, the picture, the headline figure and the last-scan line.
// Main thread; made by the panel and living as long as it.
class CleanupCardActionViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The Cleanup page makes its action card's model")

    // What the ring shows, 0 to 1; announced only when it changes.
    Q_PROPERTY(double ringProgress READ ringProgress NOTIFY ringProgressChanged)
    Q_PROPERTY(QString imageName READ imageName NOTIFY figuresChanged)
    Q_PROPERTY(QString statDescription READ statDescription NOTIFY figuresChanged)
    // The description's colour role (DSColor.Text).
    Q_PROPERTY(int statColorRole READ statColorRole NOTIFY figuresChanged)
    Q_PROPERTY(QString statNumber READ statNumber NOTIFY figuresChanged)
    Q_PROPERTY(QString statUnit READ statUnit NOTIFY figuresChanged)
    // Whether a figure is shown under the description.
    Q_PROPERTY(bool hasStatValue READ hasStatValue NOTIFY figuresChanged)
    // "Last Scan date …" while idle with a stored scan; empty otherwise.
    Q_PROPERTY(QString lastScanLine READ lastScanLine NOTIFY figuresChanged)

public:
    explicit CleanupCardActionViewModel(CleanupSharedViewModel* sharedViewModel, QObject* parent = nullptr);
    ~CleanupCardActionViewModel() override;

    // Reads the disk space unless a reading is already held; the card runs it
    // each time it is shown.
    QCoro::Task<void> loadDiskSpaceIfNeeded();
    Q_INVOKABLE void requestDiskSpace();
    QCoro::Task<void> reloadLastScanDate();

    // The ring rule over the current disk reading.
    double ringProgressValue(ActionStatus status, const std::optional<StepResult>& stepResult, double scanProgress,
                             double fixProgress) const;
    CleanupActionCardRules::Statistic statText() const;

    ActionStatus actionStatus() const { return m_actionStatus; }
    const std::optional<StepResult>& stepResult() const { return m_stepResult; }
    const std::optional<DiskSpace>& diskSpaceInfo() const { return m_diskSpaceInfo; }
    const std::optional<Date>& lastScanDateValue() const { return m_lastScanDateValue; }
    double ringProgress() const { return m_ringProgress; }

    QString imageName() const;
    QString statDescription() const { return statText().description; }
    int statColorRole() const { return int(statText().colorRole); }
    QString statNumber() const;
    QString statUnit() const;
    bool hasStatValue() const;
    QString lastScanLine() const;

signals:
    void ringProgressChanged();
    void figuresChanged();

private:
    void bind();
    void startReloadingLastScanDate();
    void updateRing();
    void setRingProgress(double progress);

    QPointer<CleanupSharedViewModel> m_sharedViewModel;
    ActionStatus m_actionStatus = ActionStatus::idle;
    std::optional<StepResult> m_stepResult;
    std::optional<DiskSpace> m_diskSpaceInfo;
    double m_ringProgress = 0;
    std::optional<Date> m_lastScanDateValue;
    double m_scanProgressValue = 0;
    double m_fixProgressValue = 0;
    Subscriptions m_cancellables;
};
