#include "shell/account/AccountViewModel.h"

#include "account/UserManager.h"
#include "engine/viewmodel/AnalyticsEventSending.h"
#include "platform/BrowserLauncher.h"
#include "shared/async/DetachedTask.h"

AccountViewModel::AccountViewModel(UserManager& userManager, std::shared_ptr<AnalyticsEventSending> analytics,
                                   UrlOpener openUrl, SingleShotTimerFactory timers, QObject* parent)
    : QObject(parent)
    , m_userManager(&userManager)
    , m_analytics(std::move(analytics))
    , m_openUrl(std::move(openUrl))
    , m_busyDebounce(timers())
    , m_authTimeout(timers())
    , m_logger(UnifiedLogger::forBundle(QStringLiteral("AccountViewModel")))
{
    // Each subscription first takes the current value, as the page expects:
    // signed out, or signed in with the kept profile, when this returns.
    connect(&userManager, &UserManager::isFetchingAccountDataChanged, this, &AccountViewModel::onBusyFlagsChanged);
    connect(&userManager, &UserManager::isPresentingAuthenticationUIChanged, this,
            &AccountViewModel::onBusyFlagsChanged);
    onBusyFlagsChanged();
    connect(&userManager, &UserManager::isAuthenticatedChanged, this, &AccountViewModel::onAuthenticationChanged);
    onAuthenticationChanged();
    connect(&userManager, &UserManager::accountDataResponseChanged, this, &AccountViewModel::onAccountDataChanged);
    onAccountDataChanged();
    // A sign-in that failed at once (no browser, a failed token exchange)
    // must not wait for the time-out to be seen.
    connect(&userManager, &UserManager::signInFailed, this, &AccountViewModel::markFailed);
    connect(&userManager, &UserManager::browserNotOpened, this,
            [this] { setLinkProblem(BrowserLauncher::notOpenedText); });
}

AccountViewModel::~AccountViewModel() = default;

QString AccountViewModel::name() const
{
    const QString notAvailable = QStringLiteral("N/A");
    if (!m_accountDetails)
        return notAvailable + QLatin1Char(' ') + notAvailable;
    return QString::fromStdString(m_accountDetails->firstName) + QLatin1Char(' ')
        + QString::fromStdString(m_accountDetails->lastName);
}

QString AccountViewModel::email() const
{
    return m_accountDetails ? QString::fromStdString(m_accountDetails->email) : QStringLiteral("N/A");
}

QString AccountViewModel::cardName(State state)
{
    switch (state) {
    case State::signedIn:
        return QStringLiteral("signedIn");
    case State::signedOut:
        return QStringLiteral("signedOut");
    case State::failed:
        return QStringLiteral("failed");
    case State::loading:
        break;
    }
    return QStringLiteral("loading");
}

bool AccountViewModel::showsLoadingOverlay(State state, bool isBusy)
{
    // The failure card tells the user to act: nothing may lie over it, also
    // while the abandoned work (a sign-in page left open) still goes on.
    return isBusy && state != State::failed;
}

QString AccountViewModel::avatarImageName(State state)
{
    return state == State::signedIn ? QStringLiteral("Small Avatar Signed In")
                                    : QStringLiteral("Small Avatar Not Logged Hover");
}

void AccountViewModel::onBusyFlagsChanged()
{
    if (!m_userManager)
        return;
    const bool combined = m_userManager->isFetchingAccountData() || m_userManager->isPresentingAuthenticationUI();
    if (m_lastCombinedBusy == combined)
        return;
    m_lastCombinedBusy = combined;
    // Only a value that stands for 300 ms reaches the page, so a quick
    // refresh does not flash the loading overlay.
    QPointer<AccountViewModel> self(this);
    m_busyDebounce->start(busyDebounce, [self, combined] {
        if (self)
            self->assignBusy(combined);
    });
}

void AccountViewModel::assignBusy(bool busy)
{
    const bool changed = busy != m_isBusy;
    m_isBusy = busy;
    emit isBusyChanged();
    emit showsLoadingOverlayChanged();
    // A sign-in retried after the time-out keeps the page busy throughout,
    // yet it is new work and gets a time-out of its own.
    if (!changed && (!busy || m_authTimeout->isActive()))
        return;
    m_authTimeout->stop();
    if (m_isBusy && m_pageOnScreen)
        restartAuthenticationTimeout();
}

void AccountViewModel::setPageOnScreen(bool onScreen)
{
    m_pageOnScreen = onScreen;
    m_authTimeout->stop();
    if (onScreen && m_isBusy)
        restartAuthenticationTimeout();
}

void AccountViewModel::restartAuthenticationTimeout()
{
    QPointer<AccountViewModel> self(this);
    m_authTimeout->start(authenticationTimeout, [self] {
        if (self && self->m_isBusy)
            self->markFailed();
    });
}

void AccountViewModel::markFailed()
{
    setState(State::failed);
}

void AccountViewModel::onAuthenticationChanged()
{
    if (!m_userManager)
        return;
    if (!m_userManager->isAuthenticated()) {
        setState(State::signedOut);
        return;
    }
    QPointer<UserManager> userManager = m_userManager;
    startDetached([userManager]() -> QCoro::Task<void> {
        if (!userManager)
            co_return;
        try {
            co_await userManager->fetchAccountData();
        } catch (...) {
            // The page shows nothing of a failed refresh.
        }
    });
}

void AccountViewModel::onAccountDataChanged()
{
    if (!m_userManager || !m_userManager->accountDataResponse())
        return;
    m_accountDetails = m_userManager->accountDataResponse()->details;
    emit accountDetailsChanged();
    setState(State::signedIn);
}

void AccountViewModel::setState(State state)
{
    m_state = state;
    emit stateChanged();
    emit showsLoadingOverlayChanged();
}

void AccountViewModel::sendClickEvent(const char* button)
{
    if (!m_analytics)
        return;
    m_analytics->send({{"Type", "ClickButton"},
                       {"EventVersion", 1},
                       {"ProductId", "redivodivi"},
                       {"Launch", m_analytics->launchKind().toStdString()},
                       {"Status", "Success"},
                       {"Page", "AccountPage"},
                       {"Button", button}});
}

void AccountViewModel::startSignInFlow(const char* button, QVariantMap parameters)
{
    sendClickEvent(button);
    m_lastFlowParameters = parameters;
    runSignInFlow(std::move(parameters));
}

void AccountViewModel::runSignInFlow(QVariantMap parameters)
{
    setLinkProblem(QString());
    QPointer<UserManager> userManager = m_userManager;
    startDetached([userManager, parameters = std::move(parameters)]() -> QCoro::Task<void> {
        if (!userManager)
            co_return;
        try {
            co_await userManager->signOut();
        } catch (...) {
            // The sign-in starts whether or not the sign-out worked.
        }
        if (userManager)
            userManager->authorize(parameters);
    });
}

void AccountViewModel::signIn()
{
    startSignInFlow("SignIn", {});
}

void AccountViewModel::signUp()
{
    startSignInFlow("SignUp", {{QStringLiteral("action"), QStringLiteral("signup")}});
}

void AccountViewModel::signOut()
{
    sendClickEvent("SignOut");
    setLinkProblem(QString());
    QPointer<UserManager> userManager = m_userManager;
    startDetached([userManager]() -> QCoro::Task<void> {
        if (!userManager)
            co_return;
        try {
            co_await userManager->signOut();
        } catch (...) {
            // A failed sign-out leaves the user signed in; the page follows the manager.
        }
    });
}

void AccountViewModel::retrySignIn()
{
    sendClickEvent("SignOut");
    // The waiting sign-in ends here, not when the new one supersedes it after
    // the sign-out, so its redirect cannot complete the retried sign-in.
    if (m_userManager)
        m_userManager->cancelAuthorization();
    runSignInFlow(m_lastFlowParameters);
}

void AccountViewModel::cancelSignIn()
{
    if (m_userManager)
        m_userManager->cancelAuthorization();
    signOut();
}

void AccountViewModel::openMyAccount()
{
    sendClickEvent("MyAccount");
    if (!m_userManager)
        return;
    const QString text = m_userManager->configuration().myAccountURL;
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty()) {
        m_logger.error(QStringLiteral("The account portal address is not an https address; nothing is opened"));
        return;
    }
    const auto whenNotOpened = [self = QPointer<AccountViewModel>(this)] {
        if (self)
            self->reportPortalNotOpened();
    };
    if (m_openUrl && m_openUrl(url, whenNotOpened)) {
        setLinkProblem(QString());
        return;
    }
    reportPortalNotOpened();
}

void AccountViewModel::reportPortalNotOpened()
{
    m_logger.error(QStringLiteral("The account portal could not be opened: no browser took the address"));
    setLinkProblem(BrowserLauncher::notOpenedText);
}

void AccountViewModel::setLinkProblem(const QString& problem)
{
    if (m_linkProblem == problem)
        return;
    m_linkProblem = problem;
    emit linkProblemChanged();
}
