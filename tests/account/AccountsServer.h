#pragma once

// The fake accounts, sign-in and tracking service (tests/servers/accounts_server.py)
// for one test: started on 127.0.0.1, stopped with this object.
#include "support/QtTestLoop.h"
#include "support/ServerProcess.h"

#include <nlohmann/json.hpp>

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <QUrl>

#include <memory>
#include <stdexcept>
#include <string>

class AccountsServer {
public:
    AccountsServer()
    {
        try {
            m_process = std::make_unique<testsupport::ServerProcess>("accounts_server.py", std::vector<std::string>{});
            m_port = std::stoi(m_process->firstLine());
        } catch (const std::exception&) {
            m_problem = "the fake accounts server did not start";
        }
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
    // How many bytes of the `ordinal`-th large answer (scriptLargeAnswer,
    // counted from 1) the client took before it ended, once the server has
    // written its record; -1 when no record came.
    qint64 bytesSentOfLargeAnswer(std::size_t ordinal = 1)
    {
        nlohmann::json streamed;
        testsupport::waitUntil([&] {
            std::size_t seen = 0;
            for (const auto& request : requests())
                if (request["method"] == "STREAMED" && ++seen == ordinal)
                    streamed = request;
            return !streamed.is_null();
        });
        return streamed.is_null() ? -1 : streamed["sent"].get<qint64>();
    }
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

    std::unique_ptr<testsupport::ServerProcess> m_process;
    QNetworkAccessManager m_network;
    int m_port = 0;
    std::string m_problem;
};
