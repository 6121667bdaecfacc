#pragma once

#include "shared/logging/UnifiedLogger.h"
#include "shared/permissions/AccessPermissionsManaging.h"
#include "shared/permissions/DiskAccessAuthorizing.h"

#include <QMetaObject>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

// Sends the user to grant Full Disk Access, waits for the application to
// become active again and then probes whether access was granted; also makes
// sure the home folder's bookmark exists on behalf of the screens.
// On Linux the probe is whether the home folder can be listed, and there is
// no settings page to open: the wait cycle is kept so the screens behave the
// same everywhere.
class AccessPermissionsManager final : public QObject, public AccessPermissionsManaging {
    Q_OBJECT
    // A screen shows its Full Disk Access alert.
    Q_PROPERTY(bool isAccessAlertPresented READ isAccessAlertPresented WRITE setAccessAlertPresented NOTIFY
                   accessAlertPresentedChanged)
    // The application waits for the user to come back from the settings.
    Q_PROPERTY(bool isWaitingForAccess READ isWaitingForAccess WRITE setWaitingForAccess NOTIFY waitingForAccessChanged)

public:
    using Probe = std::function<bool()>;

    explicit AccessPermissionsManager(std::shared_ptr<DiskAccessAuthorizing> fileAccessPermissionsService,
                                      Probe fullDiskAccessProbe = {}, QObject* parent = nullptr);
    ~AccessPermissionsManager() override;

    void openFullDiskAccessSettings(std::function<void()> onGranted);
    void ensureHomeBookmark(const std::function<void()>& completion);
    void recheckAccessAfterActivation();

    bool isAccessAlertPresented() const override { return m_isAccessAlertPresented; }
    void setAccessAlertPresented(bool presented) override;
    bool isWaitingForAccess() const override { return m_isWaitingForAccess; }
    void setWaitingForAccess(bool waiting) override;
    bool hasFocusObserver() const { return m_didSetupFocusObserver; }

    // The probe used when none is given: the home folder can be listed.
    static bool homeFolderIsReadable();

signals:
    void accessAlertPresentedChanged();
    void waitingForAccessChanged();

private:
    void setupFocusObserver(std::function<void()> onGranted);
    void removeFocusObserver();

    std::shared_ptr<DiskAccessAuthorizing> m_fileAccessPermissionsService;
    Probe m_probe;
    UnifiedLogger m_logger;
    bool m_didSetupFocusObserver = false;
    std::optional<QMetaObject::Connection> m_focusObserver;
    std::function<void()> m_onAccessGrantedCallback;
    bool m_isAccessAlertPresented = false;
    bool m_isWaitingForAccess = false;
};
