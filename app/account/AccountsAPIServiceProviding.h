#pragma once

#include "account/AccountDataResponse.h"

#include <QCoroTask>
#include <QString>

// What the user manager asks of the accounts web API. Main thread.
class AccountsAPIServiceProviding {
public:
    virtual ~AccountsAPIServiceProviding() = default;

    // Ends the signed-in user's current session. Throws EndSessionError or
    // NetworkTransportError.
    virtual QCoro::Task<void> endSession(QString accessToken) = 0;
    // Throws FetchAccountDataError or NetworkTransportError.
    virtual QCoro::Task<AccountDataResponse> fetchAccountData(QString accessToken) = 0;
};
