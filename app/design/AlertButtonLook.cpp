/*
 * Derives an alert button's shown title and colours from its place, role and hover. Each setter
 * stores its input and emits changed only when the value differs. Every output passes through
 * standsForPlatformCancel: a second button with an empty title shows the translated "Cancel" and
 * acts as Cancel whatever role was set, so it is never filled.
 */
#include "design/AlertButtonLook.h"

#include "design/DSColor.h"

#include <QCoreApplication>

AlertButtonLook::AlertButtonLook(QObject* parent)
    : QObject(parent)
{
}

void AlertButtonLook::setTitle(const QString& title)
{
    if (m_title == title)
        return;
    m_title = title;
    emit changed();
}

void AlertButtonLook::setRole(Role role)
{
    if (m_role == role)
        return;
    m_role = role;
    emit changed();
}

void AlertButtonLook::setIsPrimary(bool isPrimary)
{
    if (m_isPrimary == isPrimary)
        return;
    m_isPrimary = isPrimary;
    emit changed();
}

void AlertButtonLook::setHovered(bool hovered)
{
    if (m_hovered == hovered)
        return;
    m_hovered = hovered;
    emit changed();
}

QString AlertButtonLook::shownTitle() const
{
    return standsForPlatformCancel() ? QCoreApplication::translate("AlertDialog", "Cancel") : m_title;
}

AlertButtonLook::Role AlertButtonLook::effectiveRole() const
{
    return standsForPlatformCancel() ? AlertButtonRole::Cancel : m_role;
}

QString AlertButtonLook::accentHex() const
{
    // Only a destructive effective role takes the first accent. Default and Cancel share the
    // second.
    return effectiveRole() == AlertButtonRole::Destructive ? QStringLiteral("#FF5750") : QStringLiteral("#00FFBB");
}

QColor AlertButtonLook::fillColor() const
{
    if (filled())
        return DSColor::themed(accentHex(), m_hovered ? 0.32 : 0.22);
    return DSColor::themed(QStringLiteral("#FFFFFF"), m_hovered ? 0.12 : 0.07);
}

QColor AlertButtonLook::borderColor() const
{
    return filled() ? DSColor::themed(accentHex(), 0.55) : DSColor::themed(QStringLiteral("#FFFFFF"), 0.14);
}

QColor AlertButtonLook::titleColor() const
{
    if (!filled())
        return DSColor::themed(QStringLiteral("#FFFFFF"), 0.85);
    return DSColor::fromHex(effectiveRole() == AlertButtonRole::Destructive ? QStringLiteral("#FFD9D7")
                                                                            : QStringLiteral("#D9FFF4"));
}
