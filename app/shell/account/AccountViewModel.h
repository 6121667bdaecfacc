#pragma once

#include "platform/BrowserLauncher.h"

#include "shell/account/SingleShotTimer.h"
#include "account/AccountDetails.h"
#include "shared/logging/UnifiedLogger.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

class AnalyticsEventSending;
class UserManager;

// The account page: one page state derived from the user manager's sign-in
// state, the profile the signed-in card shows, whether sign-in work is under
// way (debounced by 300 ms), the page's actions with their click events, and
// the page's 15-second time-out of sign-in work. A sign-in that fails, at once
// or by the time-out, shows the failure card uncovered; its "Retry" starts a
// fresh sign-in. Main thread.
class AccountViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The application builds the account page's view model")

public:
    enum class State { signedIn, signedOut, loading, failed };
    Q_ENUM(State)

private:
    // Which card the page shows.
    Q_PROPERTY(State state READ state NOTIFY stateChanged)
    // Sign-in work is under way (fetching the profile or waiting for the browser).
    Q_PROPERTY(bool isBusy READ isBusy NOTIFY isBusyChanged)
    // "First Last" of the last profile, each missing part "N/A".
    Q_PROPERTY(QString name READ name NOTIFY accountDetailsChanged)
    // The profile's e-mail address, or "N/A".
    Q_PROPERTY(QString email READ email NOTIFY accountDetailsChanged)
    // The card of the state: "signedIn", "signedOut", "loading" or "failed".
    Q_PROPERTY(QString card READ card NOTIFY stateChanged)
    // The header avatar's picture for the current state.
    Q_PROPERTY(QString avatarImageName READ avatarImageName NOTIFY stateChanged)
    // The loading overlay lies over the card: sign-in work is under way and
    // the page has not given up on it, so the failure card is never covered.
    Q_PROPERTY(bool showsLoadingOverlay READ showsLoadingOverlay NOTIFY showsLoadingOverlayChanged)
    // Why the last link of the page did not open ("" when it did): shown on
    // the card until the next action.
    Q_PROPERTY(QString linkProblem READ linkProblem NOTIFY linkProblemChanged)

public:
    static constexpr std::chrono::milliseconds busyDebounce{300};
    static constexpr std::chrono::seconds authenticationTimeout{15};

    using UrlOpener = BrowserLauncher::UrlOpener;

    AccountViewModel(UserManager& userManager, std::shared_ptr<AnalyticsEventSending> analytics,
                     UrlOpener openUrl, SingleShotTimerFactory timers = qtSingleShotTimers(),
                     QObject* parent = nullptr);
    ~AccountViewModel() override;

    State state() const { return m_state; }
    bool isBusy() const { return m_isBusy; }
    const std::optional<AccountDetails>& accountDetails() const { return m_accountDetails; }
    QString name() const;
    QString email() const;
    QString card() const { return cardName(m_state); }
    static QString cardName(State state);
    QString avatarImageName() const { return avatarImageName(m_state); }
    static QString avatarImageName(State state);
    bool showsLoadingOverlay() const { return showsLoadingOverlay(m_state, m_isBusy); }
    static bool showsLoadingOverlay(State state, bool isBusy);
    const QString& linkProblem() const { return m_linkProblem; }

    // The page's actions; each sends one click event first.
    Q_INVOKABLE void signIn();
    Q_INVOKABLE void signUp();
    Q_INVOKABLE void signOut();
    Q_INVOKABLE void openMyAccount();
    // The failure card's "Cancel": ends a sign-in still waiting for the
    // browser, so the loading overlay goes, then signs out.
    Q_INVOKABLE void cancelSignIn();
    // The failure card's "Retry": ends a sign-in still waiting for the
    // browser and starts a fresh one of the same kind (sign-in or sign-up).
    Q_INVOKABLE void retrySignIn();
    // The page tells when it comes on and leaves the screen: the time-out of
    // sign-in work runs only while it is on screen.
    Q_INVOKABLE void setPageOnScreen(bool onScreen);

    // The page's time-out fired while busy.
    void markFailed();
    bool isAuthenticationTimeoutRunning() const { return m_authTimeout->isActive(); }

signals:
    void stateChanged();
    void isBusyChanged();
    void accountDetailsChanged();
    void showsLoadingOverlayChanged();
    void linkProblemChanged();

private:
    void onBusyFlagsChanged();
    void onAuthenticationChanged();
    void onAccountDataChanged();
    void assignBusy(bool busy);
    void restartAuthenticationTimeout();
    void setState(State state);
    void sendClickEvent(const char* button);
    void startSignInFlow(const char* button, QVariantMap parameters);
    void runSignInFlow(QVariantMap parameters);
    void setLinkProblem(const QString& problem);
    void reportPortalNotOpened();

    QPointer<UserManager> m_userManager;
    std::shared_ptr<AnalyticsEventSending> m_analytics;
    UrlOpener m_openUrl;
    std::unique_ptr<SingleShotTimer> m_busyDebounce;
    std::unique_ptr<SingleShotTimer> m_authTimeout;
    UnifiedLogger m_logger;
    State m_state = State::loading;
    std::optional<AccountDetails> m_accountDetails;
    bool m_isBusy = false;
    std::optional<bool> m_lastCombinedBusy;
    bool m_pageOnScreen = false;
    QVariantMap m_lastFlowParameters;
    QString m_linkProblem;
};
