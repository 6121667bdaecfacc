#pragma once

// The three battery readings the screens judge, in the order a tie between
// them is settled (the earlier one wins).
enum class BatteryMetric { capacity, cycleCount, temperature };
