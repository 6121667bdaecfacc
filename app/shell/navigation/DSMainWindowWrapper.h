#pragma once

#include "shared/logging/AppLogger.h"
#include "shared/storage/UserDefaults.h"
#include "shell/navigation/FeatureWillLeavePreference.h"
#include "shell/navigation/LeaveGuardPreference.h"
#include "shell/navigation/NavigateAction.h"
#include "shell/navigation/NavigationType.h"
#include "shell/navigation/Router.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

// The main window's navigation flow. Every move a view asks for arrives here
// through `navigateAction()`: the guard of the section on screen is asked,
// the user may be asked to confirm, the section's will-leave handler is
// awaited when the section changes, and then exactly one router operation
// runs. Main thread only.
class DSMainWindowWrapper : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The application builds the navigation flow")
    // Whether the "Confirm" alert is up.
    Q_PROPERTY(bool showConfirmDialog READ showConfirmDialog WRITE setShowConfirmDialog NOTIFY showConfirmDialogChanged)
    // The guard's message, shown verbatim in the alert.
    Q_PROPERTY(QString confirmDialogMessage READ confirmDialogMessage NOTIFY confirmDialogMessageChanged)

public:
    static inline const QString userThemeKey = QStringLiteral("userTheme");

    DSMainWindowWrapper(Router* router, UserDefaults userDefaults = UserDefaults::standard(),
                        QObject* parent = nullptr);

    Router* router() const { return m_router; }
    // The action installed for every view of the main window.
    NavigateAction navigateAction();

    bool showConfirmDialog() const { return m_showConfirmDialog; }
    void setShowConfirmDialog(bool shown);
    QString confirmDialogMessage() const { return m_confirmDialogMessage; }
    const std::optional<NavigationType>& pendingNavigationType() const { return m_pendingNavigationType; }

    // The page tree's published values (combined in view order by the caller).
    void setLeaveGuardPreference(const std::optional<LeaveGuardPreference>& preference);
    void setFeatureWillLeavePreference(const std::optional<FeatureWillLeavePreference>& preference);

    // Starts the flow for `type` and returns at once; `policy` is not read.
    void requestNavigation(const NavigationType& type, const ConfirmPolicy& policy);

    // "Leave" in the alert: carried out in a task of its own.
    Q_INVOKABLE void leave();
    // "Stay" in the alert.
    Q_INVOKABLE void cancelLeave();
    QCoro::Task<void> confirmLeave();

signals:
    void showConfirmDialogChanged();
    void confirmDialogMessageChanged();

private:
    QCoro::Task<void> runRequestFlow(NavigationType type);
    void perform(const NavigationType& type);
    Route targetOf(const NavigationType& type) const;

    QPointer<Router> m_router;
    std::shared_ptr<LeaveGuardBox> m_leaveGuardBox;
    std::shared_ptr<FeatureWillLeaveBox> m_featureWillLeaveBox;
    std::optional<NavigationType> m_pendingNavigationType;
    bool m_showConfirmDialog = false;
    QString m_confirmDialogMessage = QStringLiteral("Leave this section?");
    AppLogger m_leaveGuardLogger{QStringLiteral("LeaveGuard")};
};
