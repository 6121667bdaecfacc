#pragma once

#include "design/DSColor.h"
#include "platform/ThermalState.h"
#include "popover/MenuPopoverHealthStatus.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The memory card's and the memory page's "Free up" button, and the rest of
// the memory card's rules, from the optimiser's two flags.
class MenuPopoverFreeUpLook : public QObject {
    Q_OBJECT
    QML_ELEMENT

    // A purge is running.
    Q_PROPERTY(bool isOptimizing READ isOptimizing WRITE setIsOptimizing NOTIFY changed)
    // Memory can be freed now.
    Q_PROPERTY(bool canOptimizeRAM READ canOptimizeRAM WRITE setCanOptimizeRAM NOTIFY changed)
    // The memory figure in whole percent, shown unchanged.
    Q_PROPERTY(int percentage READ percentage WRITE setPercentage NOTIFY changed)

    // "Freeing up ...", "Free up" or "Memory freed up".
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(bool underlined READ underlined NOTIFY changed)
    Q_PROPERTY(bool enabled READ enabled NOTIFY changed)
    // The card is highlighted without the pointer while a purge runs.
    Q_PROPERTY(bool fakeHover READ fakeHover NOTIFY changed)
    // The card's title line shows "Good" only when neither busy nor able to purge.
    Q_PROPERTY(QString statusTitle READ statusTitle NOTIFY changed)
    // The fill of the bar, 0…1, from the percentage clamped to 0…100.
    Q_PROPERTY(double fill READ fill NOTIFY changed)

public:
    using QObject::QObject;

    struct Button {
        QString title;
        bool underlined = false;
        bool enabled = false;
        bool operator==(const Button&) const = default;
    };
    static Button button(bool isOptimizing, bool canOptimizeRAM);
    // none (empty) while busy or able to purge; otherwise the title of good.
    static QString statusTitleFor(bool isOptimizing, bool canOptimizeRAM);

    bool isOptimizing() const { return m_isOptimizing; }
    void setIsOptimizing(bool value);
    bool canOptimizeRAM() const { return m_canOptimizeRAM; }
    void setCanOptimizeRAM(bool value);
    int percentage() const { return m_percentage; }
    void setPercentage(int value);

    QString title() const { return button(m_isOptimizing, m_canOptimizeRAM).title; }
    bool underlined() const { return button(m_isOptimizing, m_canOptimizeRAM).underlined; }
    bool enabled() const { return button(m_isOptimizing, m_canOptimizeRAM).enabled; }
    bool fakeHover() const { return m_isOptimizing; }
    QString statusTitle() const { return statusTitleFor(m_isOptimizing, m_canOptimizeRAM); }
    double fill() const;

Q_SIGNALS:
    void changed();

private:
    bool m_isOptimizing = false;
    bool m_canOptimizeRAM = false;
    int m_percentage = 0;
};

// The CPU page's header: the load line and the thermal word.
class MenuPopoverCPULook : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Rules only")

public:
    struct ThermalWord {
        QString word;
        DSColor::Text colorRole;
        bool operator==(const ThermalWord&) const = default;
    };
    static ThermalWord thermalWord(platform::ThermalState state);
    // "Load: 42%".
    static QString loadText(int percent);
    // "System Usage 12%", "User Usage 30%".
    static QString systemUsageText(int percent);
    static QString userUsageText(int percent);
};
