/*
 * Maps each card state to border and background colours, content opacity and whether it takes the
 * pointer. The colours are fixed fractional RGB components, each with an opacity chosen per state.
 */
#include "DashboardCardStyle.h"

namespace dashboardcards {

namespace {

// Components are in the 0 to 1 range and are narrowed to float for the fractional constructor.
QColor rgb(double red, double green, double blue, double opacity)
{
    return QColor::fromRgbF(float(red), float(green), float(blue), float(opacity));
}

// The platform's standard named colours the styles are made of.
QColor gray(double opacity) { return rgb(0.5569, 0.5569, 0.5765, opacity); }
QColor red(double opacity) { return rgb(1.0, 0.2314, 0.1882, opacity); }
QColor orange(double opacity) { return rgb(1.0, 0.5843, 0.0, opacity); }
QColor purple(double opacity) { return rgb(0.6863, 0.3216, 0.8706, opacity); }
QColor yellow(double opacity) { return rgb(1.0, 0.8, 0.0, opacity); }

} // namespace

DashboardCardStyle style(CardState state)
{
    // Paired completed, failed and canceled states share one look. Only idle, canceled and
    // highlighted cards are interactive.
    switch (state) {
    case CardState::idle: return {gray(0.4), gray(0.1), 0.8, true};
    case CardState::scanInProgress: return {rgb(0, 0.55, 1.0, 1.0), rgb(0.37, 0.95, 1.0, 0.7), 1.0, false};
    case CardState::scanCompleted:
    case CardState::fixCompleted: return {rgb(0, 0.93, 0.69, 1.0), rgb(0, 0.93, 0.69, 0.1), 1.0, false};
    case CardState::scanFailed:
    case CardState::fixFailed: return {red(0.7), red(0.08), 1.0, false};
    case CardState::scanCanceled:
    case CardState::fixCanceled: return {orange(0.5), orange(0.07), 0.9, true};
    case CardState::fixInProgress: return {purple(0.6), purple(0.08), 1.0, false};
    case CardState::notAvailable: return {gray(0.2), gray(0.05), 0.3, false};
    case CardState::highlighted: return {yellow(0.6), yellow(0.1), 1.0, true};
    }
    // A value outside the listed states, such as one cast from an unexpected integer, gets the
    // not-available look.
    return {gray(0.2), gray(0.05), 0.3, false};
}

} // namespace dashboardcards
