/*
 * Checks a configured service address and gives the reason it is refused, or nothing when it is
 * usable.
 */
#include "shared/network/ServiceAddress.h"

#include <QHostAddress>
#include <QUrl>

namespace serviceaddress {

std::optional<QString> problemWith(const QString& value)
{
    if (value.trimmed().isEmpty())
        return QStringLiteral("is missing");
    const QUrl url(value, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return QStringLiteral("is not a valid address");
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return std::nullopt;
    if (scheme == QLatin1String("http")) {
        // Only a literal loopback IP passes. The name "localhost" does not parse as a host
        // address, so it is refused.
        const QHostAddress host(url.host());
        if (host == QHostAddress(QHostAddress::LocalHost) || host == QHostAddress(QHostAddress::LocalHostIPv6))
            return std::nullopt;
        return QStringLiteral("uses plain http to a host other than 127.0.0.1 or ::1");
    }
    return QStringLiteral("is not an https address");
}

} // namespace serviceaddress
