#pragma once

#include <QNetworkAccessManager>

// The network of the code-for-tokens request. The request carries the
// authorisation code, the PKCE verifier and the machine's identifiers, so it
// goes to the configured token address and nowhere else: a redirect is never
// followed (the 3xx answer is the answer, and the sign-in fails on it), and
// the checks made on the configured address (https, or plain http only to
// 127.0.0.1) hold for every address the request reaches.
//
// A token answer is a few kilobytes; one larger than `maximumAnswerBytes` is
// stopped as soon as it says so or passes the bound, and left marked with
// `oversizeProperty` so the reply handler can say why. Every reply is
// deleted once finished, whatever the outcome.
class TokenEndpointNetwork final : public QNetworkAccessManager {
    Q_OBJECT

public:
    static constexpr qint64 maximumAnswerBytes = 256 * 1024;
    // What the network thread may read past the limit before the check has run.
    static constexpr qint64 readAheadBytes = 64 * 1024;
    static constexpr const char* oversizeProperty = "tokenAnswerTooLarge";

    explicit TokenEndpointNetwork(QObject* parent = nullptr);

    static bool wasStoppedAsOversize(const QNetworkReply& reply);

protected:
    QNetworkReply* createRequest(Operation operation, const QNetworkRequest& request,
                                 QIODevice* outgoingData) override;

private:
    static void stopIfOversize(QNetworkReply* reply, qint64 announcedOrReceived);
};
