#pragma once

#include "shared/model/RawValueEnum.h"

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <QString>

// Where a detected or quarantined item stands. Only the malware protection
// service moves a threat between states; the screens read them. Stored and
// coded as the case name, letter case included.
enum class ThreatState {
    new_, // "new" is a C++ keyword; the raw value stays "new"
    quarantined,
    disinfected,
    failedDelete,
    failedRestore,
    failedQuarantine,
    failedDisinfect,
    safe,
    deleted,
    restored,
    processingDelete,
    processingRestore,
    processingQuarantine,
    processingDisinfect,
};

template <>
struct RawValues<ThreatState> {
    static constexpr const char* typeName = "ThreatState";
    static constexpr std::array<std::pair<ThreatState, std::string_view>, 14> table{{
        {ThreatState::new_, "new"},
        {ThreatState::quarantined, "quarantined"},
        {ThreatState::disinfected, "disinfected"},
        {ThreatState::failedDelete, "failedDelete"},
        {ThreatState::failedRestore, "failedRestore"},
        {ThreatState::failedQuarantine, "failedQuarantine"},
        {ThreatState::failedDisinfect, "failedDisinfect"},
        {ThreatState::safe, "safe"},
        {ThreatState::deleted, "deleted"},
        {ThreatState::restored, "restored"},
        {ThreatState::processingDelete, "processingDelete"},
        {ThreatState::processingRestore, "processingRestore"},
        {ThreatState::processingQuarantine, "processingQuarantine"},
        {ThreatState::processingDisinfect, "processingDisinfect"},
    }};
};

VURUVIZID_DECLARE_RAW_ENUM_JSON(ThreatState);

// The short note a row shows for a failed state ("Delete Failed", ...), in the
// user's language; none for the ten other states.
std::optional<QString> failureText(ThreatState state);

// Whether the state is one of the four failed states.
bool isFailed(ThreatState state);
