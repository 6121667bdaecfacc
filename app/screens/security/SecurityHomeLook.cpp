/*
 * Turns the Security home page's view state, counts and dates into the texts, picture names,
 * colours and flags that the page shows, as pure functions with no state of their own. Most
 * functions branch on the state's kind, so their answers change only with the state and values
 * passed in. Texts go through SecurityTexts::tr, or through trPlatform for lines written in the
 * platform's words. Dates are drawn in fixed patterns in local time.
 */
#include "screens/security/SecurityHomeLook.h"

#include "screens/security/SecurityTexts.h"

#include <QDateTime>

using Kind = SecurityViewState::Kind;
using SecurityTexts::tr;
using SecurityTexts::trPlatform;

namespace {

// Fixed patterns, whatever the user's date settings; the date as the user's
// clock shows it.
QString formatted(const Date& date, const QString& pattern)
{
    // Converting to local time before formatting makes the day shown the user's day. An instant
    // just after midnight UTC can show the previous day in zones west of UTC.
    return date.toQDateTime().toLocalTime().toString(pattern);
}

// A count of 3 gives "We found 3 suspicious objects. Move them to quarantine for further action."
// Only a count of exactly 1 picks "object", so 0 also reads "objects".
QString warningSentence(int count)
{
    // Each piece translated alone and joined in a fixed order: no translated
    // text is ever used as a format.
    return tr("We found") + QLatin1Char(' ') + QString::number(count) + QLatin1Char(' ') + tr("suspicious")
        + QLatin1Char(' ') + (count == 1 ? tr("object") : tr("objects")) + QStringLiteral(". ")
        + tr("Move them to quarantine for further action.");
}

} // namespace

namespace SecurityHomeLook {

QString title(const SecurityViewState& state)
{
    // Only clean and error have their own title; every other kind, scanning included, falls
    // through to the last line.
    if (state.kind == Kind::clean)
        return trPlatform("Your Mac is Protected");
    if (state.kind == Kind::error)
        return tr("Something went wrong");
    return trPlatform("Protect your Mac");
}

QString subtitle(const SecurityViewState& state, const std::optional<QString>& errorMessage)
{
    switch (state.kind) {
    case Kind::warning:
        return warningSentence(state.count);
    case Kind::scanning:
        return trPlatform("Checking your Mac for all kinds of threats and vulnerabilities...");
    case Kind::clean:
        return tr("Threats removed. Your system is safe and stable");
    case Kind::error:
        // A given error message replaces both default lines entirely.
        if (errorMessage)
            return *errorMessage;
        return tr("The scan was interrupted and couldn't be completed.") + QLatin1Char('\n')
            + trPlatform("Please retry to ensure your Mac is fully checked for threats.");
    // initial and attention leave the switch and share the line after it; naming them keeps every
    // kind listed in the switch.
    case Kind::initial:
    case Kind::attention:
        break;
    }
    return trPlatform("Check your Mac for all kinds of threats and vulnerabilities");
}

// Only scanning and error change the label; every other kind reads "Start Scan".
QString actionButtonTitle(const SecurityViewState& state)
{
    if (state.kind == Kind::scanning)
        return tr("Cancel");
    if (state.kind == Kind::error)
        return tr("Restart Scan");
    return tr("Start Scan");
}

std::optional<QString> databaseUpdateText(const std::optional<Date>& date)
{
    if (!date)
        return std::nullopt;
    // Two spaces separate the label from the date. The pattern puts the day first and zero-pads
    // both day and month, unlike the month-first, unpadded pattern of lastScanText.
    return tr("Malware Database Updated") + QStringLiteral("  ") + formatted(*date, QStringLiteral("dd/MM/yyyy"));
}

// warning and error share the alert picture, attention has its own, and every other kind shows the
// protected one.
QString circleImageName(const SecurityViewState& state)
{
    switch (state.kind) {
    case Kind::warning:
    case Kind::error:
        return QStringLiteral("security_circle_alert");
    case Kind::attention:
        return QStringLiteral("security_circle_quarantine");
    default:
        return QStringLiteral("security_circle_protected");
    }
}

// Both alert colours are drawn at 0.6 alpha; the default colour is fully opaque.
QColor glowColor(const SecurityViewState& state)
{
    switch (state.kind) {
    case Kind::warning:
    case Kind::error: {
        QColor color(0xFF, 0x50, 0x50);
        color.setAlphaF(0.6f);
        return color;
    }
    case Kind::attention: {
        QColor color(0xFF, 0xB3, 0x47);
        color.setAlphaF(0.6f);
        return color;
    }
    default:
        return QColor::fromRgbF(0, 0.59f, 0.45f, 1);
    }
}

bool showsRing(const SecurityViewState& state)
{
    return state.kind == Kind::scanning;
}

QString threatsIcon(const SecurityViewState& state)
{
    return state.kind == Kind::warning ? QStringLiteral("security_threats_virus_alert")
                                       : QStringLiteral("security_threats_virus_normal");
}

// Without a date the label stands alone, with no trailing spaces.
QString lastScanText(const std::optional<Date>& date)
{
    if (!date)
        return tr("Last Scan");
    return tr("Last Scan") + QStringLiteral("  ") + formatted(*date, QStringLiteral("M/d/yyyy"));
}

// For initial the result depends on whether any scan date is known: with one, the last-scan line;
// without one, the review link. warning and error break out of the switch to the review link.
ThreatsSubtitle threatsSubtitle(const SecurityViewState& state, bool hasLastScanDate)
{
    switch (state.kind) {
    case Kind::initial:
        return hasLastScanDate ? ThreatsSubtitle::lastScanLine : ThreatsSubtitle::reviewLink;
    case Kind::scanning:
        return ThreatsSubtitle::newThreatsFoundLine;
    case Kind::attention:
    case Kind::clean:
        return ThreatsSubtitle::lastScanLine;
    case Kind::warning:
    case Kind::error:
        break;
    }
    return ThreatsSubtitle::reviewLink;
}

bool threatsCardOpensOnClick(const SecurityViewState& state, int threatsCount)
{
    // Both conditions are needed: the right kind alone, with a count of 0, does not open the card.
    return (state.kind == Kind::warning || state.kind == Kind::initial) && threatsCount > 0;
}

QString quarantineIcon(int quarantineCount)
{
    return quarantineCount > 0 ? QStringLiteral("security_quarantine_card_alert")
                               : QStringLiteral("security_quarantine_card_normal");
}

bool quarantineLinkIsActive(const SecurityViewState& state, int quarantineCount)
{
    // The link stays active in the error state and goes inactive only during a scan, while the
    // card below also refuses to open on error.
    return quarantineCount > 0 && state.kind != Kind::scanning;
}

bool quarantineCardOpensOnClick(const SecurityViewState& state, int quarantineCount)
{
    return quarantineCount > 0 && state.kind != Kind::scanning && state.kind != Kind::error;
}

bool showsHoverBackground(const SecurityViewState& state, int count, bool isHovered)
{
    return isHovered && count >= 1 && state.kind != Kind::scanning;
}

} // namespace SecurityHomeLook
