/*
 * Converts a TrackingResponse to and from JSON through one table that pairs each optional string
 * field with its JSON member name, so both directions cover the same members.
 */
#include "shared/analytics/TrackingResponse.h"

#include "shared/model/JsonCoding.h"

#include <array>

namespace {

// Field and JSON member, in the record's order.
using Member = std::pair<std::optional<std::string> TrackingResponse::*, const char*>;

// The array's size must equal the number of entries listed. Member names are case-sensitive, as
// "HostBrowser" and "utm_medium" show.
constexpr std::array<Member, 20> members{{
    {&TrackingResponse::mkey5, "mkey5"},
    {&TrackingResponse::src, "src"},
    {&TrackingResponse::mkey1, "mkey1"},
    {&TrackingResponse::key2, "key2"},
    {&TrackingResponse::uid, "uid"},
    {&TrackingResponse::cmp, "cmp"},
    {&TrackingResponse::mkey2, "mkey2"},
    {&TrackingResponse::key1, "key1"},
    {&TrackingResponse::gclid, "gclid"},
    {&TrackingResponse::keyword, "keyword"},
    {&TrackingResponse::msclkid, "msclkid"},
    {&TrackingResponse::utmMedium, "utm_medium"},
    {&TrackingResponse::ref, "ref"},
    {&TrackingResponse::mkey3, "mkey3"},
    {&TrackingResponse::mkey9, "mkey9"},
    {&TrackingResponse::hostBrowser, "HostBrowser"},
    {&TrackingResponse::software, "software"},
    {&TrackingResponse::mkey4, "mkey4"},
    {&TrackingResponse::visitorid, "visitorid"},
    {&TrackingResponse::installdate, "installdate"},
}};

} // namespace

void to_json(nlohmann::json& json, const TrackingResponse& response)
{
    json = nlohmann::json::object();
    for (const auto& [field, key] : members) {
        // Unset fields leave no key.
        if (const auto& value = response.*field)
            json[key] = *value;
    }
}

void from_json(const nlohmann::json& json, TrackingResponse& response)
{
    jsoncoding::expectObject(json);
    // The fields are read into a fresh record that is assigned only at the end, so if any read
    // throws, response keeps its old value.
    TrackingResponse read;
    for (const auto& [field, key] : members)
        read.*field = jsoncoding::optional<std::string>(json, key);
    response = std::move(read);
}
