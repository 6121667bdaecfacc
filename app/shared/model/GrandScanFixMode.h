#pragma once

#include "shared/model/RawValueEnum.h"

#include <nlohmann/json_fwd.hpp>

// How an area's fix chooses what to change: `automatic` does everything the
// area offers (the dashboard's fix of everything), `manual` only what the user
// selected. Stored as "auto" and "manual"; `auto` is a C++ keyword, hence the
// longer case name.
enum class GrandScanFixMode { automatic, manual };

template <>
struct RawValues<GrandScanFixMode> {
    static constexpr const char* typeName = "GrandScanFixMode";
    static constexpr std::array<std::pair<GrandScanFixMode, std::string_view>, 2> table{{
        {GrandScanFixMode::automatic, "auto"},
        {GrandScanFixMode::manual, "manual"}
    }};
};

VURUVIZID_DECLARE_RAW_ENUM_JSON(GrandScanFixMode);
