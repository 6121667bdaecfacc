#pragma once

#include <QAbstractOAuthReplyHandler>
#include <QUrl>

#include <functional>

// The sign-in's redirect and token answers, for the authorisation-code flow.
// The redirect comes back through the application's URL scheme (a second
// instance forwards it), not a local web server, so the grant hands it in
// with deliverRedirect(). Token answers are checked here: a transport
// failure, a status outside 2xx or a body without an access token is reported
// through tokenRequestFailed instead of going nowhere.
class SignInReplyHandler final : public QAbstractOAuthReplyHandler {
    Q_OBJECT

public:
    explicit SignInReplyHandler(QUrl redirectURI, QObject* parent = nullptr);

    QString callback() const override { return m_redirectURI.toString(); }
    const QUrl& redirectURI() const { return m_redirectURI; }

    // Hands the redirect's query to the flow, values percent-encoded as the
    // flow expects them.
    void deliverRedirect(const QUrl& redirect);

public slots:
    void networkReplyFinished(QNetworkReply* reply) override;

signals:
    // The token answer as received (before the flow takes it).
    void tokenAnswerReceived(const QVariantMap& values);
    // Says why, in words safe for a log line: never a token or a code.
    void tokenRequestFailed(const QString& reason);

private:
    QUrl m_redirectURI;
};
