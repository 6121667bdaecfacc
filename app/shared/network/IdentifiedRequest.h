#pragma once

#include <QByteArray>
#include <QNetworkRequest>

class QNetworkAccessManager;
class QNetworkReply;

// Requests that carry a credential or one of the machine's identifiers: the
// analytics events (collector token, machine id, MAC address), the partner
// tracking calls, the profile and session requests (bearer token) and the
// sign-in's token request. Each goes to the address it was given and nowhere
// else: a 3xx answer is the answer, never followed, so no redirect can hand
// what the request carries to another host or to plain http. Each answer is
// bounded: these services answer in kilobytes, and a larger answer is cut off
// as soon as it says so or passes the bound, instead of being taken into
// memory whole.
namespace identifiedrequest {

inline constexpr qint64 maximumAnswerBytes = 256 * 1024;
// Time limit of a request that sets none of its own.
inline constexpr int timeoutMilliseconds = 60'000;

// `request` with redirects off and a time limit.
QNetworkRequest guarded(QNetworkRequest request);

// Aborts `reply` once its announced or received body passes `maximumBytes`,
// and marks it so that wasStoppedAsOversize() can say why it failed.
void boundAnswer(QNetworkReply* reply, qint64 maximumBytes = maximumAnswerBytes);
bool wasStoppedAsOversize(const QNetworkReply& reply);

// Sends `request` guarded and bounded; the reply belongs to the caller.
QNetworkReply* send(QNetworkAccessManager& network, const QNetworkRequest& request, const QByteArray& verb,
                    const QByteArray& body = {});

} // namespace identifiedrequest
