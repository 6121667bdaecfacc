#pragma once

#include <QList>
#include <QString>

#include <optional>
#include <utility>

// The sign-in settings the composition root hands to the user manager. The
// extra token parameters identify the machine: they are sent, never logged.
struct UserManagerConfiguration {
    QString authorizationEndpoint;
    QString tokenEndpoint;
    QString issuerURL;
    QString myAccountURL;
    QString clientID;
    QString redirectURI;
    QString scopes;
    // In the order they are worked out.
    std::optional<QList<std::pair<QString, QString>>> tokenAdditionalParameters;
};
