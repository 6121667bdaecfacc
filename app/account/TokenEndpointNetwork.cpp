#include "account/TokenEndpointNetwork.h"

#include "shared/network/IdentifiedRequest.h"

#include <QNetworkReply>

TokenEndpointNetwork::TokenEndpointNetwork(QObject* parent)
    : QNetworkAccessManager(parent)
{
    setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

QNetworkReply* TokenEndpointNetwork::createRequest(Operation operation, const QNetworkRequest& request,
                                                   QIODevice* outgoingData)
{
    QNetworkReply* reply =
        QNetworkAccessManager::createRequest(operation, identifiedrequest::guarded(request), outgoingData);
    identifiedrequest::boundAnswer(reply, maximumAnswerBytes);
    connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
    return reply;
}
