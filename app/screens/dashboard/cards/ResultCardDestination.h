#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace dashboardcards {

// Where a result card or one of its rows sends the user. The cards do not
// know the shell's routes; the results page turns each destination into its
// route (see README.md) and navigates with `go` and the policy `auto`.
class ResultCardDestination : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("ResultCardDestination only names destinations")

public:
    enum Value {
        CleanupJunkFiles,          // dashboard(cleanupDetail(junkFiles))
        CleanupLargeAndOldFiles,   // dashboard(cleanupDetail(largeAndOldFiles))
        CleanupDuplicates,         // dashboard(cleanupDetail(duplicates))
        PerformanceCPUOptimizer,   // dashboard(performanceDetail(CPUOptimizer))
        PerformanceStartupManager, // dashboard(performanceDetail(startupManager))
        SecurityThreats,           // dashboard(securityDetail(threats))
        SecurityQuarantine,        // dashboard(securityDetail(quarantine))
        SecurityHome,              // security(home)
    };
    Q_ENUM(Value)

    // The route the destination stands for, written as the shell describes routes.
    static QString routeText(Value destination);
};

} // namespace dashboardcards
