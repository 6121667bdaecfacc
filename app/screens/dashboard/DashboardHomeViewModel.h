#pragma once

#include "shared/model/ScanResult.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class AccessPermissionsManager;
class DashboardStorageService;

// The dashboard home's view model: the description line under the question
// (the date of the last stored scan, or an invitation), and the "Check My
// Computer" action, which makes sure of the home folder's bookmark and then
// asks the section to open the scan page. Built once by the section's
// composition root and kept across resets. Main thread.
class DashboardHomeViewModel : public QObject {
    Q_OBJECT
    // Only the access alert and the waiting overlay read it.
    Q_PROPERTY(DashboardHomeViewModel::ViewState viewState READ viewState WRITE setViewState NOTIFY viewStateChanged)
    // The Full Disk Access alert is up.
    Q_PROPERTY(bool isAccessAlertPresented READ isAccessAlertPresented WRITE setAccessAlertPresented NOTIFY
                   accessAlertPresentedChanged)
    // True is the page's request to open the scan page; the section root sets it back.
    Q_PROPERTY(bool shouldShowScanView READ shouldShowScanView WRITE setShouldShowScanView NOTIFY
                   shouldShowScanViewChanged)
    // The page's description line, from the last stored scan.
    Q_PROPERTY(QString lastScanDescription READ lastScanDescription NOTIFY scanResultChanged)

public:
    enum class ViewState { Initial, WaitingForFullDiskAccess, AccessRequired };
    Q_ENUM(ViewState)

    DashboardHomeViewModel(std::shared_ptr<DashboardStorageService> storageService,
                           std::shared_ptr<AccessPermissionsManager> accessManager, QObject* parent = nullptr);
    ~DashboardHomeViewModel() override;

    // "Check My Computer": the bookmark step (its failure is only logged),
    // then the request to open the scan page. No Full Disk Access test.
    Q_INVOKABLE void checkAccessBeforeScan();
    // Reads the stored scan into `scanResult`; a missing or damaged history
    // file gives none.
    QCoro::Task<void> loadLastScan();
    // For QML: loadLastScan() without waiting for it.
    Q_INVOKABLE void refreshLastScan();

    // The access alert's "Open Settings", its "Cancel", and the overlay's "Cancel".
    Q_INVOKABLE void openSettingsTapped();
    Q_INVOKABLE void cancelAccessAlert();
    Q_INVOKABLE void cancelWaitingForAccess();

    ViewState viewState() const { return m_viewState; }
    void setViewState(ViewState state);
    bool isAccessAlertPresented() const { return m_isAccessAlertPresented; }
    void setAccessAlertPresented(bool presented);
    const std::optional<ScanResult>& scanResult() const { return m_scanResult; }
    void setScanResult(std::optional<ScanResult> result);
    bool shouldShowScanView() const { return m_shouldShowScanView; }
    void setShouldShowScanView(bool shown);
    QString lastScanDescription() const { return lastScanDescription(m_scanResult); }
    AccessPermissionsManager& accessManager() const { return *m_accessManager; }

    // "Last Scan Date: 03/07/2025" in the current time zone, or the invitation
    // "Let’s find out what’s holding it back" without a scan, and for a stored
    // date that is no calendar day of years 1 to 9999 (the file is outside
    // input: a damaged one must not show a made-up date).
    static QString lastScanDescription(const std::optional<ScanResult>& result);

signals:
    void viewStateChanged();
    void accessAlertPresentedChanged();
    void shouldShowScanViewChanged();
    void scanResultChanged();

private:
    void openScanWhenAccessReady();
    void accessGrantedAfterSettings();

    std::shared_ptr<DashboardStorageService> m_storageService;
    std::shared_ptr<AccessPermissionsManager> m_accessManager;
    ViewState m_viewState = ViewState::Initial;
    bool m_isAccessAlertPresented = false;
    std::optional<ScanResult> m_scanResult;
    bool m_shouldShowScanView = false;
};
