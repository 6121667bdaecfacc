/*
 * Setters for the look's three inputs. Each stores a new value and emits changed only when it
 * differs, so every derived property is re-read once per real change.
 */
#include "shell/sidebar/SidebarItemLook.h"

SidebarItemLook::SidebarItemLook(QObject* parent)
    : QObject(parent)
{
}

void SidebarItemLook::setIsSelected(bool selected)
{
    if (m_isSelected == selected)
        return;
    m_isSelected = selected;
    emit changed();
}

void SidebarItemLook::setIsHovered(bool hovered)
{
    if (m_isHovered == hovered)
        return;
    m_isHovered = hovered;
    emit changed();
}

void SidebarItemLook::setIconBaseName(const QString& name)
{
    if (m_iconBaseName == name)
        return;
    m_iconBaseName = name;
    emit changed();
}
