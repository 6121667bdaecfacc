/*
 * Computes every value the action button draws from its style, state, hover and press. Each setter
 * goes through assign, which ignores values that have not changed, records how long this change
 * should animate and emits the single changed signal, so every derived property is read again
 * together. Sizes come from the per-style metrics table unless a positive custom width or height
 * overrides them. Colours and effects depend on the state first, then press, then hover.
 */
#include "design/ActionButtonLook.h"

#include "design/DSColor.h"

#include <QCoreApplication>

ActionButtonLook::ActionButtonLook(QObject* parent)
    : QObject(parent)
{
}

// Each entry is {minimum width, height, corner radius, glow, shadow radius, glow radius}.
// FeatureShadow breaks out to the shared return after the switch, and so does any value outside
// the enum.
ActionButtonLook::Metrics ActionButtonLook::metrics(Style style)
{
    switch (style) {
    case ActionButtonStyle::Cta: return {200, 60, 16, false, 0, 0};
    case ActionButtonStyle::CtaShadow: return {200, 60, 16, true, 18, 20};
    case ActionButtonStyle::Normal: return {180, 46, 16, false, 0, 0};
    case ActionButtonStyle::NormalShadow: return {180, 46, 16, true, 18, 20};
    case ActionButtonStyle::Compact: return {140, 40, 12, false, 0, 0};
    case ActionButtonStyle::CompactShadow: return {140, 40, 12, true, 14, 16};
    case ActionButtonStyle::Card: return {246, 36, 10, false, 0, 0};
    case ActionButtonStyle::Feature: return {200, 50, 16, false, 0, 0};
    case ActionButtonStyle::FeatureShadow: break;
    }
    return {200, 50, 16, true, 18, 20};
}

template<typename T>
void ActionButtonLook::assign(T& field, T value, int transitionDuration)
{
    if (field == value)
        return;
    field = value;
    // The duration is written only on a real change, so it belongs to the latest one: hover true
    // sets 150, and a later style change sets 0.
    m_transitionDuration = transitionDuration;
    emit changed();
}

void ActionButtonLook::setStyle(Style style) { assign(m_style, style); }
void ActionButtonLook::setButtonState(State state) { assign(m_state, state); }
void ActionButtonLook::setHovered(bool hovered) { assign(m_hovered, hovered, hoverAnimationMs); }
void ActionButtonLook::setPressed(bool pressed) { assign(m_pressed, pressed, pressAnimationMs); }
void ActionButtonLook::setHasLoader(bool hasLoader) { assign(m_hasLoader, hasLoader); }
void ActionButtonLook::setCustomMinWidth(double width) { assign(m_customMinWidth, width); }
void ActionButtonLook::setCustomHeight(double height) { assign(m_customHeight, height); }

double ActionButtonLook::minimumWidth() const
{
    // A custom width of zero or less means the style's own: Compact with custom 0 gives 140, and
    // with custom 220 gives 220.
    return m_customMinWidth > 0 ? m_customMinWidth : metrics(m_style).minimumWidth;
}

double ActionButtonLook::height() const
{
    return m_customHeight > 0 ? m_customHeight : metrics(m_style).height;
}

QColor ActionButtonLook::fillColor() const
{
    switch (m_state) {
    case ActionButtonState::InProgress:
        return DSColor::themed("#004C3D", 0.55);
    case ActionButtonState::Normal:
        // Press is checked before hover, so a button that is both pressed and hovered gets the 0.6
        // tint.
        if (m_pressed)
            return DSColor::themed("#004C3D", 0.6);
        if (m_hovered)
            return DSColor::themed("#004C3D", 0.5);
        return DSColor::shade40();
    case ActionButtonState::Disabled:
        break;
    }
    // Disabled, and any state outside the switch, takes the theme shade with its alpha scaled by
    // 0.8.
    QColor fill = DSColor::themeShade20();
    fill.setAlphaF(fill.alphaF() * 0.8f);
    return fill;
}

QString ActionButtonLook::accessibilityHint() const
{
    return m_state == ActionButtonState::InProgress ? QCoreApplication::translate("ActionButton", "In progress") : QString();
}

double ActionButtonLook::shadowOpacity() const
{
    if (m_pressed)
        return 0.2;
    return m_hovered ? 0.18 : 0.14;
}

double ActionButtonLook::shadowBlur() const
{
    if (m_pressed)
        return 6;
    return m_hovered ? 10 : 8;
}

double ActionButtonLook::shadowOffsetY() const
{
    return m_pressed ? 2 : 4;
}

QColor ActionButtonLook::glowColor() const
{
    return DSColor::fromHex("#00FFAE");
}

double ActionButtonLook::glowOpacity() const
{
    if (m_state == ActionButtonState::InProgress)
        return 0.28;
    if (m_pressed)
        return 0.35;
    return m_hovered ? 0.3 : 0.22;
}

double ActionButtonLook::glowBlur() const
{
    if (m_state == ActionButtonState::InProgress)
        return 14;
    if (m_pressed)
        return 12;
    return m_hovered ? 16 : 14;
}

void ActionButtonLook::pointerHovered(bool inside)
{
    if (m_state == ActionButtonState::Normal)
        setHovered(inside);
}

void ActionButtonLook::pointerPressed(bool down)
{
    // Releasing clears press in any state, so a press that began before the state left Normal does
    // not stay set. A new press is only recorded in Normal.
    if (!down)
        setPressed(false);
    else if (m_state == ActionButtonState::Normal)
        setPressed(true);
}
