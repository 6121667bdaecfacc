/*
 * Turns hex strings into colours and maps the design roles onto them. fromHex strips '#', reads
 * the digits with scanHexPrefix and picks channels by the grapheme length of what remains; themed
 * then scales the alpha. Text colours come from two static palettes built on first use and looked
 * up per scheme, while paints and gradients are switch tables. The QML-facing methods turn
 * QVariant arguments into optional roles and gradients into QVariantMaps, and the theme shade
 * reads the stored userTheme on every call.
 */
#include "design/DSColor.h"

#include "shared/storage/UserDefaults.h"

#include <QTextBoundaryFinder>

#include <array>
#include <map>

namespace {

// Swift counts characters as grapheme clusters, so a combining mark does not add one.
qsizetype characterCount(const QString& text)
{
    // Each boundary after the start position ends one cluster, so "ab" stops at 1 and 2 and counts
    // 2.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

int hexDigitValue(QChar c)
{
    // Only ASCII hex digits are accepted; every other character, including other scripts' digits,
    // gives -1.
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// Reads like the platform's hexadecimal scanner: an optional 0x prefix, then
// digits up to the first non-digit; nothing readable gives 0. Overflow saturates.
quint64 scanHexPrefix(const QString& text)
{
    qsizetype index = 0;
    // The prefix is skipped only when a digit follows it, so "0x" alone reads the digit 0, stops
    // at the x and gives 0.
    if (text.size() > 2 && text[0] == u'0' && (text[1] == u'x' || text[1] == u'X') && hexDigitValue(text[2]) >= 0)
        index = 2;
    quint64 value = 0;
    for (; index < text.size(); ++index) {
        const int digit = hexDigitValue(text[index]);
        if (digit < 0)
            break;
        // Once value exceeds max >> 4, another shift would drop its top digit, so the scan returns
        // the maximum instead; sixteen F digits still fit, a seventeenth saturates.
        if (value > (std::numeric_limits<quint64>::max() >> 4))
            return std::numeric_limits<quint64>::max();
        // Each digit shifts the total left by four bits: "1A" gives 1, then 16 + 10 = 26.
        value = (value << 4) | quint64(digit);
    }
    return value;
}

QColor whiteAt(double opacity)
{
    QColor white(Qt::white);
    white.setAlphaF(float(opacity));
    return white;
}

using Palette = std::map<DSColor::Text, QColor>;

const Palette& darkPalette()
{
    using T = DSColor::Text;
    // Built once on the first call, with the language's guaranteed one-time initialisation, and
    // shared by every later lookup.
    static const Palette palette = {
        {T::Text100, whiteAt(1)},
        {T::Text90, whiteAt(0.9)},
        {T::Text80, whiteAt(0.8)},
        {T::Text70, whiteAt(0.7)},
        {T::Text60, whiteAt(0.6)},
        {T::Text50, whiteAt(0.5)},
        {T::TextBack, DSColor::fromHex("#000000")},
        {T::Subheader, DSColor::fromHex("#73BFB3")},
        {T::SubheaderDark, DSColor::themed("#62D3C1", 0.9)},
        {T::Link, DSColor::fromHex("#71ECF5")},
        {T::LinkHover, DSColor::fromHex("#BEFBFF")},
        {T::Button, DSColor::fromHex("#5BDDE2")},
        {T::Positive, DSColor::fromHex("#00FFBB")},
        {T::Warning, DSColor::fromHex("#FFB347")},
        {T::Critical, DSColor::fromHex("#FF5750")},
        {T::Premium, DSColor::fromHex("#00E5FF")},
    };
    return palette;
}

// The light palette has no text50, and its text70 repeats text80 on purpose.
const Palette& lightPalette()
{
    using T = DSColor::Text;
    // With no Text50 entry here, color(Text50, Light) finds nothing and returns transparent.
    static const Palette palette = {
        {T::Text100, DSColor::fromHex("#000000")},
        {T::Text90, DSColor::fromHex("#FFFFFFE6")},
        {T::Text80, DSColor::fromHex("#FFFFFFCC")},
        {T::Text70, DSColor::fromHex("#FFFFFFCC")},
        {T::Text60, DSColor::fromHex("#FFFFFF99")},
        {T::TextBack, DSColor::fromHex("#000000")},
        {T::Subheader, DSColor::fromHex("#4A7C75")},
        {T::SubheaderDark, DSColor::themed("#62D3C1", 0.9)},
        {T::Link, DSColor::fromHex("#189EA4")},
        {T::LinkHover, DSColor::fromHex("#BEFBFF")},
        {T::Button, DSColor::fromHex("#008B8F")},
        {T::Positive, DSColor::fromHex("#00AA88")},
        {T::Warning, DSColor::fromHex("#F2A03B")},
        {T::Critical, DSColor::fromHex("#E04A45")},
        {T::Premium, DSColor::fromHex("#00E5FF")},
    };
    return palette;
}

} // namespace

DSColor::DSColor(QObject* parent)
    : QObject(parent)
{
}

QColor DSColor::fromHex(const QString& hex)
{
    // Every '#' is removed, not just a leading one, after surrounding whitespace is trimmed.
    QString digits = hex.trimmed();
    digits.remove(u'#');
    const quint64 value = scanHexPrefix(digits);
    const auto channel = [value](int shift) { return int((value >> shift) & 0xFF); };
    // The branch follows the cleaned string's length, not how many digits were read: "12zz34" has
    // length 6 but reads only 0x12, giving red 0, green 0, blue 18. Eight characters are RRGGBBAA,
    // so "FF800080" gives 255, 128, 0 at alpha 128. The three-character "fff" used below becomes
    // opaque white through the default branch, not by reading its digits.
    switch (characterCount(digits)) {
    case 8:
        return QColor(channel(24), channel(16), channel(8), channel(0));
    case 6:
        return QColor(channel(16), channel(8), channel(0), 255);
    default:
        return QColor(255, 255, 255, 255);
    }
}

QColor DSColor::themed(const QString& hex, double opacity)
{
    QColor color = fromHex(hex);
    // The opacity multiplies the colour's own alpha: "FFFFFF80" has alpha about 0.5, so an opacity
    // of 0.5 leaves about 0.25.
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

QColor DSColor::color(Text role, ColorScheme scheme)
{
    // Every scheme other than Dark uses the light palette.
    const Palette& palette = scheme == ColorScheme::Dark ? darkPalette() : lightPalette();
    const auto found = palette.find(role);
    return found == palette.end() ? QColor(Qt::transparent) : found->second;
}

QColor DSColor::paint(Paint role)
{
    using P = Paint;
    switch (role) {
    case P::WindowBackground: return fromHex("#050F16");
    case P::PopoverBackground: return fromHex("#0A1C24");
    case P::CheckboxFillTop: return fromHex("#002D31");
    case P::CheckboxFillTopHovered: return fromHex("#00454C");
    case P::CheckboxFillBottom: return fromHex("#00272B");
    case P::CircleFill: return fromHex("#0B2A2A");
    case P::ProgressTrack: return fromHex("#004D45");
    case P::AccentStart: return fromHex("#0CC4B3");
    case P::AccentEnd: return fromHex("#0498CE");
    case P::AccentGlow: return fromHex("#00FFAE");
    case P::MeterStart: return fromHex("#00FFBC");
    case P::MeterEnd: return fromHex("#00F6FF");
    case P::CpuSystemUsage: return fromHex("#0095FF");
    case P::Shade80: return themed("#000A08", 0.8);
    case P::CardGlowStart: return themed("#5FC1CA", 0.7);
    case P::CardGlowEnd: return themed("#139F73", 0.5);
    case P::CardTint: return themed("#1B2B2E", 0.35);
    case P::SidebarSelectionStart: return themed("#7EFFEA", 0.4);
    case P::SidebarSelectionEnd: return themed("#7EFFEA", 0.12);
    case P::SidebarSheenStart: return themed("#63C07F", 0.4);
    case P::SidebarSheenEnd: return fromHex("#00BADB");
    case P::RowHighlightStart: return fromHex("#3AFF51");
    case P::RowHighlightEnd: return fromHex("#00EEFF");
    case P::MenuBackground: return fromHex("#1E2B2A");
    case P::BubbleBackground: return fromHex("#1B2A2A");
    case P::DiagnosticPass: return fromHex("#34C759");
    case P::DiagnosticFail: return fromHex("#FF453A");
    case P::DiagnosticNotice: return fromHex("#FF9F0A");
    }
    // Reached only by a value outside the enum, such as an integer passed from QML that names no
    // role.
    return QColor(Qt::transparent);
}

DSColor::LinearGradient DSColor::gradient(Gradient gradient)
{
    // BorderGradient breaks out so it shares the accent return below with any out-of-range value.
    // MgrText1 runs from right to left, so its light stop at position 0 sits on the right edge.
    switch (gradient) {
    case Gradient::MgrText1:
        return {{{0.0, fromHex("#83DAEE")}, {1.0, QColor(Qt::white)}}, QPointF(1, 0.5), QPointF(0, 0.5)};
    case Gradient::BorderGradient:
        break;
    }
    // The accent runs diagonally, from the top-left corner to the bottom-right.
    return {{{0.0, paint(Paint::AccentStart)}, {1.0, paint(Paint::AccentEnd)}}, QPointF(0, 0), QPointF(1, 1)};
}

const DSColor::LinearGradient& DSColor::accentBorderGradient()
{
    // Computed once, so the returned reference stays valid for the rest of the program and always
    // equals gradient(BorderGradient).
    static const LinearGradient accent = gradient(Gradient::BorderGradient);
    return accent;
}

QColor DSColor::shade40()
{
    return themed("#000A08", 0.4);
}

QColor DSColor::white10()
{
    return themed("#fff", 0.1);
}

QColor DSColor::white20()
{
    return themed("#fff", 0.2);
}

QColor DSColor::focusRing()
{
    return fromHex("#00F8CC");
}

QColor DSColor::themeShade20ForTheme(const QString& theme)
{
    // Only the exact, case-sensitive string "dark" gets the dark shade; "Dark", "light" or any
    // other text gets white at 0.2.
    return themed(theme == u"dark" ? QStringLiteral("#000A08") : QStringLiteral("#fff"), 0.2);
}

QColor DSColor::themeShade20()
{
    return themeShade20ForTheme(storedUserTheme());
}

QString DSColor::storedUserTheme()
{
    // A missing key reads as "dark", so a user who never chose a theme gets the dark shade.
    return UserDefaults::standard().string(QStringLiteral("userTheme")).value_or(QStringLiteral("dark"));
}

QVariantMap DSColor::gradientFor(Gradient which) const
{
    return toVariant(gradient(which));
}

QVariantMap DSColor::accentBorder() const
{
    return toVariant(accentBorderGradient());
}

QColor DSColor::withOpacity(const QColor& color, double opacity) const
{
    QColor result = color;
    result.setAlphaF(float(color.alphaF() * opacity));
    return result;
}

QColor DSColor::textFill(std::optional<Text> role, double opacity, bool hasGradient, ColorScheme scheme)
{
    if (hasGradient)
        return QColor(Qt::white);
    if (!role)
        return QColor::fromRgbF(1, 1, 1, 0.85f);
    // The role's palette alpha is scaled by the opacity: dark Text80 (0.8) at opacity 0.5 gives
    // 0.4. A role missing from the palette stays transparent at any opacity.
    QColor fill = color(*role, scheme);
    fill.setAlphaF(float(fill.alphaF() * opacity));
    return fill;
}

QColor DSColor::textFillFor(const QVariant& role, double opacity, bool hasGradient, ColorScheme scheme) const
{
    // Undefined and null both mean "no role", which selects the translucent white default in
    // textFill.
    const bool present = role.isValid() && !role.isNull();
    // A value that does not convert to a number becomes 0, which is Text100. An integer outside
    // the enum finds no palette entry and gives transparent.
    return textFill(present ? std::optional<Text>(Text(role.toInt())) : std::nullopt, opacity, hasGradient, scheme);
}

QVariantMap DSColor::toVariant(const LinearGradient& gradient)
{
    // Stops are written in the gradient's own order, each as a {position, color} map that QML can
    // read.
    QVariantList stops;
    for (const auto& [position, color] : gradient.stops)
        stops.append(QVariantMap{{QStringLiteral("position"), position}, {QStringLiteral("color"), color}});
    return {{QStringLiteral("stops"), stops},
            {QStringLiteral("start"), gradient.start},
            {QStringLiteral("end"), gradient.end}};
}
