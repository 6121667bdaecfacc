/*
 * Works out the bulk-action button's label, border, opacity, shadow and glow from six inputs the
 * QML sets. visualState() ranks processing over disabled over hovered. The effects instead pick a
 * column of the tables below through effectColumn(), where pressed outranks hovered.
 */
#include "screens/security/SecurityActionDropdownLook.h"

#include "screens/security/SecurityTexts.h"

#include <array>

namespace {

// Columns: not actionable, pressed, hovered, otherwise.
constexpr std::array<double, 4> shadowOpacities{0, 0.2, 0.18, 0.14};
constexpr std::array<double, 4> shadowBlurs{0, 6, 10, 8};
constexpr std::array<double, 4> shadowOffsets{0, 2, 4, 4};
constexpr std::array<double, 4> glowOpacities{0, 0.35, 0.3, 0.22};
constexpr std::array<double, 4> glowBlurs{0, 12, 16, 14};

} // namespace

SecurityActionDropdownLook::VisualState SecurityActionDropdownLook::visualState() const
{
    if (m_isProcessing)
        return VisualState::Processing;
    // A zero or negative count disables the button even when it is enabled.
    if (!m_isEnabled || m_selectedCount <= 0)
        return VisualState::Disabled;
    return m_isHovered ? VisualState::Hovered : VisualState::Normal;
}

QString SecurityActionDropdownLook::countText(int selectedCount)
{
    // 999 shows "999", while 1000 and above show "999+".
    return selectedCount >= 1000 ? QStringLiteral("999+") : QString::number(selectedCount);
}

QString SecurityActionDropdownLook::takeActionText(int selectedCount)
{
    return SecurityTexts::tr("Take Action (") + countText(selectedCount) + SecurityTexts::tr(")");
}

QString SecurityActionDropdownLook::labelText() const
{
    if (!m_isProcessing)
        return takeActionText(m_selectedCount);
    // While processing with the name "Scanning", the label reads "Scanning..."; with no name it
    // reads "Processing...".
    if (!m_processingActionName.isEmpty())
        return m_processingActionName + QStringLiteral("...");
    return SecurityTexts::tr("Processing...");
}

QColor SecurityActionDropdownLook::borderColor() const
{
    switch (visualState()) {
    case VisualState::Hovered:
        return QColor(0x00, 0xff, 0xeb);
    case VisualState::Disabled:
        return QColor::fromRgbF(1, 1, 1, 0.1f);
    // Processing and Normal share this border.
    default:
        return QColor(0x0c, 0xc4, 0xb3);
    }
}

int SecurityActionDropdownLook::effectColumn() const
{
    // Not actionable means processing, disabled or nothing selected; every effect is then 0.
    if (!isActionable())
        return 0;
    // Pressed while hovered still gives column 1: shadow opacity 0.2, blur 6, offset 2.
    if (m_isPressed)
        return 1;
    return m_isHovered ? 2 : 3;
}

double SecurityActionDropdownLook::shadowOpacity() const { return shadowOpacities[effectColumn()]; }
double SecurityActionDropdownLook::shadowBlur() const { return shadowBlurs[effectColumn()]; }
double SecurityActionDropdownLook::shadowOffset() const { return shadowOffsets[effectColumn()]; }
double SecurityActionDropdownLook::glowOpacity() const { return glowOpacities[effectColumn()]; }
double SecurityActionDropdownLook::glowBlur() const { return glowBlurs[effectColumn()]; }
