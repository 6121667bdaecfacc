/*
 * JSON coding of SecurityFixPayload, with members named as the fields. Writing emits the five
 * required members every time and adds "resolutionNotes" only when set. Reading checks for an
 * object, requires those five members and leaves the notes absent when the member is missing.
 */
#include "shared/model/SecurityFixPayload.h"

#include "shared/model/JsonCoding.h"

void to_json(nlohmann::json& json, const SecurityFixPayload& payload)
{
    json = nlohmann::json{{"antivirusInstalled", payload.antivirusInstalled},
                          {"threatsResolved", payload.threatsResolved},
                          {"fixedThreatsCount", payload.fixedThreatsCount},
                          {"remainingThreatsCount", payload.remainingThreatsCount},
                          {"fixedAt", payload.fixedAt}};
    jsoncoding::putOptional(json, "resolutionNotes", payload.resolutionNotes);
}

void from_json(const nlohmann::json& json, SecurityFixPayload& payload)
{
    jsoncoding::expectObject(json);
    SecurityFixPayload decoded;
    decoded.antivirusInstalled = jsoncoding::required<bool>(json, "antivirusInstalled");
    decoded.threatsResolved = jsoncoding::required<bool>(json, "threatsResolved");
    decoded.fixedThreatsCount = jsoncoding::required<std::int64_t>(json, "fixedThreatsCount");
    decoded.remainingThreatsCount = jsoncoding::required<std::int64_t>(json, "remainingThreatsCount");
    decoded.resolutionNotes = jsoncoding::optional<std::string>(json, "resolutionNotes");
    decoded.fixedAt = jsoncoding::required<Date>(json, "fixedAt");
    // Moved in only after every read succeeds, so a read that throws leaves `payload` unchanged.
    payload = std::move(decoded);
}
