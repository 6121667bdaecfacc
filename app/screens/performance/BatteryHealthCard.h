#pragma once

#include "design/DetailsPopoverVM.h"
#include "screens/performance/BatteryHealthCardContent.h"

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

// The battery card as QML reads it: the content of the last scan's readings,
// or the placeholder. Optional values are undefined when absent.
class BatteryHealthCard : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The Performance view model fills the battery card")

    Q_PROPERTY(QString batteryHealthIconName READ batteryHealthIconName NOTIFY changed)
    Q_PROPERTY(QString batteryHealthStatusText READ batteryHealthStatusText NOTIFY changed)
    Q_PROPERTY(DSColor::Text batteryHealthStatusTextColor READ batteryHealthStatusTextColor NOTIFY changed)
    Q_PROPERTY(QString maxCapacityText READ maxCapacityText NOTIFY changed)
    Q_PROPERTY(QString cycleCountText READ cycleCountText NOTIFY changed)
    Q_PROPERTY(QString temperatureText READ temperatureText NOTIFY changed)
    Q_PROPERTY(DSColor::Text maxCapacityTextColor READ maxCapacityTextColor NOTIFY changed)
    Q_PROPERTY(DSColor::Text cycleCountTextColor READ cycleCountTextColor NOTIFY changed)
    Q_PROPERTY(DSColor::Text temperatureTextColor READ temperatureTextColor NOTIFY changed)
    Q_PROPERTY(DashboardComponentStatus::Value status READ status NOTIFY changed)
    // The status word of the back, and its colour.
    Q_PROPERTY(QString statusWord READ statusWord NOTIFY changed)
    Q_PROPERTY(DSColor::Text statusWordColor READ batteryHealthStatusTextColor NOTIFY changed)
    Q_PROPERTY(QString headerIconName READ headerIconName NOTIFY changed)
    // All three readings are known: a click turns the card over.
    Q_PROPERTY(bool hasBack READ hasBack NOTIFY changed)
    // The details of the worst reading, or null.
    Q_PROPERTY(DetailsPopoverVM* detailsVM READ detailsVM NOTIFY changed)

public:
    explicit BatteryHealthCard(QObject* parent = nullptr);

    void show(const BatteryHealthCardContent& content);
    const BatteryHealthCardContent& content() const { return m_content; }

    QString batteryHealthIconName() const { return m_content.batteryHealthIconName; }
    QString batteryHealthStatusText() const { return m_content.batteryHealthStatusText; }
    DSColor::Text batteryHealthStatusTextColor() const { return m_content.batteryHealthStatusTextColor; }
    // "—" when the reading is missing.
    QString maxCapacityText() const;
    QString cycleCountText() const;
    QString temperatureText() const;
    DSColor::Text maxCapacityTextColor() const;
    DSColor::Text cycleCountTextColor() const;
    DSColor::Text temperatureTextColor() const;
    DashboardComponentStatus::Value status() const { return m_content.status; }
    QString statusWord() const { return m_content.statusWord(); }
    // The front's icon when the content names none.
    QString headerIconName() const;
    bool hasBack() const { return m_content.hasBack(); }
    DetailsPopoverVM* detailsVM() const { return m_details; }

signals:
    void changed();

private:
    BatteryHealthCardContent m_content = BatteryHealthCardContent::placeholder();
    QPointer<DetailsPopoverVM> m_details;
};
