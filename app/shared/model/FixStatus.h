#pragma once

// The fix phase of a flow as the screens show it; never stored.
enum class FixStatus { scanCompleted, fixing, fixCompleted, fixFailed, fixCanceled };
