#pragma once

// What the Security section's tests share: an analytics sender that records,
// a malware scanner whose scans wait for the test, and a section context.

#include "support/fakes/FakeMalwareScanner.h"

#include "SecurityContext.h"
#include "engine/viewmodel/AnalyticsEventSending.h"

#include <QCoroSignal>
#include <QObject>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <stdexcept>

// One line per event: "ClickButton SecurityPage StartScan",
// "Error Scan 5 SecurityScan <message>".
class RecordingAnalytics : public AnalyticsEventSending {
public:
    QStringList lines;

    void send(const nlohmann::json& eventInfo) override
    {
        lines << QString::fromStdString(eventInfo.at("Type").get<std::string>() + " "
                                        + eventInfo.value("Page", std::string()) + " "
                                        + eventInfo.value("Button", std::string()));
    }
    void trackError(const QString& errorType, const std::optional<QString>& errorCode,
                    const std::optional<QString>& errorMessage, const std::optional<QString>& featureName) override
    {
        lines << QStringLiteral("Error %1 %2 %3 %4")
                     .arg(errorType, errorCode.value_or(QStringLiteral("-")), featureName.value_or(QString()),
                          errorMessage.value_or(QString()));
    }
    QString launchKind() const override { return QStringLiteral("Launch"); }

    QStringList errors() const { return lines.filter(QStringLiteral("Error ")); }
};

// Lets a test hold scans until it opens the gate.
class ScanGate : public QObject {
    Q_OBJECT
public:
    bool isOpen = true;
    void open()
    {
        isOpen = true;
        emit opened();
    }
signals:
    void opened();
};

// The fake scanner, with scans that wait at the gate, may fail, and clean
// passes that may drop objects (as an engine that skips one).
class GatedMalwareScanner : public FakeMalwareScanner {
public:
    ScanGate gate;
    int scansStarted = 0;
    int scansRunning = 0;
    int mostScansAtOnce = 0;
    std::function<void()> onScan;      // may throw
    QStringList droppedFromClean;      // paths the clean pass leaves out of its answer
    ScanGate cleanGate;                // holds the clean passes that touch a gated path
    QStringList gatedPaths;

    QCoro::Task<MalwareScanResults> scan(QStringList paths) override
    {
        ++scansStarted;
        ++scansRunning;
        mostScansAtOnce = std::max(mostScansAtOnce, scansRunning);
        while (!gate.isOpen)
            co_await qCoro(&gate, &ScanGate::opened);
        --scansRunning;
        if (onScan)
            onScan();
        scannedPaths.append(paths);
        co_return MalwareScanResults(scanResults);
    }
    QCoro::Task<MalwareScanResults> clean(MalwareScanResults items) override
    {
        const bool gated = std::any_of(items.begin(), items.end(),
                                       [this](const auto& item) { return gatedPaths.contains(item->objectPath()); });
        while (gated && !cleanGate.isOpen)
            co_await qCoro(&cleanGate, &ScanGate::opened);
        auto cleaning = FakeMalwareScanner::clean(items);
        MalwareScanResults handled = co_await cleaning;
        std::erase_if(handled, [this](const auto& item) { return droppedFromClean.contains(item->objectPath()); });
        co_return handled;
    }
};

inline SecurityContext contextWith(std::shared_ptr<MalwareScanning> scanner, std::shared_ptr<RecordingAnalytics> analytics)
{
    SecurityContext context;
    context.analyticsManager = std::move(analytics);
    context.malwareScannerService = std::move(scanner);
    return context;
}
