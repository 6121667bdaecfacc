/*
 * Turns a forwarded redirect into the flow's callback values and checks each token-endpoint reply
 * in a fixed order: size stop, transport error, missing status, non-2xx status, non-object body,
 * missing access token. The first check that fails emits tokenRequestFailed and stops. A reply
 * that passes every check emits tokenAnswerReceived, then tokensReceived.
 */
#include "account/SignInReplyHandler.h"

#include "account/TokenEndpointNetwork.h"
#include "shared/network/IdentifiedRequest.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QUrlQuery>

SignInReplyHandler::SignInReplyHandler(QUrl redirectURI, QObject* parent)
    : QAbstractOAuthReplyHandler(parent)
    , m_redirectURI(std::move(redirectURI))
{
}

void SignInReplyHandler::deliverRedirect(const QUrl& redirect)
{
    QVariantMap values;
    const QUrlQuery query(redirect);
    // Keys are decoded from percent-encoding; values are passed on still encoded.
    for (const auto& [key, value] : query.queryItems(QUrl::FullyEncoded))
        values.insert(QUrl::fromPercentEncoding(key.toUtf8()), value);
    emit callbackReceived(values);
}

void SignInReplyHandler::networkReplyFinished(QNetworkReply* reply)
{
    // This is checked first, since the abort that marks an oversize reply also sets an error.
    if (identifiedrequest::wasStoppedAsOversize(*reply)) {
        emit tokenRequestFailed(QStringLiteral("the token answer is larger than %1 bytes; it was dropped")
                                    .arg(TokenEndpointNetwork::maximumAnswerBytes));
        return;
    }
    // Checked before the status: a transfer cut short after its headers has a status but no whole body.
    if (reply->error() != QNetworkReply::NoError && reply->error() < QNetworkReply::ContentAccessDenied) {
        emit tokenRequestFailed(QStringLiteral("the token request failed: %1").arg(reply->errorString()));
        return;
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        emit tokenRequestFailed(QStringLiteral("the token request failed: %1").arg(reply->errorString()));
        return;
    }
    const int code = status.toInt();
    if (code < 200 || code > 299) {
        emit tokenRequestFailed(QStringLiteral("the token endpoint answered with status %1").arg(code));
        return;
    }
    // At most maximumAnswerBytes are read from the body.
    const QByteArray body = reply->read(TokenEndpointNetwork::maximumAnswerBytes);
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isObject()) {
        emit tokenRequestFailed(QStringLiteral("the token answer is not a JSON object"));
        return;
    }
    const QVariantMap values = document.object().toVariantMap();
    // An error key fails the answer even when an access token is also present.
    if (values.contains(QStringLiteral("error")) || values.value(QStringLiteral("access_token")).toString().isEmpty()) {
        emit tokenRequestFailed(QStringLiteral("the token answer holds no access token (error: %1)")
                                    .arg(values.value(QStringLiteral("error")).toString()));
        return;
    }
    emit tokenAnswerReceived(values);
    emit tokensReceived(values);
}
