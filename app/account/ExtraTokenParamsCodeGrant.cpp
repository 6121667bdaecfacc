/*
 * Runs a sign-in around a single pending record. authorize creates the record with fresh state and
 * verifier and has the base flow open the browser. handleRedirect vets the returning address and
 * passes its code to the reply handler. onTokenAnswer holds the tokens aside until onGranted
 * commits and stores them. addFlowParameters adds the PKCE and extra values only while a record
 * exists, and finish is the only place a completion is called.
 */
#include "account/ExtraTokenParamsCodeGrant.h"

#include "account/Pkce.h"
#include "account/SignInReplyHandler.h"
#include "shared/network/ServiceAddress.h"
#include "shared/model/JsonCoding.h"
#include "shared/storage/KeychainAbstracting.h"
#include "shared/time/TimeProviding.h"

#include <nlohmann/json.hpp>

#include <QNetworkReply>
#include <QUrlQuery>

ExtraTokenParamsCodeGrant::ExtraTokenParamsCodeGrant(Settings settings, std::shared_ptr<KeychainAbstracting> keychain,
                                                     std::shared_ptr<const TimeProviding> clock,
                                                     BrowserOpener openBrowser, QObject* parent)
    : QOAuth2AuthorizationCodeFlow(parent)
    , m_settings(std::move(settings))
    , m_keychain(std::move(keychain))
    , m_clock(std::move(clock))
    , m_openBrowser(std::move(openBrowser))
    , m_replyHandler(new SignInReplyHandler(m_settings.redirectURI, this))
    , m_logger(UnifiedLogger::forBundle(QStringLiteral("ExtraTokenParamsCodeGrant")))
{
    // Token requests go through this owned manager, which is what lets finish find and abort them.
    setNetworkAccessManager(&m_network);
    setReplyHandler(m_replyHandler);
    setClientIdentifier(m_settings.clientID);
    setAuthorizationUrl(m_settings.authorizeURL);
    setAccessTokenUrl(m_settings.tokenURL);
    setScope(m_settings.scope);
    setModifyParametersFunction(
        [this](Stage stage, QMultiMap<QString, QVariant>* parameters) { addFlowParameters(stage, parameters); });
    // A false return from the opener and a later callback can both report failure. finish moves
    // the record out, so whichever comes second finds nothing pending and the sign-in ends once.
    connect(this, &QAbstractOAuth::authorizeWithBrowser, this, [this](const QUrl& url) {
        if (!m_pending)
            return;
        const Outcome notOpened{std::nullopt, QStringLiteral("the browser could not be opened"), false, true};
        // The opener's verdict may come after this returns; it ends this
        // sign-in only, never one that superseded it.
        const auto whenNotOpened = [self = QPointer<ExtraTokenParamsCodeGrant>(this), state = m_pending->state,
                                    notOpened] {
            if (self && self->m_pending && self->m_pending->state == state)
                self->finish(notOpened);
        };
        if (!m_openBrowser(url, whenNotOpened))
            finish(notOpened);
    });
    connect(m_replyHandler, &SignInReplyHandler::tokenAnswerReceived, this, &ExtraTokenParamsCodeGrant::onTokenAnswer);
    // A failed token request ends the sign-in only once its redirect was taken, and it ends as an
    // error, not as a cancellation.
    connect(m_replyHandler, &SignInReplyHandler::tokenRequestFailed, this, [this](const QString& reason) {
        if (m_pending && m_pending->redirectTaken)
            finish({std::nullopt, reason, false});
    });
    connect(this, &QAbstractOAuth::granted, this, &ExtraTokenParamsCodeGrant::onGranted);

    // A missing or empty keychain entry means signed out, with no log line. An entry that does not
    // decode, or decodes with an empty access token, is logged and also leaves no tokens.
    if (const auto stored = m_keychain ? m_keychain->load(keychainAccount) : std::nullopt; stored && !stored->isEmpty()) {
        auto decoded = decodeJsonText<OAuthTokens>(std::string_view(stored->constData(), stored->size()));
        if (decoded && !decoded.value().accessToken.isEmpty())
            m_tokens = std::move(decoded).value();
        else
            m_logger.error(QStringLiteral("The kept sign-in tokens are unreadable; signed out"));
    }
}

ExtraTokenParamsCodeGrant::~ExtraTokenParamsCodeGrant()
{
    // A completion must not run into a manager that is going away.
    if (m_pending)
        m_pending->completion = nullptr;
    // The record is dropped here without passing through finish, so its completion is not called
    // and no reply is aborted. Its timer is a child of this object and is destroyed with it.
    m_pending.reset();
}

bool ExtraTokenParamsCodeGrant::hasUnexpiredAccessToken() const
{
    return m_tokens && m_tokens->isUnexpired(m_clock->now());
}

std::optional<QString> ExtraTokenParamsCodeGrant::accessToken() const
{
    // A token set whose access token is empty counts as no token.
    if (!m_tokens || m_tokens->accessToken.isEmpty())
        return std::nullopt;
    return m_tokens->accessToken;
}

void ExtraTokenParamsCodeGrant::forgetTokens()
{
    m_tokens.reset();
    setToken(QString());
    setRefreshToken(QString());
    if (m_keychain)
        m_keychain->remove(keychainAccount);
}

void ExtraTokenParamsCodeGrant::authorize(const QVariantMap& additionalParameters, Completion completion)
{
    // The old sign-in is finished first, so its completion hears a cancellation. Simply assigning
    // over m_pending would drop that completion without it ever being called.
    if (m_pending) {
        m_logger.info(QStringLiteral("A new sign-in supersedes the one still waiting"));
        cancelAuthorization(QStringLiteral("superseded by a new sign-in"));
    }
    auto pending = std::make_unique<PendingAuthorization>();
    pending->state = QString::fromLatin1(pkce::randomURLSafeText());
    pending->verifier = pkce::randomURLSafeText();
    pending->completion = std::move(completion);
    pending->expiry = new QTimer(this);
    pending->expiry->setSingleShot(true);
    connect(pending->expiry, &QTimer::timeout, this, [this] {
        m_logger.error(QStringLiteral("The sign-in was not completed in time; it has ended"));
        finish({std::nullopt, QStringLiteral("the sign-in timed out"), true});
    });
    pending->expiry->start(m_pendingLifetime);
    // The record must be in place before the address check below, because finish reports only
    // through m_pending. That way a refused address still reaches the completion once, as an
    // error.
    m_pending = std::move(pending);

    // The token endpoint receives the code and the verifier and answers with
    // the tokens: https only, like every address a token travels to.
    for (const QUrl& address : {m_settings.authorizeURL, m_settings.tokenURL}) {
        if (const auto problem = serviceaddress::problemWith(address.toString())) {
            m_logger.error(QStringLiteral("Refusing to sign in: the address %1").arg(*problem));
            finish({std::nullopt, QStringLiteral("the sign-in address is not usable"), false});
            return;
        }
    }
    // The base flow carries this state out in the authorise request, and ignoreReason matches the
    // redirect's state against it.
    setState(m_pending->state);
    QMultiMap<QString, QVariant> parameters;
    for (auto it = additionalParameters.cbegin(); it != additionalParameters.cend(); ++it)
        parameters.insert(it.key(), it.value());
    resourceOwnerAuthorization(authorizationUrl(), parameters);
}

void ExtraTokenParamsCodeGrant::cancelAuthorization(const QString& reason)
{
    if (!m_pending)
        return;
    finish({std::nullopt, reason, true});
}

QString ExtraTokenParamsCodeGrant::ignoreReason(const QUrl& redirect) const
{
    if (!m_pending)
        return QStringLiteral("no sign-in is waiting for it");
    if (m_pending->redirectTaken)
        return QStringLiteral("the waiting sign-in already took its redirect");
    const QUrl& expected = m_settings.redirectURI;
    // The authority covers user info, host and port, so a redirect on another port is refused.
    // Query and fragment are not compared here; only the state item is checked below.
    if (redirect.scheme() != expected.scheme() || redirect.authority() != expected.authority()
        || redirect.path() != expected.path())
        return QStringLiteral("it is not the sign-in's redirect address");
    // The state is compared after full decoding, so a percent-encoded copy of the expected text
    // still matches.
    if (QUrlQuery(redirect).queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded) != m_pending->state)
        return QStringLiteral("its state does not match the waiting sign-in");
    return QString();
}

bool ExtraTokenParamsCodeGrant::handleRedirect(const QUrl& redirect)
{
    if (const QString reason = ignoreReason(redirect); !reason.isEmpty()) {
        // Only the reason: the address carries a code.
        m_logger.error(QStringLiteral("Ignoring a sign-in redirect: %1").arg(reason));
        return false;
    }
    // This is marked before the error and code checks, so a repeat of the same redirect is ignored
    // whatever this one held, and token failures from here on end the sign-in.
    m_pending->redirectTaken = true;
    const QUrlQuery query(redirect);
    if (query.hasQueryItem(QStringLiteral("error"))) {
        const QString error = query.queryItemValue(QStringLiteral("error"), QUrl::FullyDecoded);
        // Only access_denied counts as a cancellation. Any other error value, for example
        // invalid_scope, ends the sign-in as a failure that quotes it.
        finish({std::nullopt, QStringLiteral("the accounts service refused the sign-in: %1").arg(error),
                error == QLatin1String("access_denied")});
        return true;
    }
    if (query.queryItemValue(QStringLiteral("code")).isEmpty()) {
        finish({std::nullopt, QStringLiteral("the redirect carries no code"), false});
        return true;
    }
    m_replyHandler->deliverRedirect(redirect);
    return true;
}

void ExtraTokenParamsCodeGrant::addFlowParameters(Stage stage, QMultiMap<QString, QVariant>* parameters)
{
    if (!m_pending)
        return;
    if (stage == Stage::RequestingAuthorization) {
        // replace keeps a single entry per name, so any value of that name already present is
        // overwritten rather than doubled.
        parameters->replace(QStringLiteral("code_challenge"), QString::fromLatin1(pkce::challengeS256(m_pending->verifier)));
        parameters->replace(QStringLiteral("code_challenge_method"), QStringLiteral("S256"));
    } else if (stage == Stage::RequestingAccessToken) {
        parameters->replace(QStringLiteral("code_verifier"), QString::fromLatin1(m_pending->verifier));
        // Each value is percent-encoded before being handed on. These are set after the verifier,
        // and a name that repeats in the list keeps only its last value.
        for (const auto& [name, value] : m_settings.extraTokenParams.value_or(QList<std::pair<QString, QString>>()))
            parameters->replace(name, QString::fromUtf8(QUrl::toPercentEncoding(value)));
    }
}

void ExtraTokenParamsCodeGrant::onTokenAnswer(const QVariantMap& values)
{
    if (!m_pending || !m_pending->redirectTaken)
        return;
    OAuthTokens tokens;
    tokens.accessToken = values.value(QStringLiteral("access_token")).toString();
    tokens.refreshToken = values.value(QStringLiteral("refresh_token")).toString();
    tokens.idToken = values.value(QStringLiteral("id_token")).toString();
    tokens.tokenType = values.value(QStringLiteral("token_type")).toString();
    tokens.expiresAt = OAuthTokens::expiryFor(values.value(QStringLiteral("expires_in")), m_clock->now());
    // The tokens are held aside here, not made current: they take effect only in onGranted, and
    // finish discards them if the sign-in ends first.
    m_receivedTokens = std::move(tokens);
    // Names only, and the three values that say nothing secret.
    m_logger.info(QStringLiteral("Token response with parameters %1; token_type %2, expires_in %3, scope %4")
                      .arg(QStringList(values.keys()).join(QStringLiteral(", ")),
                           values.value(QStringLiteral("token_type")).toString(),
                           values.value(QStringLiteral("expires_in")).toString(),
                           values.value(QStringLiteral("scope")).toString()));
}

void ExtraTokenParamsCodeGrant::onGranted()
{
    if (!m_pending || !m_receivedTokens)
        return;
    m_tokens = std::move(m_receivedTokens);
    // A moved-from optional still holds a value, so it is cleared explicitly.
    m_receivedTokens.reset();
    storeTokens();
    QVariantMap parameters = extraTokens();
    // The secret names are stripped so the completion never sees a token or the code.
    for (const char* secret : {"access_token", "refresh_token", "id_token", "code"})
        parameters.remove(QString::fromLatin1(secret));
    finish({parameters, QString(), false});
}

void ExtraTokenParamsCodeGrant::storeTokens()
{
    if (!m_keychain || !m_tokens)
        return;
    m_keychain->save(keychainAccount, QByteArray::fromStdString(nlohmann::json(*m_tokens).dump()));
}

void ExtraTokenParamsCodeGrant::finish(Outcome outcome)
{
    // The record is taken out first, so every nested or later call sees nothing pending. This
    // keeps it to one run per sign-in even when an abort or the completion leads back here.
    std::unique_ptr<PendingAuthorization> pending = std::move(m_pending);
    if (!pending)
        return;
    if (pending->expiry) {
        pending->expiry->stop();
        // It may be the timer whose signal is running now.
        pending->expiry->deleteLater();
    }
    m_receivedTokens.reset();
    // A token request of this authorisation still under way is dropped.
    for (QNetworkReply* reply : m_network.findChildren<QNetworkReply*>()) {
        if (!reply->isFinished())
            reply->abort();
    }
    // The completion runs last, after all cleanup, so it may start a new sign-in at once.
    setState(QString());
    if (pending->completion)
        pending->completion(outcome);
}
