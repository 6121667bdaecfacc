/*
 * Gives the profile a multi-line debug text and a JSON form of seven members. Both directions use
 * the same member names, so an encoded profile reads back equal to the one written.
 */
#include "account/AccountDetails.h"

#include "shared/model/JsonCoding.h"

#include <QStringList>

QString AccountDetails::debugDescription() const
{
    const QStringList lines{
        QStringLiteral("  id: ") + QString::fromStdString(id),
        QStringLiteral("  language: ") + QString::fromStdString(language),
        QStringLiteral("  status: ") + QString::number(status),
        QStringLiteral("  optin: ") + (optin ? QStringLiteral("true") : QStringLiteral("false")),
        QStringLiteral("  firstName: ") + QString::fromStdString(firstName),
        QStringLiteral("  lastName: ") + QString::fromStdString(lastName),
        QStringLiteral("  email: ") + QString::fromStdString(email),
    };
    // Each member gets its own line, indented two spaces and separated by a comma and newline, and
    // the closing parenthesis sits on a line of its own.
    return QStringLiteral("AccountDetails(\n") + lines.join(QStringLiteral(",\n")) + QStringLiteral("\n)");
}

void to_json(nlohmann::json& json, const AccountDetails& details)
{
    json = {{"id", details.id},
            {"language", details.language},
            {"status", details.status},
            {"optin", details.optin},
            {"firstName", details.firstName},
            {"lastName", details.lastName},
            {"email", details.email}};
}

void from_json(const nlohmann::json& json, AccountDetails& details)
{
    jsoncoding::expectObject(json);
    // Members are read into a local and moved into the target only at the end, so a read that
    // fails partway leaves the caller's object as it was.
    AccountDetails read;
    read.id = jsoncoding::required<std::string>(json, "id");
    read.language = jsoncoding::required<std::string>(json, "language");
    read.status = jsoncoding::required<std::int64_t>(json, "status");
    read.optin = jsoncoding::required<bool>(json, "optin");
    read.firstName = jsoncoding::required<std::string>(json, "firstName");
    read.lastName = jsoncoding::required<std::string>(json, "lastName");
    read.email = jsoncoding::required<std::string>(json, "email");
    details = std::move(read);
}
