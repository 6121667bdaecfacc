#include "shared/logging/LogLineEscaping.h"

#include <algorithm>

namespace {

// C0 controls, DEL, and the C1 controls (U+0080…U+009F), which some
// terminals read as escape sequences of their own (U+009B is CSI).
bool isControlCharacter(char16_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

void appendEscape(QString& out, char16_t c)
{
    static constexpr char hexDigits[] = "0123456789abcdef";
    switch (c) {
    case u'\b': out.append(QLatin1String("\\b")); return;
    case u'\f': out.append(QLatin1String("\\f")); return;
    case u'\n': out.append(QLatin1String("\\n")); return;
    case u'\r': out.append(QLatin1String("\\r")); return;
    case u'\t': out.append(QLatin1String("\\t")); return;
    default:
        out.append(QLatin1String("\\u00"));
        out.append(QLatin1Char(hexDigits[(c >> 4) & 0xF]));
        out.append(QLatin1Char(hexDigits[c & 0xF]));
    }
}

} // namespace

QString escapedLogLine(QStringView line)
{
    // Nearly every line holds no control character: one copy, not one append per character.
    const auto control = std::find_if(line.begin(), line.end(), [](QChar c) { return isControlCharacter(c.unicode()); });
    if (control == line.end())
        return line.toString();
    QString out;
    out.reserve(line.size());
    for (const QChar character : line) {
        const char16_t c = character.unicode();
        if (isControlCharacter(c))
            appendEscape(out, c);
        else
            out.append(character);
    }
    return out;
}
