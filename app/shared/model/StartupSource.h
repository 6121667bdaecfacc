#pragma once

#include "shared/model/RawValueEnum.h"

#include <nlohmann/json_fwd.hpp>

// Where a startup item comes from. Scans produce only `loginItem`; the others
// still read back from stored data.
enum class StartupSource { loginItem, userLaunchAgent, globalLaunchAgent, globalDaemon };

template <>
struct RawValues<StartupSource> {
    static constexpr const char* typeName = "StartupSource";
    static constexpr std::array<std::pair<StartupSource, std::string_view>, 4> table{{
        {StartupSource::loginItem, "loginItem"},
        {StartupSource::userLaunchAgent, "userLaunchAgent"},
        {StartupSource::globalLaunchAgent, "globalLaunchAgent"},
        {StartupSource::globalDaemon, "globalDaemon"}
    }};
};

VURUVIZID_DECLARE_RAW_ENUM_JSON(StartupSource);
