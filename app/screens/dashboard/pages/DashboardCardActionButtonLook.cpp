/*
 * Holds the hover and press state of the dashboard cards' action button, derives its background
 * from them, and emits lookChanged only on a real change.
 */
#include "DashboardCardActionButtonLook.h"

#include "design/DSColor.h"

void DashboardCardActionButtonLook::setHovered(bool hovered)
{
    if (m_hovered == hovered)
        return;
    m_hovered = hovered;
    emit lookChanged();
}

void DashboardCardActionButtonLook::setPressed(bool pressed)
{
    if (m_pressed == pressed)
        return;
    m_pressed = pressed;
    emit lookChanged();
}

QColor DashboardCardActionButtonLook::backgroundFor(bool hovered, bool pressed)
{
    return hovered || pressed ? DSColor::shade40() : DSColor::themeShade20();
}
