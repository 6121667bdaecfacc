#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QNetworkRequest>

class QNetworkAccessManager;

namespace httpexchange {

// What came back: the HTTP status (-1 when the answer was not HTTP) and the body.
struct Answer {
    int statusCode = -1;
    QByteArray body;

    bool isSuccess() const { return statusCode >= 200 && statusCode <= 299; }
};

// Sends one request and waits for its answer on the caller's thread. An HTTP
// answer of any status is returned; a transfer that got none, or an answer
// over identifiedrequest::maximumAnswerBytes, throws NetworkTransportError.
// Redirects are not followed: a request carrying a bearer token or the
// machine's identifiers must not hand them to whichever host a 3xx names.
QCoro::Task<Answer> send(QNetworkAccessManager& network, QNetworkRequest request, QByteArray verb,
                         QByteArray body = {});

} // namespace httpexchange
