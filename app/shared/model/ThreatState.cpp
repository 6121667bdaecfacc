/*
 * Defines the JSON coding for ThreatState and maps each failed state to a translated note.
 * isFailed is defined through that same mapping, so the two always agree.
 */
#include "shared/model/ThreatState.h"

#include "shared/model/JsonCoding.h"

#include <QCoreApplication>

VURUVIZID_DEFINE_RAW_ENUM_JSON(ThreatState)

std::optional<QString> failureText(ThreatState state)
{
    switch (state) {
    case ThreatState::failedDelete:
        return QCoreApplication::translate("ThreatState", "Delete Failed");
    case ThreatState::failedRestore:
        return QCoreApplication::translate("ThreatState", "Restore Failed");
    case ThreatState::failedQuarantine:
        return QCoreApplication::translate("ThreatState", "Quarantine Failed");
    case ThreatState::failedDisinfect:
        return QCoreApplication::translate("ThreatState", "Disinfect Failed");
    // Every other state, the processing ones included, has no note.
    default:
        return std::nullopt;
    }
}

bool isFailed(ThreatState state)
{
    return failureText(state).has_value();
}
