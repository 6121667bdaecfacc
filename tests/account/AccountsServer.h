#pragma once

// The fake accounts, sign-in and tracking service (tests/servers/accounts_server.py)
// for one test: started on 127.0.0.1, stopped with this object.
#include "support/QtTestLoop.h"

#include <nlohmann/json.hpp>

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTimer>
#include <QUrl>

#include <string>

class AccountsServer {
public:
    AccountsServer()
    {
        m_process.start(QStringLiteral("python3"),
                        {qEnvironmentVariable("TEST_SOURCE_DIR") + QStringLiteral("/tests/servers/accounts_server.py")});
        if (!m_process.waitForStarted(5000) || !testsupport::waitUntil([this] { return m_process.canReadLine(); })) {
            m_problem = "the fake accounts server did not start";
            return;
        }
        m_port = m_process.readLine().trimmed().toInt();
    }
    ~AccountsServer()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(3000))
            m_process.kill();
        m_process.waitForFinished(1000);
    }

    const std::string& problem() const { return m_problem; }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }
    QString url(const QString& path) const { return base() + path; }

    // The next request to `path` gets this answer instead of the default one.
    void script(const QString& path, int status, const std::string& body = {}, double delaySeconds = 0,
                const nlohmann::json& headers = nlohmann::json::object())
    {
        control("/_control/script",
                {{"path", path.toStdString()}, {"status", status}, {"body", body}, {"delay", delaySeconds},
                 {"headers", headers}});
    }
    // The next request to `path` gets a body of `size` bytes, streamed.
    void scriptLargeAnswer(const QString& path, int status, qint64 size)
    {
        control("/_control/script", {{"path", path.toStdString()}, {"status", status}, {"body_size", size}});
    }
    void setProfile(const nlohmann::json& profile) { control("/_control/profile", profile); }
    void setExpiresIn(int seconds) { control("/_control/expires_in", {{"expires_in", seconds}}); }
    // Every request so far, in order.
    nlohmann::json requests() { return control("/_control/requests", nlohmann::json::object()); }
    nlohmann::json requestsTo(const std::string& path)
    {
        nlohmann::json matching = nlohmann::json::array();
        for (const auto& request : requests())
            if (request["path"] == path)
                matching.push_back(request);
        return matching;
    }

private:
    nlohmann::json control(const char* path, const nlohmann::json& body)
    {
        QNetworkRequest request(QUrl(base() + QString::fromLatin1(path)));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        QNetworkReply* reply = m_network.post(request, QByteArray::fromStdString(body.dump()));
        testsupport::waitUntil([reply] { return reply->isFinished(); });
        const QByteArray answer = reply->readAll();
        reply->deleteLater();
        return nlohmann::json::parse(answer.toStdString(), nullptr, false);
    }

    QProcess m_process;
    QNetworkAccessManager m_network;
    int m_port = 0;
    std::string m_problem;
};
