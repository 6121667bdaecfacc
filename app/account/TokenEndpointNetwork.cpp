#include "account/TokenEndpointNetwork.h"

#include <QNetworkReply>

TokenEndpointNetwork::TokenEndpointNetwork(QObject* parent)
    : QNetworkAccessManager(parent)
{
    setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

bool TokenEndpointNetwork::wasStoppedAsOversize(const QNetworkReply& reply)
{
    return reply.property(oversizeProperty).toBool();
}

QNetworkReply* TokenEndpointNetwork::createRequest(Operation operation, const QNetworkRequest& request,
                                                   QIODevice* outgoingData)
{
    // Set on the request too: a request attribute wins over the manager's policy.
    QNetworkRequest bounded(request);
    bounded.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply* reply = QNetworkAccessManager::createRequest(operation, bounded, outgoingData);
    // The network thread reads ahead into the reply's buffer whatever this
    // thread is doing: unbounded, a busy machine let it take a whole
    // oversize answer in before the check below ever ran. Bounded a little
    // past the limit, it waits for the check, which then stops the answer.
    reply->setReadBufferSize(maximumAnswerBytes + readAheadBytes);
    connect(reply, &QNetworkReply::metaDataChanged, reply, [reply] {
        stopIfOversize(reply, reply->header(QNetworkRequest::ContentLengthHeader).toLongLong());
    });
    connect(reply, &QNetworkReply::downloadProgress, reply,
            [reply](qint64 received, qint64) { stopIfOversize(reply, received); });
    connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
    return reply;
}

void TokenEndpointNetwork::stopIfOversize(QNetworkReply* reply, qint64 announcedOrReceived)
{
    if (announcedOrReceived <= maximumAnswerBytes || reply->isFinished())
        return;
    reply->setProperty(oversizeProperty, true);
    reply->abort();
}
