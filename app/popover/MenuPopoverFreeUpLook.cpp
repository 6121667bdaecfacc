/*
 * Turns the memory optimiser's two flags and a percentage into the button's title, underline and
 * enabled state, the card's status title and the bar's fill. Each setter emits `changed` only on a
 * real change, and every derived property is recomputed from the stored fields on read. The CPU
 * page header's rules are here too: the thermal word with its colour, and the load and usage
 * lines.
 */
#include "popover/MenuPopoverFreeUpLook.h"
#include "popover/MenuPopoverText.h"

#include "popover/PopoverPercent.h"

#include <QCoreApplication>

MenuPopoverFreeUpLook::Button MenuPopoverFreeUpLook::button(bool isOptimizing, bool canOptimizeRAM)
{
    // Busy takes precedence, so while a purge runs the button is disabled even if memory could be
    // freed.
    if (isOptimizing)
        return {popoverText("Freeing up ..."), false, false};
    if (canOptimizeRAM)
        return {popoverText("Free up"), true, true};
    // Neither busy nor able to purge: a disabled, non-underlined "Memory freed up".
    return {popoverText("Memory freed up"), false, false};
}

QString MenuPopoverFreeUpLook::statusTitleFor(bool isOptimizing, bool canOptimizeRAM)
{
    // An empty string leaves the card's title line without a status word.
    if (isOptimizing || canOptimizeRAM)
        return {};
    return MenuPopoverHealthStatus::title(MenuPopoverHealthStatus::Good);
}

void MenuPopoverFreeUpLook::setIsOptimizing(bool value)
{
    if (m_isOptimizing == value)
        return;
    m_isOptimizing = value;
    Q_EMIT changed();
}

void MenuPopoverFreeUpLook::setCanOptimizeRAM(bool value)
{
    if (m_canOptimizeRAM == value)
        return;
    m_canOptimizeRAM = value;
    Q_EMIT changed();
}

void MenuPopoverFreeUpLook::setPercentage(int value)
{
    if (m_percentage == value)
        return;
    m_percentage = value;
    Q_EMIT changed();
}

double MenuPopoverFreeUpLook::fill() const
{
    return PopoverPercent::clampedFill(m_percentage);
}

MenuPopoverCPULook::ThermalWord MenuPopoverCPULook::thermalWord(platform::ThermalState state)
{
    switch (state) {
    case platform::ThermalState::nominal:
        return {popoverText("Good"), DSColor::Text::Positive};
    case platform::ThermalState::fair:
    // Fair and serious share the warning word and colour.
    case platform::ThermalState::serious:
        return {popoverText("Warning"), DSColor::Text::Warning};
    case platform::ThermalState::critical:
        return {popoverText("Critical"), DSColor::Text::Critical};
    }
    // A value outside the enumeration reads "Unknown" in the warning colour.
    return {popoverText("Unknown"), DSColor::Text::Warning};
}

QString MenuPopoverCPULook::loadText(int percent)
{
    return popoverText("Load: %1%").arg(percent);
}

QString MenuPopoverCPULook::systemUsageText(int percent)
{
    return popoverText("System Usage %1%").arg(percent);
}

QString MenuPopoverCPULook::userUsageText(int percent)
{
    return popoverText("User Usage %1%").arg(percent);
}
