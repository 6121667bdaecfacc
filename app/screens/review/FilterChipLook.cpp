/*
 * Holds one chip's inputs as QML properties and derives from them what the chip draws. Every
 * setter goes through assign, so a single changed signal refreshes all the derived properties at
 * once.
 */
#include "FilterChipLook.h"

FilterChipLook::FilterChipLook(QObject* parent)
    : QObject(parent)
{
}

QString FilterChipLook::iconFor(const QString& icon, const QString& iconActive, const QString& iconClean, bool isActive,
                                bool isClean)
{
    // Clean wins over active, so an active chip that is also clean shows its clean icon.
    if (isClean)
        return iconClean;
    return isActive ? iconActive : icon;
}

DSColor::Text FilterChipLook::textRoleFor(bool isActive, bool isClean)
{
    return isActive || isClean ? DSColor::Text::Text100 : DSColor::Text::Text80;
}

template<typename T>
void FilterChipLook::assign(T& field, const T& value)
{
    // Equal values emit nothing, so rebinding the same value does not re-evaluate the derived
    // bindings.
    if (field == value)
        return;
    field = value;
    emit changed();
}

void FilterChipLook::setIcon(const QString& icon) { assign(m_icon, icon); }
void FilterChipLook::setIconActive(const QString& icon) { assign(m_iconActive, icon); }
void FilterChipLook::setIconClean(const QString& icon) { assign(m_iconClean, icon); }
void FilterChipLook::setIsClean(bool isClean) { assign(m_isClean, isClean); }
void FilterChipLook::setIsActive(bool isActive) { assign(m_isActive, isActive); }
void FilterChipLook::setIsHovered(bool isHovered) { assign(m_isHovered, isHovered); }
