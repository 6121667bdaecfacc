#pragma once

// How one battery reading stands against its bands, in rising severity; a
// reading that is missing is not available.
enum class BatteryReadingVerdict { notAvailable, good, warning, critical };
