#include "CardState.h"

namespace dashboardcards {

namespace {

// A step state while its area is being worked on: the scan's and the fix's
// reading of the same step. An idle step stays idle; a step that is absent,
// not available or skipped has nothing to show.
CardState whileRunning(std::optional<StepState> stepState, bool fixing)
{
    if (!stepState)
        return CardState::notAvailable;
    switch (*stepState) {
    case StepState::inProgress: return fixing ? CardState::fixInProgress : CardState::scanInProgress;
    case StepState::completed: return fixing ? CardState::fixCompleted : CardState::scanCompleted;
    case StepState::failed: return fixing ? CardState::fixFailed : CardState::scanFailed;
    case StepState::canceled: return fixing ? CardState::fixCanceled : CardState::scanCanceled;
    case StepState::idle: return CardState::idle;
    case StepState::notAvailable:
    case StepState::skipped: return CardState::notAvailable;
    }
    return CardState::notAvailable;
}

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

CardState cardState(std::optional<StepState> stepState, ActionStatus status)
{
    switch (status) {
    case ActionStatus::idle: return CardState::idle;
    case ActionStatus::scanning: return whileRunning(stepState, false);
    case ActionStatus::scanFailed: return CardState::scanFailed;
    case ActionStatus::scanCompleted:
        return stepState == StepState::failed ? CardState::scanFailed : CardState::scanCompleted;
    case ActionStatus::scanCanceled: return CardState::scanCanceled;
    case ActionStatus::fixing: return whileRunning(stepState, true);
    case ActionStatus::fixCompleted: return CardState::fixCompleted;
    case ActionStatus::fixFailed: return CardState::fixFailed;
    case ActionStatus::fixCanceled: return CardState::fixCanceled;
    }
    return CardState::notAvailable;
}

DashboardCardStyle style(CardState state)
{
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
    return {gray(0.2), gray(0.05), 0.3, false};
}

QString name(CardState state)
{
    switch (state) {
    case CardState::idle: return QStringLiteral("idle");
    case CardState::scanInProgress: return QStringLiteral("scanInProgress");
    case CardState::scanCompleted: return QStringLiteral("scanCompleted");
    case CardState::scanFailed: return QStringLiteral("scanFailed");
    case CardState::scanCanceled: return QStringLiteral("scanCanceled");
    case CardState::fixInProgress: return QStringLiteral("fixInProgress");
    case CardState::fixCompleted: return QStringLiteral("fixCompleted");
    case CardState::fixFailed: return QStringLiteral("fixFailed");
    case CardState::fixCanceled: return QStringLiteral("fixCanceled");
    case CardState::notAvailable: return QStringLiteral("notAvailable");
    case CardState::highlighted: return QStringLiteral("highlighted");
    }
    return {};
}

} // namespace dashboardcards
