#pragma once

#include "shared/model/ProcessCPUInfo.h"

#include "engine/viewmodel/RowListModel.h"

#include <QtQml/qqmlregistration.h>

#include <vector>

// The CPU-heavy processes of the last scan, one row each in stored order, as
// the CPU optimizer page lists them. A quit process's row is removed; a new
// scan replaces the rows.
class HeavyProcessListModel : public ROW_LIST_MODEL(ProcessCPUInfo) {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The Performance view model keeps the list")

public:
    enum Role { PidRole = Qt::UserRole + 1, TitleRole, UsageRole, IconNameRole };

    explicit HeavyProcessListModel(QObject* parent = nullptr);

    void setProcesses(const std::vector<ProcessCPUInfo>& processes);
    const std::vector<ProcessCPUInfo>& processes() const { return rows(); }

    // "12.3%": the share with one fraction digit.
    static QString usageText(double cpuUsage);
    // The pill: "High - " and the share, for every process whatever its share.
    static QString usagePillText(double cpuUsage);
    // No running-application registry tells a process's icon here, so every
    // row shows the stand-in symbol.
    static QString iconName();

private:
    QVariant roleData(const ProcessCPUInfo& process, int role) const override;
};
