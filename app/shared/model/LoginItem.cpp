/*
 * JSON coding of LoginItem: only "url" is written and required on read, so a decoded item gets a
 * fresh id and no listItemRef.
 */
#include "shared/model/LoginItem.h"

#include "shared/model/JsonCoding.h"

void to_json(nlohmann::json& json, const LoginItem& item)
{
    json = nlohmann::json{{"url", item.url}};
}

void from_json(const nlohmann::json& json, LoginItem& item)
{
    jsoncoding::expectObject(json);
    LoginItem decoded;
    decoded.url = jsoncoding::required<FileUrl>(json, "url");
    item = std::move(decoded);
}
