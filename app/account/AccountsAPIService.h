#pragma once

#include "account/AccountsAPIServiceProviding.h"
#include "shared/logging/UnifiedLogger.h"

#include <QUrl>

#include <optional>

class QNetworkAccessManager;

// The client of the accounts web API: ends the current session (on the
// accounts address, ACCOUNTSURL) and fetches the account data (on the sign-in
// address, AUTHBASEURL). Only the base's scheme, host, port (and for the
// session end, query) are kept; the path is always the request's own.
//
// A bearer token leaves only over https (plain http only to a loopback
// address, where the tests run their server): a request to any other address
// fails as an unusable URL before anything is sent. It keeps no state and
// retries nothing; the user manager decides what a failure means.
class AccountsAPIService final : public AccountsAPIServiceProviding {
public:
    AccountsAPIService(QNetworkAccessManager& network, QString authBaseURL, QString accountsBaseURL);

    QCoro::Task<void> endSession(QString accessToken) override;
    QCoro::Task<AccountDataResponse> fetchAccountData(QString accessToken) override;

    // The addresses the two requests go to, or nothing when none can be built
    // (a base that does not parse, or one a token may not be sent to).
    std::optional<QUrl> endSessionURL() const;
    std::optional<QUrl> accountDataURL() const;

private:
    QNetworkAccessManager& m_network;
    QString m_authBaseURL;
    QString m_accountsBaseURL;
    UnifiedLogger m_logger;
};
