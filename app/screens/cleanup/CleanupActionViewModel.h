#pragma once

#include "CleanupActionHeaderViewModel.h"
#include "CleanupCardListModel.h"
#include "CleanupSharedViewModel.h"

#include "shared/async/Subscription.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class AccessPermissionsManager;


// The Cleanup panel's call to action: what its one button does in each state
// of the flow (start a scan, cancel, clean the junk a scan found, scan again),
// the header and the three category cards it keeps from the shared state, and
// the access part of the flow (alert, waiting, the action to resume).
// Main thread; made by the panel and living as long as it.
class CleanupActionViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The Cleanup page makes its call to action")

    Q_PROPERTY(CleanupCardListModel* cards READ cardList CONSTANT)
    Q_PROPERTY(QString headerTitle READ headerTitle NOTIFY headerModelChanged)
    // The header's second line; empty when it has none.
    Q_PROPERTY(QString headerSubtitle READ headerSubtitle NOTIFY headerModelChanged)
    Q_PROPERTY(bool hasHeaderSubtitle READ hasHeaderSubtitle NOTIFY headerModelChanged)
    // The button's title, and whether it takes presses (not while a scan or clean runs).
    Q_PROPERTY(QString footerTitle READ footerTitle NOTIFY footerChanged)
    Q_PROPERTY(bool footerEnabled READ footerEnabled NOTIFY footerChanged)
    Q_PROPERTY(bool isAccessAlertPresented READ isAccessAlertPresented WRITE setAccessAlertPresented NOTIFY
                   accessAlertPresentedChanged)
    Q_PROPERTY(bool isWaitingForAccess READ isWaitingForAccess WRITE setWaitingForAccess NOTIFY waitingForAccessChanged)
    // The texts of the access alert and the waiting overlay.
    Q_PROPERTY(QString accessAlertTitle READ accessAlertTitle CONSTANT)
    Q_PROPERTY(QString accessAlertMessage READ accessAlertMessage CONSTANT)
    Q_PROPERTY(QString waitingTitle READ waitingTitle CONSTANT)

public:
    enum class PendingCTA { startScan, autoFixJunk };
    using Callback = std::function<void()>;

    CleanupActionViewModel(CleanupSharedViewModel* shared, AccessPermissionsManager* accessManager,
                           QObject* parent = nullptr);
    ~CleanupActionViewModel() override;

    // The button press; what it does follows the shared status alone.
    void handleCTA(Callback onStart, Callback onCancel, Callback onCompleted);
    // For QML: the press with callbacks that only log.
    Q_INVOKABLE void press();
    // The alert's "Open Settings": wait for access, then resume.
    Q_INVOKABLE void openSettings();
    // The alert's "Cancel": no pending action is resumed later.
    Q_INVOKABLE void cancelAccessAlert();
    // The waiting overlay's cancel.
    Q_INVOKABLE void cancelWaitingForAccess();
    // Runs the pending action (access was granted after "Open Settings").
    void resumePendingCTA();

    const std::optional<PendingCTA>& pendingCTA() const { return m_pendingCTA; }
    void setPendingCTA(std::optional<PendingCTA> pending) { m_pendingCTA = pending; }

    const CleanupActionHeaderViewModel& headerModel() const { return m_headerModel; }
    const std::vector<CleanupCardModel>& cards() const { return m_cards.cards(); }
    CleanupCardListModel* cardList() { return &m_cards; }
    // The progress the header shows: the fix's while fixing, the scan's while scanning, else 0.
    double currentProgress() const;

    QString headerTitle() const;
    QString headerSubtitle() const;
    bool hasHeaderSubtitle() const;
    QString footerTitle() const;
    bool footerEnabled() const;

    bool isAccessAlertPresented() const { return m_isAccessAlertPresented; }
    void setAccessAlertPresented(bool presented);
    bool isWaitingForAccess() const { return m_isWaitingForAccess; }
    void setWaitingForAccess(bool waiting);
    static QString accessAlertTitle();
    static QString accessAlertMessage();
    static QString waitingTitle();

signals:
    void headerModelChanged();
    void footerChanged();
    void accessAlertPresentedChanged();
    void waitingForAccessChanged();

private:
    void bind();
    void rebuildCards();
    void updateHeader();
    void startScanWhenAccessReady(Callback onStart);
    void autoFixJunkWhenAccessReady(Callback onStart);
    void startScanLater();
    void accessGrantedAfterSettings();

    QPointer<CleanupSharedViewModel> m_shared;
    QPointer<AccessPermissionsManager> m_accessManager;
    Subscriptions m_bag;
    CleanupCardListModel m_cards;
    CleanupActionHeaderViewModel m_headerModel;
    bool m_isAccessAlertPresented = false;
    bool m_isWaitingForAccess = false;
    std::optional<PendingCTA> m_pendingCTA;
    Callback m_lastOnStart;
    Callback m_lastOnCancel;
    Callback m_lastOnCompleted;
};
