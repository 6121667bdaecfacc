#pragma once

#include <memory>

class AnalyticsEventSending;
class RAMOptimizingService;

// What the Performance section takes from the application's context: where
// its analytics events go, and the application's one memory optimiser.
struct PerformanceContext {
    std::shared_ptr<AnalyticsEventSending> analyticsManager;
    std::shared_ptr<RAMOptimizingService> ramOptimizingService;
};
