#pragma once

#include <QNetworkReply>
#include <QString>

#include <stdexcept>

// A request that got no HTTP answer at all (no connection, a time-out, a TLS
// failure). It reaches callers as it is; its numeric code, like the URL
// loading errors it stands for, is negative.
class NetworkTransportError : public std::runtime_error {
public:
    NetworkTransportError(QNetworkReply::NetworkError error, const QString& description)
        : std::runtime_error(description.toStdString())
        , m_error(error)
    {
    }

    QNetworkReply::NetworkError error() const { return m_error; }
    int numericCode() const { return -static_cast<int>(m_error); }

private:
    QNetworkReply::NetworkError m_error;
};
