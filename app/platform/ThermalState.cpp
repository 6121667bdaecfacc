/*
 * Gives the lower-case word for each thermal grade; a value outside the four enumerators reads as
 * nominal.
 */
#include "platform/ThermalState.h"

namespace platform {

QString thermalStateName(ThermalState state)
{
    switch (state) {
    case ThermalState::nominal: return QStringLiteral("nominal");
    case ThermalState::fair: return QStringLiteral("fair");
    case ThermalState::serious: return QStringLiteral("serious");
    case ThermalState::critical: return QStringLiteral("critical");
    }
    return QStringLiteral("nominal");
}

} // namespace platform
