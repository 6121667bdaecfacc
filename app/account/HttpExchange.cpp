#include "account/HttpExchange.h"

#include "account/NetworkTransportError.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <memory>

namespace httpexchange {

QCoro::Task<Answer> send(QNetworkAccessManager& network, QNetworkRequest request, QByteArray verb, QByteArray body)
{
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    if (request.transferTimeout() == 0)
        request.setTransferTimeout(requestTimeoutMilliseconds);
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(
        network.sendCustomRequest(request, verb, body), [](QNetworkReply* r) { r->deleteLater(); });
    if (!reply->isFinished())
        co_await qCoro(reply.get()).waitForFinished();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        if (reply->error() != QNetworkReply::NoError)
            throw NetworkTransportError(reply->error(), reply->errorString());
        co_return Answer{-1, reply->readAll()};
    }
    co_return Answer{status.toInt(), reply->readAll()};
}

} // namespace httpexchange
