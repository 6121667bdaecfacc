#include "design/VisualEffectMaterial.h"

VisualEffectMaterial::VisualEffectMaterial(QObject* parent)
    : QObject(parent)
{
}

VisualEffectMaterial::Look VisualEffectMaterial::look(Material material)
{
    switch (material) {
    case HudWindow:
        // Dark and strongly blurred: the heads-up panels sit on busy pictures.
        return {40, QColor(18, 22, 24, 150), QColor(255, 255, 255, 14)};
    case Popover:
    case Menu:
    case ToolTip:
        // Lighter and more opaque, so a popover's text reads over anything.
        return {32, QColor(40, 44, 46, 205), QColor(255, 255, 255, 22)};
    case Sidebar:
    case Titlebar:
    case HeaderView:
        return {40, QColor(24, 28, 30, 170), QColor(255, 255, 255, 12)};
    default:
        return {36, QColor(28, 30, 32, 190), QColor(255, 255, 255, 12)};
    }
}

Backdrop* VisualEffectMaterial::backdropOwnerFor(QQuickItem* item) const
{
    return Backdrop::ownerFor(item);
}
