#include "shared/network/IdentifiedRequest.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace identifiedrequest {

namespace {

constexpr const char* oversizeProperty = "identifiedRequestAnswerTooLarge";
// What the network thread may read past the bound before the checks run.
constexpr qint64 readAheadBytes = 64 * 1024;

void stopIfOversize(QNetworkReply* reply, qint64 announcedOrReceived, qint64 maximumBytes)
{
    if (announcedOrReceived <= maximumBytes || reply->isFinished())
        return;
    reply->setProperty(oversizeProperty, true);
    reply->abort();
}

} // namespace

QNetworkRequest guarded(QNetworkRequest request)
{
    // A request attribute wins over the manager's policy, whatever that is.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    if (request.transferTimeout() == 0)
        request.setTransferTimeout(timeoutMilliseconds);
    return request;
}

void boundAnswer(QNetworkReply* reply, qint64 maximumBytes)
{
    // The network thread reads ahead into the reply's buffer whatever this
    // thread is doing: unbounded, a busy machine let it take a whole oversize
    // answer in before the checks below ever ran. Bounded a little past the
    // limit, it waits for them, and they stop the answer.
    //
    // Qt tells the network thread of the bound only once the request has
    // been handed to it, and a request with a body (every request here) is
    // handed over a moment later, from this thread's event queue: the bound
    // set now would reach nothing. Set again from the same queue, it lands
    // right behind the hand-over, before the first byte of the answer.
    const qint64 bufferBytes = maximumBytes + readAheadBytes;
    reply->setReadBufferSize(bufferBytes);
    QMetaObject::invokeMethod(
        reply, [reply, bufferBytes] { reply->setReadBufferSize(bufferBytes); }, Qt::QueuedConnection);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, maximumBytes] {
        stopIfOversize(reply, reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(), maximumBytes);
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                     [reply, maximumBytes](qint64 received, qint64) { stopIfOversize(reply, received, maximumBytes); });
}

bool wasStoppedAsOversize(const QNetworkReply& reply)
{
    return reply.property(oversizeProperty).toBool();
}

QNetworkReply* send(QNetworkAccessManager& network, const QNetworkRequest& request, const QByteArray& verb,
                    const QByteArray& body)
{
    QNetworkReply* reply = network.sendCustomRequest(guarded(request), verb, body);
    boundAnswer(reply);
    return reply;
}

} // namespace identifiedrequest
