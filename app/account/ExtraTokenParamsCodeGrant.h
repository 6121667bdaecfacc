#pragma once

#include "account/OAuthTokens.h"
#include "account/TokenEndpointNetwork.h"
#include "platform/BrowserLauncher.h"
#include "shared/logging/UnifiedLogger.h"

#include <QList>
#include <QOAuth2AuthorizationCodeFlow>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class KeychainAbstracting;
class SignInReplyHandler;
class TimeProviding;

// The sign-in client: the authorisation-code grant with PKCE (S256), the
// extra token parameters that identify the machine, and the tokens, kept in
// the keychain (the Secret Service; without one, in memory for the session).
//
// One authorisation is pending at a time. Its `state` is fresh random text;
// the redirect is accepted once, only while that authorisation waits, only
// with the redirect address's exact scheme, host and path and that `state`;
// anything else is ignored with a log line, and the flow waits on. A new
// authorisation supersedes a pending one, which ends with a cancellation;
// one left waiting ends after `pendingLifetime`. Every authorisation's
// completion runs exactly once, on the main thread.
//
// Tokens, codes and verifiers are never logged.
class ExtraTokenParamsCodeGrant final : public QOAuth2AuthorizationCodeFlow {
    Q_OBJECT

public:
    struct Settings {
        QString clientID;
        QUrl authorizeURL;
        QUrl tokenURL;
        QUrl redirectURI;
        QString scope;
        // Set on the code-for-tokens request, replacing parameters of the same name.
        std::optional<QList<std::pair<QString, QString>>> extraTokenParams;
    };
    // Success: the token answer's parameters (no tokens in it); failure: why.
    struct Outcome {
        std::optional<QVariantMap> parameters;
        QString error;
        bool cancelled = false;
        // No browser took the sign-in address.
        bool browserNotOpened = false;
    };
    using Completion = std::function<void(const Outcome&)>;
    using BrowserOpener = BrowserLauncher::UrlOpener;

    static constexpr std::chrono::minutes defaultPendingLifetime{10};
    // The keychain account under which the tokens are kept.
    static inline const QString keychainAccount = QStringLiteral("com.vuruvizid.Vuruvizid.signInTokens");

    ExtraTokenParamsCodeGrant(Settings settings, std::shared_ptr<KeychainAbstracting> keychain,
                              std::shared_ptr<const TimeProviding> clock, BrowserOpener openBrowser,
                              QObject* parent = nullptr);
    ~ExtraTokenParamsCodeGrant() override;

    bool hasUnexpiredAccessToken() const;
    std::optional<QString> accessToken() const;
    // Drops the tokens from memory and from the keychain.
    void forgetTokens();

    // Opens the authorise address in the browser with these extra parameters.
    void authorize(const QVariantMap& additionalParameters, Completion completion);
    // Ends the pending authorisation, if any, as cancelled.
    void cancelAuthorization(const QString& reason);
    bool hasPendingAuthorization() const { return m_pending != nullptr; }
    // A redirect from the browser; true when it was taken.
    bool handleRedirect(const QUrl& redirect);

    void setPendingLifetime(std::chrono::milliseconds lifetime) { m_pendingLifetime = lifetime; }
    const Settings& settings() const { return m_settings; }

private:
    struct PendingAuthorization {
        QString state;
        QByteArray verifier;
        Completion completion;
        QPointer<QTimer> expiry;
        bool redirectTaken = false;
    };

    void addFlowParameters(Stage stage, QMultiMap<QString, QVariant>* parameters);
    void onTokenAnswer(const QVariantMap& values);
    void onGranted();
    void finish(Outcome outcome);
    void storeTokens();
    QString ignoreReason(const QUrl& redirect) const;

    Settings m_settings;
    std::shared_ptr<KeychainAbstracting> m_keychain;
    std::shared_ptr<const TimeProviding> m_clock;
    BrowserOpener m_openBrowser;
    // Token requests only, so a cancelled flow's request can be aborted.
    TokenEndpointNetwork m_network;
    SignInReplyHandler* m_replyHandler;
    std::unique_ptr<PendingAuthorization> m_pending;
    std::optional<OAuthTokens> m_tokens;
    std::optional<OAuthTokens> m_receivedTokens;
    std::chrono::milliseconds m_pendingLifetime = defaultPendingLifetime;
    UnifiedLogger m_logger;
};
