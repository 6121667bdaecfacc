/*
 * Sends one request through identifiedrequest::send, suspends the coroutine until the reply
 * finishes, and turns the reply into an Answer or a NetworkTransportError. The size stop is
 * checked first, then the HTTP status. The reply is freed with deleteLater however the coroutine
 * ends.
 */
#include "account/HttpExchange.h"

#include "account/NetworkTransportError.h"
#include "shared/network/IdentifiedRequest.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <memory>

namespace httpexchange {

QCoro::Task<Answer> send(QNetworkAccessManager& network, QNetworkRequest request, QByteArray verb, QByteArray body)
{
    // The deleter defers deletion to the event loop, so a throw further down still releases the
    // reply.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(
        identifiedrequest::send(network, request, verb, body), [](QNetworkReply* r) { r->deleteLater(); });
    if (!reply->isFinished())
        co_await qCoro(reply.get()).waitForFinished();
    if (identifiedrequest::wasStoppedAsOversize(*reply))
        throw NetworkTransportError(QNetworkReply::ProtocolFailure,
                                    QStringLiteral("the answer is larger than %1 bytes; it was dropped")
                                        .arg(identifiedrequest::maximumAnswerBytes));
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        if (reply->error() != QNetworkReply::NoError)
            throw NetworkTransportError(reply->error(), reply->errorString());
        co_return Answer{-1, reply->readAll()};
    }
    co_return Answer{status.toInt(), reply->readAll()};
}

} // namespace httpexchange
