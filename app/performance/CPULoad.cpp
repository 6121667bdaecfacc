/*
 * Hooks CPULoad into nlohmann::json conversion. from_json throws through at() and get_to() when a
 * key is missing or holds the wrong type.
 */
#include "performance/CPULoad.h"

#include <nlohmann/json.hpp>

void to_json(nlohmann::json& json, const CPULoad& load)
{
    json = nlohmann::json{{"user", load.user}, {"system", load.system}, {"idle", load.idle},
                          {"nice", load.nice}, {"numOfCPUs", load.numOfCPUs}};
}

void from_json(const nlohmann::json& json, CPULoad& load)
{
    json.at("user").get_to(load.user);
    json.at("system").get_to(load.system);
    json.at("idle").get_to(load.idle);
    json.at("nice").get_to(load.nice);
    json.at("numOfCPUs").get_to(load.numOfCPUs);
}
