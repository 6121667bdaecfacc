/*
 * Sends the two accounts requests with the access token in a bearer header. Each request builds
 * its address from a base and throws the matching invalidURL error before sending when no address
 * can be built. It then awaits the exchange and turns a non-success answer into badStatus. The
 * account data answer is also decoded from its JSON body, and a body that does not decode becomes
 * decodingFailed carrying the decoding error. Nothing is kept between calls besides the
 * constructor's bases and logger.
 */
#include "account/AccountsAPIService.h"

#include "account/AccountsAPIError.h"
#include "account/HttpExchange.h"
#include "shared/network/ServiceAddress.h"
#include "shared/model/JsonCoding.h"

#include <QNetworkRequest>
#include <QUrlQuery>

namespace {

// The base with its path replaced; nothing when it does not parse, or when a
// bearer token may not be sent there.
std::optional<QUrl> urlWithPath(const QString& base, const QString& path)
{
    // Strict parsing, with a scheme and a host required, turns away relative or malformed bases.
    // setPath then replaces whatever path the base had, and the fragment is dropped, while the
    // base's query is left for the caller to keep or replace.
    QUrl url(base, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty())
        return std::nullopt;
    url.setPath(path);
    url.setFragment(QString());
    if (serviceaddress::problemWith(url.toString()))
        return std::nullopt;
    return url;
}

QNetworkRequest bearerRequest(const QUrl& url, const QString& accessToken)
{
    QNetworkRequest request(url);
    // The token goes out as UTF-8 after the "Bearer " prefix.
    request.setRawHeader("Authorization", "Bearer " + accessToken.toUtf8());
    return request;
}

} // namespace

AccountsAPIService::AccountsAPIService(QNetworkAccessManager& network, QString authBaseURL, QString accountsBaseURL)
    : m_network(network)
    , m_authBaseURL(std::move(authBaseURL))
    , m_accountsBaseURL(std::move(accountsBaseURL))
    , m_logger(UnifiedLogger::forBundle(QStringLiteral("AccountsAPIService")))
{
}

std::optional<QUrl> AccountsAPIService::endSessionURL() const
{
    return urlWithPath(m_accountsBaseURL, QStringLiteral("/api/account/sessions/current/finalize"));
}

std::optional<QUrl> AccountsAPIService::accountDataURL() const
{
    // setQuery replaces any query the sign-in base carried, so this request always has exactly
    // isIncludeModules=true.
    auto url = urlWithPath(m_authBaseURL, QStringLiteral("/api/account/data"));
    if (url) {
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("isIncludeModules"), QStringLiteral("true"));
        url->setQuery(query);
    }
    return url;
}

QCoro::Task<void> AccountsAPIService::endSession(QString accessToken)
{
    m_logger.debug(QStringLiteral("Ending session via /api/account/sessions/current/finalize."));
    const auto url = endSessionURL();
    if (!url) {
        m_logger.error(QStringLiteral("Failed to build URL."));
        throw EndSessionError::invalidURL();
    }
    const auto answer = co_await httpexchange::send(m_network, bearerRequest(*url, accessToken), "POST");
    if (answer.isSuccess()) {
        m_logger.debug(QStringLiteral("Session finalize succeeded."));
        co_return;
    }
    m_logger.error(QStringLiteral("Session finalize failed with status code: %1").arg(answer.statusCode));
    // A non-success answer is reported by its status code alone; its body is not read.
    throw EndSessionError::badStatus(answer.statusCode);
}

QCoro::Task<AccountDataResponse> AccountsAPIService::fetchAccountData(QString accessToken)
{
    m_logger.debug(QStringLiteral("Fetching account data via /api/account/data."));
    const auto url = accountDataURL();
    if (!url) {
        m_logger.error(QStringLiteral("Failed to build URL for account data."));
        throw FetchAccountDataError::invalidURL();
    }
    QNetworkRequest request = bearerRequest(*url, accessToken);
    request.setRawHeader("Accept", "application/json");
    const auto answer = co_await httpexchange::send(m_network, request, "GET");
    if (!answer.isSuccess()) {
        m_logger.error(QStringLiteral("Account data request failed with status code: %1").arg(answer.statusCode));
        throw FetchAccountDataError::badStatus(answer.statusCode);
    }
    // The view borrows the answer's bytes, which stay alive for the rest of the coroutine, so
    // decoding reads the body in place.
    auto decoded = decodeJsonText<AccountDataResponse>(std::string_view(answer.body.constData(), answer.body.size()));
    if (!decoded) {
        m_logger.error(QStringLiteral("Decoding account data failed: %1").arg(QString::fromUtf8(decoded.error().what())));
        // The decoding error travels inside the thrown error, where callers can read it through
        // decodingError().
        throw FetchAccountDataError::decodingFailed(decoded.error());
    }
    m_logger.debug(QStringLiteral("Account data fetch succeeded."));
    // The profile names a person: debug level only.
    m_logger.debug(decoded.value().debugDescription());
    co_return std::move(decoded).value();
}
