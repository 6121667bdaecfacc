#pragma once

#include "engine/logging/ServiceArea.h"
#include "shared/logging/AppLogger.h"
#include "shared/model/DashboardOperationType.h"

#include <QString>

#include <exception>
#include <optional>

// The dashboard's shared loggers. Each category carries an emoji and a path so
// one component's lines can be filtered in the journal. Every logger is built
// once, on first use (thread-safe), and shared by all its users.
class DashboardLogger {
public:
    DashboardLogger() = delete;

    static const AppLogger& engine();
    static const AppLogger& scanEngine();
    static const AppLogger& historyStorage();
    static const AppLogger& temporaryFixStorage();
    static const AppLogger& viewModel();
    static const AppLogger& sharedViewModel();
    static const AppLogger& startupManager();
    static const AppLogger& fileSystemManager();

    // The standard started, completed, failed and cancelled lines of an area
    // service's scan or fix, each on the logger of that service and operation.
    // The operation is passed apart from the area and not checked against it.
    class ServiceLogger {
    public:
        ServiceLogger() = delete;

        static const AppLogger& cleanupScan();
        static const AppLogger& cleanupFix();
        static const AppLogger& performanceScan();
        static const AppLogger& performanceFix();
        static const AppLogger& securityScan();
        static const AppLogger& securityFix();

        static const AppLogger& logger(ServiceArea area);

        static void started(ServiceArea area, DashboardOperationType operation);
        // With metadata: a dump block listing it (even when empty); without: one line.
        static void completed(ServiceArea area, DashboardOperationType operation,
                              const std::optional<DumpFields>& metadata = std::nullopt);
        static void failed(ServiceArea area, DashboardOperationType operation, const QString& errorDescription);
        static void failed(ServiceArea area, DashboardOperationType operation, const std::exception& error);
        static void cancelled(ServiceArea area, DashboardOperationType operation,
                              const std::optional<QString>& reason = std::nullopt);
        static void log(ServiceArea area, const QString& message);

        // "Scan" or "Fix".
        static QString operationTitle(DashboardOperationType operation);
    };
};
