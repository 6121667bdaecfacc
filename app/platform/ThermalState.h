#pragma once

#include <QString>

namespace platform {

// How hot the machine runs, in the four grades the application reacts to.
enum class ThermalState { nominal, fair, serious, critical };

QString thermalStateName(ThermalState state);

} // namespace platform
