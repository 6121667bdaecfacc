#pragma once

// What a performance fix covers; one case, everything.
enum class PerformanceFixScope { all };
