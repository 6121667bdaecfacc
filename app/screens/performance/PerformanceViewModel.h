#pragma once

#include "design/DashboardComponentStatus.h"

#include "engine/contracts/DashboardPerformanceServiceType.h"
#include "performance/StartupManagementService.h"
#include "screens/performance/BatteryHealthCard.h"
#include "screens/performance/HeavyProcessListModel.h"
#include "screens/performance/PerformanceContext.h"
#include "screens/performance/ProcessQuitter.h"
#include "screens/performance/StartupItemListModel.h"
#include "shared/async/Subscription.h"
#include "shared/async/TaskHandle.h"
#include "shared/logging/UnifiedLogger.h"
#include "shared/model/PerformanceScanData.h"

#include <QCoroTask>
#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class AnalyticsEventSending;
class RAMOptimizingService;

// The Performance section's view model and composition root: it builds its
// own performance service over the application's one memory optimiser, runs
// the section's own scan (never written to the scan history), keeps the scan
// data, derives every text, picture and colour of the page and its cards, and
// carries out the page's actions: quit a CPU-heavy process, take a login item
// out of the session start, switch a launch agent, free memory. Main thread.
//
// Every published value announces itself through `changed`; the page reads
// the derived texts again on each change, as it draws them.
class PerformanceViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The Performance section builds its view model")

    // Progress of the running scan, 0…1.
    Q_PROPERTY(double performanceScanProgress READ performanceScanProgress NOTIFY changed)
    // A scan started by the scan button is running.
    Q_PROPERTY(bool isScanning READ isScanning NOTIFY changed)
    // The view model holds scan results.
    Q_PROPERTY(bool hasScanData READ hasScanData NOTIFY changed)
    Q_PROPERTY(bool isAllocatingPurgeableMemory READ isAllocatingPurgeableMemory NOTIFY changed)

    Q_PROPERTY(QString headerTitle READ headerTitle NOTIFY changed)
    Q_PROPERTY(QString headerSubtitle READ headerSubtitle NOTIFY changed)
    Q_PROPERTY(QString scanButtonTitle READ scanButtonTitle NOTIFY changed)

    // Disk health card.
    Q_PROPERTY(QString diskHealthStatusText READ diskHealthStatusText NOTIFY changed)
    Q_PROPERTY(QString diskHealthStatusIconName READ diskHealthStatusIconName NOTIFY changed)
    // Empty when the card has no back.
    Q_PROPERTY(QString diskHealthBackStatusTitle READ diskHealthBackStatusTitleText NOTIFY changed)
    Q_PROPERTY(QString diskHealthBackStatusText READ diskHealthBackStatusTextText NOTIFY changed)
    // A scan produced a usable SMART verdict.
    Q_PROPERTY(bool diskHealthIsScanned READ diskHealthIsScanned NOTIFY changed)

    // RAM optimizer card.
    Q_PROPERTY(QString ramOptimizerImageName READ ramOptimizerImageName NOTIFY changed)
    Q_PROPERTY(QString ramOptimizerTitle READ RAMOptimizerTitle NOTIFY changed)
    Q_PROPERTY(DSColor::Text ramOptimizerTitleColor READ ramOptimizerTitleColor NOTIFY changed)
    Q_PROPERTY(PerformanceViewModel::RAMCardCase ramCardCase READ ramCardCase NOTIFY changed)
    Q_PROPERTY(double ramRingProgress READ ramRingProgress NOTIFY changed)
    // The amount of the freed or ready case ("1.5"), in GB.
    Q_PROPERTY(QString ramAmountText READ ramAmountText NOTIFY changed)

    // Startup manager card: the count of new entries, undefined before a scan.
    Q_PROPERTY(QVariant newStartupEntriesCount READ newStartupEntriesCountValue NOTIFY changed)
    Q_PROPERTY(QString startupImageName READ startupImageName NOTIFY changed)
    Q_PROPERTY(DSColor::Text startupTitleColor READ startupTitleColor NOTIFY changed)

    // CPU optimizer card and page; the optional values are undefined when absent.
    Q_PROPERTY(QString cpuIconName READ cpuIconName NOTIFY changed)
    Q_PROPERTY(QVariant cpuUsedTitle READ cpuUsedTitleValue NOTIFY changed)
    Q_PROPERTY(QVariant cpuUsedTitleColor READ cpuUsedTitleColorValue NOTIFY changed)
    Q_PROPERTY(QVariant cpuUsedPercentageFormatted READ cpuUsedPercentageFormattedValue NOTIFY changed)
    // "CPU Usage is " and the level.
    Q_PROPERTY(QString cpuUsageLine READ cpuUsageLine NOTIFY changed)
    Q_PROPERTY(QVariant cpuUsageLevelColor READ cpuUsageLevelColorValue NOTIFY changed)
    // The overall use on the CPU page; empty without scan data.
    Q_PROPERTY(QString cpuUsagePercentText READ cpuUsagePercentText NOTIFY changed)
    Q_PROPERTY(HeavyProcessListModel* heavyProcesses READ heavyProcesses CONSTANT)

    // Startup manager page.
    Q_PROPERTY(StartupItemListModel* loginItemRows READ loginItemRows CONSTANT)
    Q_PROPERTY(StartupItemListModel* launchAgentRows READ launchAgentRows CONSTANT)
    // "Login Items (N)".
    Q_PROPERTY(QString loginItemsButtonTitle READ loginItemsButtonTitle NOTIFY changed)
    // "N process(es)".
    Q_PROPERTY(QString startupCountText READ startupCountText NOTIFY changed)

    Q_PROPERTY(BatteryHealthCard* batteryCard READ batteryCard CONSTANT)

    // Fixed texts of the cards and pages that name the computer (see PerformanceTexts).
    Q_PROPERTY(QString ramIntroduction READ ramIntroduction CONSTANT)
    Q_PROPERTY(QString startupManagerSubtitle READ startupManagerSubtitle CONSTANT)

public:
    // Which text block the RAM card shows.
    enum class RAMCardCase { Introduction, Ready, StatusOnly, Freed };
    Q_ENUM(RAMCardCase)

    // What the view model runs its work on; tests pass fakes.
    struct Services {
        std::shared_ptr<DashboardPerformanceServiceType> performanceService;
        std::shared_ptr<StartupManagementService> startupManagementService;
        std::shared_ptr<RAMOptimizingService> ramOptimizingService;
        std::shared_ptr<AnalyticsEventSending> analyticsManager;
        ProcessQuitter processQuitter;

        // The section's own: a performance service with its own storage,
        // disk, CPU, battery and startup parts over the context's shared members.
        static Services make(const PerformanceContext& context);
    };

    // The inputs of the RAM card's rules, as the page hands them over.
    struct RAMCardInputs {
        std::optional<uint64_t> estimatedPurgeableMemory;
        std::optional<bool> enableRAMOptimizer;
        int RAMallocationProgress = 0;
        std::optional<uint64_t> purgedMemory;
        double performanceScanProgress = 0;
    };

    static constexpr uint64_t kManualPurgeBytes = 3'221'225'472;

    explicit PerformanceViewModel(Services services, std::optional<PerformanceScanData> performanceScanData = std::nullopt,
                                  QObject* parent = nullptr);
    ~PerformanceViewModel() override;

    double performanceScanProgress() const { return m_performanceScanProgress; }
    std::optional<uint64_t> estimatedPurgeableMemory() const { return m_estimatedPurgeableMemory; }
    std::optional<bool> enableRAMOptimizer() const { return m_enableRAMOptimizer; }
    int RAMallocationProgress() const { return m_RAMallocationProgress; }
    bool isAllocatingPurgeableMemory() const { return m_isAllocatingPurgeableMemory; }
    std::optional<uint64_t> purgedMemory() const { return m_purgedMemory; }
    const std::optional<PerformanceScanData>& performanceScanData() const { return m_performanceScanData; }
    bool isScanning() const { return m_isScanning; }
    bool hasScanData() const { return m_performanceScanData.has_value(); }

    // Lists.
    std::optional<std::vector<LoginItem>> loginItems() const;
    std::optional<std::vector<LaunchAgent>> launchAgents() const;
    std::optional<int> newStartupEntriesCount() const;

    // Texts.
    QString headerTitle() const;
    QString headerSubtitle() const;
    QString scanButtonTitle() const;
    // The disk's verdict once scan data exists. Only a failed self-assessment
    // is critical: "Not Supported", "Unknown", "" and the empty report's
    // "SMARTStatus__empty" are not available, never a risk to the data.
    std::optional<DashboardComponentStatus::Value> diskHealthVerdict() const;
    // Whether the verdict says something of the disk: good or critical.
    bool isDiskHealthKnown() const;
    bool diskHealthIsScanned() const { return isDiskHealthKnown(); }
    QString diskHealthStatusText() const;
    QString diskHealthStatusIconName() const;
    std::optional<QString> diskHealthBackStatusTitle() const;
    std::optional<QString> diskHealthBackStatusText() const;
    QString RAMOptimizerTitle() const;
    std::optional<QString> cpuUsedTitle() const;
    std::optional<QString> cpuUsageLevelText() const;
    QString cpuIconName() const;
    std::optional<DSColor::Text> cpuUsedTitleColor() const;
    std::optional<DSColor::Text> cpuUsageLevelColor() const;
    std::optional<QString> leaveGuardMessage() const;

    // Cards.
    QString ramOptimizerImageName() const;
    DSColor::Text ramOptimizerTitleColor() const;
    RAMCardInputs ramCardInputs() const;
    RAMCardCase ramCardCase() const { return ramCardCaseFor(ramCardInputs()); }
    double ramRingProgress() const { return ramRingProgressFor(ramCardInputs()); }
    QString ramAmountText() const;
    static RAMCardCase ramCardCaseFor(const RAMCardInputs& inputs);
    static double ramRingProgressFor(const RAMCardInputs& inputs);
    // Bytes as GiB with one fraction digit, no grouping: 1.5 GiB gives "1.5".
    static QString gigabytesText(uint64_t bytes);
    QString startupImageName() const;
    DSColor::Text startupTitleColor() const;
    std::optional<QString> cpuUsedPercentageFormatted() const;
    QString cpuUsageLine() const;
    QString cpuUsagePercentText() const;
    QString loginItemsButtonTitle() const;
    QString startupCountText() const;
    BatteryHealthCardContent batteryCardContent() const;
    static QString ramIntroduction();
    static QString startupManagerSubtitle();

    HeavyProcessListModel* heavyProcesses() const { return m_heavyProcesses; }
    StartupItemListModel* loginItemRows() const { return m_loginItemRows; }
    StartupItemListModel* launchAgentRows() const { return m_launchAgentRows; }
    BatteryHealthCard* batteryCard() const { return m_batteryCard; }

    // Actions.
    // Starts a scan, or cancels the running one: the button reads "Cancel"
    // from the moment it is pressed, so a second quick press is that cancel
    // and never a second scan.
    Q_INVOKABLE void scanButtonTapped();
    void quitProcess(const ProcessCPUInfo& process);
    // Whether the item left the session start; its entries leave the scan data only then.
    bool removeStartupItem(const LoginItem& item);
    // Throws what the startup service throws; the scan data then keeps the old flag.
    void setLaunchAtLoad(bool runAtLoad, const LaunchAgent& agent);
    // Starts one purge through the memory optimiser; a press while one runs does nothing.
    Q_INVOKABLE void optimizeRAM();
    void resetAllPerformanceStateToZero();
    // Leaving the section: the running scan is cancelled and its end no
    // longer reaches this view model, which then starts over.
    void leaveSection();

    // The page's actions by row.
    Q_INVOKABLE void quitProcessAt(int row);
    Q_INVOKABLE bool removeLoginItemAt(int row);
    // The switch of a launch agent's row; on failure the row shows the stored value again.
    Q_INVOKABLE void setLaunchAtLoadAt(int row, bool runAtLoad);

signals:
    void changed();
    // The scan data changed: a new scan's, or an edit by quit, remove or switch.
    // The dashboard, which hosts the pages over its own result, writes it back.
    void scanDataChanged();

private:
    QCoro::Task<void> runScan(CancellationToken run);
    void finishScan(const CancellationToken& run);
    void sendClick(const QString& button) const;
    void bindServices();
    void setScanData(std::optional<PerformanceScanData> data);
    void scanDataEdited();
    void publish();
    QVariant newStartupEntriesCountValue() const;
    QVariant cpuUsedTitleValue() const;
    QVariant cpuUsedTitleColorValue() const;
    QVariant cpuUsedPercentageFormattedValue() const;
    QVariant cpuUsageLevelColorValue() const;
    QString diskHealthBackStatusTitleText() const { return diskHealthBackStatusTitle().value_or(QString()); }
    QString diskHealthBackStatusTextText() const { return diskHealthBackStatusText().value_or(QString()); }

    Services m_services;
    UnifiedLogger m_logger;

    double m_performanceScanProgress = 0;
    std::optional<uint64_t> m_estimatedPurgeableMemory;
    std::optional<bool> m_enableRAMOptimizer;
    int m_RAMallocationProgress = 0;
    bool m_isAllocatingPurgeableMemory = false;
    std::optional<uint64_t> m_purgedMemory;
    std::optional<PerformanceScanData> m_performanceScanData;
    bool m_isScanning = false;
    bool m_isPurging = false;

    // One token per scan: a scan's end reaches the view model only while no
    // newer scan (or a leave) has begun since.
    TaskHandle m_scanRuns;
    std::vector<Subscription> m_bindings;

    HeavyProcessListModel* m_heavyProcesses;
    StartupItemListModel* m_loginItemRows;
    StartupItemListModel* m_launchAgentRows;
    BatteryHealthCard* m_batteryCard;
};
