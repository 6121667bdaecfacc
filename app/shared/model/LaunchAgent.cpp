/*
 * Writes and reads LaunchAgent as JSON, leaving out programArguments when it is absent; the id is
 * never written.
 */
#include "shared/model/LaunchAgent.h"

#include "shared/model/JsonCoding.h"

void to_json(nlohmann::json& json, const LaunchAgent& agent)
{
    json = nlohmann::json{{"url", agent.url}, {"label", agent.label}, {"runAtLoad", agent.runAtLoad}};
    jsoncoding::putOptional(json, "programArguments", agent.programArguments);
}

void from_json(const nlohmann::json& json, LaunchAgent& agent)
{
    jsoncoding::expectObject(json);
    // The fields go into a fresh agent, which gets a new random id, and replace `agent` only once
    // every member has been read.
    LaunchAgent decoded;
    decoded.url = jsoncoding::required<FileUrl>(json, "url");
    decoded.label = jsoncoding::required<std::string>(json, "label");
    decoded.programArguments = jsoncoding::optional<std::vector<std::string>>(json, "programArguments");
    decoded.runAtLoad = jsoncoding::required<bool>(json, "runAtLoad");
    agent = std::move(decoded);
}
