/*
 * Builds the attribution address from the install date, fetches the campaign record with a GET and
 * completes it, and posts the finished record as JSON to the install-complete address. Both
 * addresses are checked by usableAddress on each call. Each answer comes through
 * httpexchange::send, where a negative status means there was no HTTP answer. A 204 gives
 * defaultRecord and a 200 is decoded and passed through applyFillRule; both end with this
 * installation's id in mkey2.
 */
#include "account/ParterTrackingAPIService.h"

#include "account/BrowserCode.h"
#include "account/HttpExchange.h"
#include "account/TrackingServiceError.h"
#include "shared/network/ServiceAddress.h"
#include "shared/identifiers/InstallIdentifier.h"
#include "shared/model/JsonCoding.h"

#include <nlohmann/json.hpp>

#include <QDateTime>

#include <cmath>
#include <QNetworkRequest>
#include <QUrlQuery>

namespace {

std::optional<QUrl> usableAddress(const QString& text)
{
    const QUrl url(text, QUrl::StrictMode);
    // The address needs strict parsing, a host, and no problem reported by
    // serviceaddress::problemWith; if any of these fails, there is no address.
    if (!url.isValid() || url.host().isEmpty() || serviceaddress::problemWith(text))
        return std::nullopt;
    return url;
}

void fillIfAbsent(std::optional<std::string>& field, const std::string& value)
{
    // Only an absent field is filled; an empty string counts as present.
    if (!field)
        field = value;
}

} // namespace

ParterTrackingAPIService::ParterTrackingAPIService(QNetworkAccessManager& network, QString baseURL,
                                                   QString installCompleteURL,
                                                   std::shared_ptr<UserDefaultsAbstracting> userDefaults,
                                                   BrowserLookup defaultBrowser)
    : m_network(network)
    , m_baseURL(std::move(baseURL))
    , m_installCompleteURL(std::move(installCompleteURL))
    , m_userDefaults(std::move(userDefaults))
    , m_defaultBrowser(defaultBrowser ? std::move(defaultBrowser) : BrowserLookup(&browsercode::defaultHttpsHandler))
    , m_logger(UnifiedLogger::forBundle(QStringLiteral("ParterTrackingAPIService")))
{
}

std::optional<QUrl> ParterTrackingAPIService::attributionURL(Date downloadedDate) const
{
    auto url = usableAddress(m_baseURL);
    if (!url)
        return std::nullopt;
    // Fractions of a second are floored away: 1700000000.9 becomes 2023-11-14T22:13:20Z.
    const QDateTime date = QDateTime::fromSecsSinceEpoch(static_cast<qint64>(std::floor(downloadedDate.unixSeconds())),
                                                         Qt::UTC);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("downloadedDate"), date.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'")));
    query.addQueryItem(QStringLiteral("loosematching"), QStringLiteral("true"));
    // setQuery replaces any query the configured base address carried.
    url->setQuery(query);
    return url;
}

QString ParterTrackingAPIService::defaultBrowserCode() const
{
    return browsercode::forIdentifier(m_defaultBrowser());
}

QString ParterTrackingAPIService::installId()
{
    return installIdentifier(*m_userDefaults);
}

TrackingResponse ParterTrackingAPIService::defaultRecord()
{
    TrackingResponse record;
    // The chained assignment gives all four keys the redirect-tracking default.
    record.mkey5 = record.mkey1 = record.cmp = record.key1 = trackingdefaults::redirectTracking;
    record.src = trackingdefaults::source;
    record.software = trackingdefaults::software;
    // The install id first, then the browser, as the record has always been made.
    record.mkey2 = installId().toStdString();
    record.hostBrowser = defaultBrowserCode().toStdString();
    return record;
}

void ParterTrackingAPIService::applyFillRule(TrackingResponse& record)
{
    // A present value stays, an empty text included.
    for (auto* field : {&record.mkey5, &record.mkey1, &record.cmp, &record.key1})
        fillIfAbsent(*field, trackingdefaults::redirectTracking);
    fillIfAbsent(record.src, trackingdefaults::source);
    // The browser lookup runs only when the answer named no browser.
    if (!record.hostBrowser)
        record.hostBrowser = defaultBrowserCode().toStdString();
    fillIfAbsent(record.software, trackingdefaults::software);
    // mkey2 is always overwritten with the local install id, whatever the answer held.
    record.mkey2 = installId().toStdString();
}

QCoro::Task<TrackingResponse> ParterTrackingAPIService::fetchTrackingData(Date downloadedDate)
{
    const auto url = attributionURL(downloadedDate);
    if (!url)
        throw TrackingServiceError::invalidURL();
    // The logged address includes its query, which carries the install date.
    m_logger.debug(QStringLiteral("GET to: %1").arg(url->toString()));
    QNetworkRequest request(*url);
    const auto answer = co_await httpexchange::send(m_network, request, "GET");
    // An answer with no HTTP status is reported as invalidResponse, not as a transport error.
    if (answer.statusCode < 0)
        throw TrackingServiceError::invalidResponse();
    m_logger.logLines(LogType::debug, {QStringLiteral("Response (status: %1):").arg(answer.statusCode),
                                       QString::fromUtf8(answer.body)});
    // A 204 ignores the body and yields the defaults.
    if (answer.statusCode == 204)
        co_return defaultRecord();
    // Every other status is a server error, other 2xx codes included.
    if (answer.statusCode != 200)
        throw TrackingServiceError::serverError(answer.statusCode);
    auto decoded = decodeJsonText<TrackingResponse>(std::string_view(answer.body.constData(), answer.body.size()));
    // A decoding failure is rethrown as the error value decodeJsonText returned.
    if (!decoded)
        throw decoded.error();
    TrackingResponse record = std::move(decoded).value();
    applyFillRule(record);
    co_return record;
}

QCoro::Task<void> ParterTrackingAPIService::sendInstallComplete(TrackingResponse record)
{
    const auto url = usableAddress(m_installCompleteURL);
    if (!url)
        throw TrackingServiceError::invalidURL();
    // The request body is the record's JSON encoding, the same text that is logged below.
    const QByteArray body = QByteArray::fromStdString(nlohmann::json(record).dump());
    // The record ties the installation to a campaign: debug, not info.
    m_logger.logLines(LogType::debug, {QStringLiteral("POST to: %1").arg(url->toString()), QStringLiteral("Payload:"),
                                       QString::fromUtf8(body)});
    QNetworkRequest request(*url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    const auto answer = co_await httpexchange::send(m_network, request, "POST", body);
    if (answer.statusCode < 0)
        throw TrackingServiceError::invalidResponse();
    m_logger.debug(QStringLiteral("Response (status: %1): %2").arg(answer.statusCode).arg(QString::fromUtf8(answer.body)));
    // Unlike the GET, the POST accepts any 2xx status.
    if (!answer.isSuccess())
        throw TrackingServiceError::serverError(answer.statusCode);
}
