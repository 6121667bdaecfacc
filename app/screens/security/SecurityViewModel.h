#pragma once

#include "screens/security/SecurityContext.h"

#include "security/area/SecurityService.h"
#include "shared/async/AsyncMutex.h"
#include "shared/async/Subscription.h"
#include "shared/async/TaskHandle.h"
#include "shared/model/SecurityScanData.h"
#include "shared/model/SecurityViewState.h"
#include "shared/model/Threat.h"

#include <QObject>
#include <QSet>
#include <QUuid>
#include <QtQml/qqmlregistration.h>

#include <exception>
#include <memory>
#include <optional>
#include <vector>

// The Security section's view model: the state of its malware scan, copies of
// the service's two threat lists, and the one way the pages start and cancel a
// scan and act on threats. Main thread only.
//
// One scan writes at a time: every start begins a new run, takes its turn
// after the scan before it has ended, and only the newest run writes the scan
// flags and the summary. The busy flag counts the actions over two or more
// threats in flight, so overlapping actions keep it set until the last ends.
class SecurityViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The Security section builds its view model")

    // A scan started here is running.
    Q_PROPERTY(bool isScanning READ isScanning NOTIFY stateChanged)
    // The running scan's progress from 0 to 1, as the service publishes it.
    Q_PROPERTY(double scanProgress READ scanProgress NOTIFY stateChanged)
    // The last scan failed; its text is scanErrorMessage.
    Q_PROPERTY(bool hasScanError READ hasScanError NOTIFY stateChanged)
    Q_PROPERTY(QString scanErrorMessage READ scanErrorMessageText NOTIFY stateChanged)
    // The service's text for a failed scanner set-up, empty when none.
    Q_PROPERTY(QString initializationError READ initializationErrorText NOTIFY stateChanged)
    // An action over two or more threats is running.
    Q_PROPERTY(bool hasOperationInProgress READ hasOperationInProgress NOTIFY stateChanged)
    // Scan results with threats still waiting for an action.
    Q_PROPERTY(bool hasResults READ hasResults NOTIFY stateChanged)

public:
    enum class ViewState { Warning, Initial, Scanning, Attention, Clean, Error };
    Q_ENUM(ViewState)

    // With no service, builds one over the context's malware scanner.
    SecurityViewModel(SecurityContext context, std::optional<SecurityScanData> securityData = std::nullopt,
                      std::shared_ptr<SecurityService> securityService = nullptr, QObject* parent = nullptr);
    ~SecurityViewModel() override;

    Q_INVOKABLE void startScan();
    Q_INVOKABLE void cancelScan();
    // Reads the quarantine again: the dashboard's fix moves threats there
    // through its own service, so the section reads it each time it shows.
    void refreshQuarantine();
    void quarantineThreats(const QSet<QUuid>& ids);
    void deleteThreats(const QSet<QUuid>& ids);
    void restoreThreats(const QSet<QUuid>& ids);
    void disinfectThreats(const QSet<QUuid>& ids);
    // The question to ask before the user leaves the section, if any.
    std::optional<QString> leaveGuardMessage() const;
    void reset();
    void syncThreatsFromService();

    SecurityViewState viewState() const;
    bool hasResults() const;
    // The text a failed scan shows for `error`.
    static QString errorMessage(const std::exception& error);
    // The summary state by the rules of the home page, first rule first.
    // `scanIncomplete`: the last scan could not read some of what it was to
    // scan, so nothing may call the computer clean.
    static SecurityViewState viewStateOf(bool hasScanError, bool hasInitializationError, bool isScanning,
                                         const ThreatsUIModel& threats, const QuarantineUIModel& quarantine,
                                         bool hasSecurityData, bool scanIncomplete = false);

    const std::optional<SecurityScanData>& securityData() const { return m_securityData; }
    // When the scan behind securityData completed; none before the first.
    const std::optional<Date>& scanCompletedAt() const { return m_scanCompletedAt; }
    bool isScanning() const { return m_isScanning; }
    double scanProgress() const { return m_scanProgress; }
    bool hasScanError() const { return m_hasScanError; }
    const std::optional<QString>& scanErrorMessage() const { return m_scanErrorMessage; }
    QString scanErrorMessageText() const { return m_scanErrorMessage.value_or(QString()); }
    const std::optional<QString>& initializationError() const { return m_initializationError; }
    QString initializationErrorText() const { return m_initializationError.value_or(QString()); }
    bool hasOperationInProgress() const { return m_operationsInFlight > 0; }
    const ThreatsUIModel& allThreats() const { return m_allThreats; }
    const QuarantineUIModel& quarantinedThreats() const { return m_quarantinedThreats; }
    const SecurityContext& context() const { return m_context; }
    const std::shared_ptr<SecurityService>& securityService() const { return m_securityService; }
    // Sends a click event of `page` for `button`.
    void trackClick(const QString& page, const QString& button) const;

signals:
    void stateChanged();
    void allThreatsChanged();
    void quarantinedThreatsChanged();

private:
    enum class ThreatAction { quarantine, remove, restore, disinfect };

    QCoro::Task<void> runScan(CancellationToken token);
    QCoro::Task<void> runThreatAction(ThreatAction action, QSet<QUuid> ids);
    void startThreatAction(ThreatAction action, const QSet<QUuid>& ids);
    int countFailures(ThreatAction action, const QSet<QUuid>& ids) const;
    void setAllThreats(ThreatsUIModel threats);
    void setQuarantinedThreats(QuarantineUIModel threats);
    void setInitializationError(std::optional<QString> text);
    void subscribeToService();
    // Runs `apply` on a later turn of the main loop, while this object lives.
    template<typename Apply>
    void deliverLater(Apply apply);

    SecurityContext m_context;
    std::shared_ptr<SecurityService> m_securityService;
    std::optional<SecurityScanData> m_securityData;
    std::optional<Date> m_scanCompletedAt;
    bool m_isScanning = false;
    double m_scanProgress = 0;
    bool m_hasScanError = false;
    std::optional<QString> m_scanErrorMessage;
    std::optional<QString> m_initializationError;
    int m_operationsInFlight = 0;
    ThreatsUIModel m_allThreats;
    QuarantineUIModel m_quarantinedThreats;
    TaskHandle m_scanRun;
    // Held by the running scan task; the next scan waits for its turn.
    AsyncMutex m_scanTurns;
    std::vector<Subscription> m_cancellables;
};
