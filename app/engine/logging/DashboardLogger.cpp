/*
 * Gives the dashboard's loggers, each built once as a function-local static by the macro and
 * returned by reference, so every caller shares one instance per category. The service half picks
 * one of six loggers from a ServiceArea and writes the standard lifecycle lines on it, each titled
 * by operationTitle(), the operation's raw value with its first character capitalised. Started,
 * completed and plain log lines go out at info level, failures at error level and cancellations at
 * notice level; a completed call with metadata writes a dump block instead.
 */
#include "engine/logging/DashboardLogger.h"

namespace {

// Function-local statics: built on first use, once, even when the first uses
// come from several threads.
#define VURUVIZID_STATIC_LOGGER(category)   \
    static const AppLogger logger(category); \
    return logger

} // namespace

const AppLogger& DashboardLogger::engine()
{
    // The gear keeps its emoji presentation selector (U+2699 U+FE0F).
    VURUVIZID_STATIC_LOGGER(QStringLiteral("\u2699\uFE0F Dashboard/Engine"));
}

const AppLogger& DashboardLogger::scanEngine()
{
    VURUVIZID_STATIC_LOGGER(QStringLiteral("🔍 Dashboard/ScanEngine"));
}

const AppLogger& DashboardLogger::historyStorage()
{
    VURUVIZID_STATIC_LOGGER(QStringLiteral("💾 Dashboard/HistoryStorage"));
}

const AppLogger& DashboardLogger::temporaryFixStorage()
{
    VURUVIZID_STATIC_LOGGER(QStringLiteral("🧪 Dashboard/TemporaryFixStorage"));
}

const AppLogger& DashboardLogger::viewModel()
{
    VURUVIZID_STATIC_LOGGER(QStringLiteral("🧠 Dashboard/ViewModel"));
}

const AppLogger& DashboardLogger::sharedViewModel()
{
    VURUVIZID_STATIC_LOGGER(QStringLiteral("📊 Dashboard/sharedViewModel"));
}

const AppLogger& DashboardLogger::startupManager()
{
    VURUVIZID_STATIC_LOGGER(QStringLiteral("📥 Manager/StartupManager"));
}

const AppLogger& DashboardLogger::fileSystemManager()
{
    VURUVIZID_STATIC_LOGGER(QStringLiteral("📥 Manager/FileSystemManager"));
}

// The tool (U+1F6E0) and the shield (U+1F6E1) carry no presentation selector.
const AppLogger& DashboardLogger::ServiceLogger::cleanupScan()
{
    VURUVIZID_STATIC_LOGGER(QStringLiteral("🔍🧹 Dashboard/CleanupService/Scan"));
}

const AppLogger& DashboardLogger::ServiceLogger::cleanupFix()
{
    VURUVIZID_STATIC_LOGGER(QStringLiteral("\U0001F6E0🧹 Dashboard/CleanupService/Fix"));
}

const AppLogger& DashboardLogger::ServiceLogger::performanceScan()
{
    VURUVIZID_STATIC_LOGGER(QStringLiteral("🔍🚀 Dashboard/PerformanceService/Scan"));
}

const AppLogger& DashboardLogger::ServiceLogger::performanceFix()
{
    VURUVIZID_STATIC_LOGGER(QStringLiteral("\U0001F6E0🚀 Dashboard/PerformanceService/Fix"));
}

const AppLogger& DashboardLogger::ServiceLogger::securityScan()
{
    VURUVIZID_STATIC_LOGGER(QStringLiteral("🔍\U0001F6E1 Dashboard/SecurityService/Scan"));
}

const AppLogger& DashboardLogger::ServiceLogger::securityFix()
{
    VURUVIZID_STATIC_LOGGER(QStringLiteral("\U0001F6E0\U0001F6E1 Dashboard/SecurityService/Fix"));
}

const AppLogger& DashboardLogger::ServiceLogger::logger(ServiceArea area)
{
    // Each area has its own case, so a new enumerator needs a case here too or it falls through to
    // the line after the switch.
    switch (area) {
    case ServiceArea::cleanupScan:
        return cleanupScan();
    case ServiceArea::cleanupFix:
        return cleanupFix();
    case ServiceArea::performanceScan:
        return performanceScan();
    case ServiceArea::performanceFix:
        return performanceFix();
    case ServiceArea::securityScan:
        return securityScan();
    case ServiceArea::securityFix:
        return securityFix();
    }
    // Reached only when area holds a value no case names, such as one cast from an integer; such
    // entries land on the cleanup scan logger.
    return cleanupScan();
}

QString DashboardLogger::ServiceLogger::operationTitle(DashboardOperationType operation)
{
    // The size is passed with the pointer, so the raw value need not end in a null character.
    QString title = QString::fromLatin1(rawValue(operation).data(), static_cast<qsizetype>(rawValue(operation).size()));
    // An empty raw value gives an empty title; without this check title[0] would index past the
    // end.
    if (!title.isEmpty())
        title[0] = title[0].toUpper();
    return title;
}

void DashboardLogger::ServiceLogger::started(ServiceArea area, DashboardOperationType operation)
{
    logger(area).info(QStringLiteral("🚀 Starting ") + operationTitle(operation));
}

void DashboardLogger::ServiceLogger::completed(ServiceArea area, DashboardOperationType operation,
                                               const std::optional<DumpFields>& metadata)
{
    const QString title = QStringLiteral("✅ ") + operationTitle(operation) + QStringLiteral(" Completed");
    if (metadata)
        logger(area).dump(title, *metadata);
    else
        logger(area).info(title);
}

void DashboardLogger::ServiceLogger::failed(ServiceArea area, DashboardOperationType operation,
                                            const QString& errorDescription)
{
    // The error text follows the title unchanged, so a Fix failing with "disk full" reads ❌ Fix
    // Failed: disk full.
    logger(area).error(QStringLiteral("❌ ") + operationTitle(operation) + QStringLiteral(" Failed: ")
                       + errorDescription);
}

void DashboardLogger::ServiceLogger::failed(ServiceArea area, DashboardOperationType operation,
                                            const std::exception& error)
{
    // Forwards what() read as UTF-8, so both overloads write the same line.
    failed(area, operation, QString::fromUtf8(error.what()));
}

void DashboardLogger::ServiceLogger::cancelled(ServiceArea area, DashboardOperationType operation,
                                               const std::optional<QString>& reason)
{
    QString line = QStringLiteral("🛑 ") + operationTitle(operation) + QStringLiteral(" Cancelled");
    // The reason follows an em dash only when one is given: the reason "user asked" gives 🛑 Scan
    // Cancelled — user asked.
    if (reason)
        line += QStringLiteral(" — ") + *reason;
    logger(area).notice(line);
}

void DashboardLogger::ServiceLogger::log(ServiceArea area, const QString& message)
{
    // No emoji or prefix is added; the message goes out as written, at info level.
    logger(area).info(message);
}
