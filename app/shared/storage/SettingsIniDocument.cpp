/*
 * Reads and edits a settings file in the INI form QSettings writes, keeping every line it does not
 * change byte for byte. parse splits the contents into Lines, each holding its raw bytes, its kind
 * (section header, entry or other), the section it falls in and, for entries, the decoded key and
 * the still-escaped value text; contents() joins the raw bytes back. Lookups take the last entry
 * whose section and key join to the requested full key, and decodedValue turns its text into a
 * QVariant. setValue replaces that entry in place or inserts a new line, encoding key and value as
 * QSettings does.
 */
#include "shared/storage/SettingsIniDocument.h"

#include <QDataStream>
#include <QIODevice>
#include <QStringList>

#include <algorithm>

namespace {

constexpr char hexDigits[] = "0123456789ABCDEF";
constexpr QLatin1StringView generalSection("General");

bool isHexDigit(char16_t c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t';
}

// Strips spaces and tabs only, from both ends: " a=1\t" becomes "a=1".
QByteArray trimmedSpaces(QByteArray text)
{
    qsizetype start = 0;
    while (start < text.size() && isSpace(text.at(start)))
        ++start;
    qsizetype end = text.size();
    while (end > start && isSpace(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

// --- Writing a value --------------------------------------------------------

// A value as the text QSettings keeps for it, before escaping. Dates use the
// stream version QSettings chose for them, every other type the oldest one.
QString variantText(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::UnknownType:
        return QStringLiteral("@Invalid()");
    case QMetaType::QByteArray:
        // fromLatin1 maps each byte to one character from 0 to 255, so appendEscapedText can write
        // each back as a single byte.
        return QStringLiteral("@ByteArray(") + QString::fromLatin1(value.toByteArray()) + u')';
    case QMetaType::QString:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Bool:
    case QMetaType::Float:
    case QMetaType::Double: {
        QString text = value.toString();
        // A string holding a NUL is wrapped as @String(...) so it reads back as a string; the NUL
        // itself is escaped later.
        if (text.contains(QChar::Null))
            return QStringLiteral("@String(") + text + u')';
        // Plain text starting with "@" gets a second one, so "@x" is stored as "@@x" and
        // textVariant strips one back instead of taking it for an encoded type.
        if (text.startsWith(u'@'))
            text.prepend(u'@');
        return text;
    }
    default: {
        const bool isDate = value.metaType().id() == QMetaType::QDateTime;
        QByteArray streamed;
        {
            QDataStream stream(&streamed, QIODevice::WriteOnly);
            // The stream version fixes the byte layout, and textVariant reads @DateTime with
            // Qt_5_6 and @Variant with Qt_4_0, so both sides must use the same pairing.
            stream.setVersion(isDate ? QDataStream::Qt_5_6 : QDataStream::Qt_4_0);
            stream << value;
        }
        return QLatin1String(isDate ? "@DateTime(" : "@Variant(") + QString::fromLatin1(streamed) + u')';
    }
    }
}

// Backslash escapes for control characters and quotes; the encoded forms of
// bytes (@ByteArray and the streamed ones) keep every byte above 0x7E as an
// escape too, and any other text is UTF-8. After a \x escape a hex digit is
// escaped as well, or a reader would take it into the number.
void appendEscapedText(const QString& text, QByteArray& out)
{
    // Text in these forms holds one byte per character; its bytes from 0x20 to 0x7E are written as
    // they are and the rest as escapes, never as UTF-8.
    const bool isBytes = text.startsWith(QLatin1String("@ByteArray(")) || text.startsWith(QLatin1String("@Variant("))
                         || text.startsWith(QLatin1String("@DateTime("));
    // start marks where this value begins in out, so quotes wrap only this value when several list
    // elements share the buffer.
    const qsizetype start = out.size();
    bool needsQuotes = false;
    bool escapeNextIfDigit = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        // Any of these characters puts quotes around the whole value.
        if (c == ';' || c == ',' || c == '=')
            needsQuotes = true;
        // Example: a 0x01 followed by "a" is written "\x1\x61", since "\x1a" would read back as
        // the single character 0x1A.
        if (escapeNextIfDigit && isHexDigit(c)) {
            out += "\\x" + QByteArray::number(c, 16);
            continue;
        }
        escapeNextIfDigit = false;
        switch (c) {
        // The reader takes "\0" as the start of an octal number, so a digit right after it must be
        // escaped too.
        case '\0': out += "\\0"; escapeNextIfDigit = true; break;
        case '\a': out += "\\a"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\v': out += "\\v"; break;
        case '"':
        case '\\':
            out += '\\';
            out += char(c);
            break;
        default:
            // Control characters always become hex escapes; 0x7F and above does so only in the
            // byte forms, and ordinary text takes the UTF-8 branch below.
            if (c <= 0x1F || (c >= 0x7F && isBytes)) {
                out += "\\x" + QByteArray::number(c, 16);
                escapeNextIfDigit = true;
            } else if (isBytes) {
                out += char(c);
            } else {
                // A surrogate pair is encoded whole.
                const qsizetype length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
                out += QStringView(text).sliced(i, length).toUtf8();
                i += length - 1;
            }
        }
    }
    // A value that begins or ends with a space is quoted too, since the reader drops unquoted
    // blanks at both ends; " a" is written "\" a\"". The start < out.size() test keeps an empty
    // value unquoted.
    if (needsQuotes || (start < out.size() && (out.at(start) == ' ' || out.back() == ' '))) {
        out.insert(start, '"');
        out += '"';
    }
}

// --- Reading a value --------------------------------------------------------

StreamedVariantReader::Result textVariant(const QString& text)
{
    // The @-forms are recognised only when the text also ends in ")"; anything else, an unknown
    // @-form included, is read as a plain string.
    if (text.startsWith(u'@')) {
        if (text.endsWith(u')')) {
            if (text.startsWith(QLatin1String("@ByteArray(")))
                return {QVariant(QStringView(text).sliced(11).chopped(1).toLatin1()), {}};
            if (text.startsWith(QLatin1String("@String(")))
                return {QVariant(QStringView(text).sliced(8).chopped(1).toString()), {}};
            if (text.startsWith(QLatin1String("@Variant(")) || text.startsWith(QLatin1String("@DateTime("))) {
                // The second character is "D" only for "@DateTime(", which is ten characters long
                // against nine for "@Variant(".
                const bool isDate = text.at(1) == u'D';
                return StreamedVariantReader::read(QStringView(text).sliced(isDate ? 10 : 9).toLatin1(),
                                                   isDate ? QDataStream::Qt_5_6 : QDataStream::Qt_4_0);
            }
            if (text == QLatin1String("@Invalid()"))
                return {QVariant(), {}};
        }
        // Undoes the doubling done when writing: "@@x" reads back as "@x".
        if (text.startsWith(QLatin1String("@@")))
            return {QVariant(text.sliced(1)), {}};
    }
    return {QVariant(text), {}};
}

void chopTrailingSpaces(QString& text, qsizetype limit)
{
    qsizetype end = text.size();
    // Characters before limit are never chopped; for a value ending in an escaped tab and then a
    // space, limit sits after the tab and only the space goes.
    while (end > limit && (text.at(end - 1) == u' ' || text.at(end - 1) == u'\t'))
        --end;
    text.truncate(end);
}

// The value text after "=": one string, or a list when it has commas outside
// quotes. Escapes: the C ones, \xHH…, octal, and a backslash before a line end.
struct UnescapedValue {
    QString text;
    std::optional<QStringList> list;
};

UnescapedValue unescapedValue(const QByteArray& raw)
{
    UnescapedValue result;
    QString current;
    bool inQuotes = false;
    bool currentIsQuoted = false;
    qsizetype chopLimit = 0;
    qsizetype i = 0;
    const qsizetype size = raw.size();
    const auto skipSpaces = [&] {
        while (i < size && isSpace(raw.at(i)))
            ++i;
        // Moving chopLimit to the current size protects everything already collected from being
        // chopped as trailing blanks.
        chopLimit = current.size();
    };
    // A numeric escape runs while digits of its base follow.
    const auto readNumber = [&](int base) {
        // Example: "\x41" reads 4 and then 1 as 4*16+1 = 65, "A"; a char16_t wraps when more
        // digits follow than fit in 16 bits.
        char16_t number = 0;
        while (i < size) {
            const char c = raw.at(i);
            int digit = -1;
            if (c >= '0' && c <= '9')
                digit = c - '0';
            else if (base == 16 && c >= 'a' && c <= 'f')
                digit = c - 'a' + 10;
            else if (base == 16 && c >= 'A' && c <= 'F')
                digit = c - 'A' + 10;
            if (digit < 0 || digit >= base)
                break;
            number = char16_t(number * base + digit);
            ++i;
        }
        current += QChar(number);
    };
    skipSpaces();
    while (i < size) {
        const char c = raw.at(i);
        if (c == '\\') {
            ++i;
            // A backslash as the very last byte is dropped.
            if (i >= size)
                break;
            const char escaped = raw.at(i++);
            static constexpr char simple[][2] = {{'a', '\a'}, {'b', '\b'}, {'f', '\f'}, {'n', '\n'},
                                                 {'r', '\r'}, {'t', '\t'}, {'v', '\v'}, {'"', '"'},
                                                 {'?', '?'}, {'\'', '\''}, {'\\', '\\'}};
            const auto match = std::find_if(std::begin(simple), std::end(simple),
                                            [&](const char(&pair)[2]) { return pair[0] == escaped; });
            // An escaped space or tab is the value's own: trailing blanks are
            // chopped only back to the last escape.
            if (match != std::end(simple)) {
                // Each listed letter maps to its C character; escaped characters count as the
                // value's own and move chopLimit past them.
                current += QLatin1Char((*match)[1]);
                chopLimit = current.size();
                continue;
            }
            // A backslash before any character not handled here drops both.
            if (escaped == 'x') {
                // "\x" with no hex digit after it adds nothing.
                if (i < size && isHexDigit(uchar(raw.at(i))))
                    readNumber(16);
            } else if (escaped >= '0' && escaped <= '7') {
                // Steps back so readNumber takes the digit just passed as the first octal digit:
                // "\101" is 65, "A".
                --i;
                readNumber(8);
            } else if (escaped == '\n' || escaped == '\r') {
                // A backslash before a line break continues the value: the break is dropped, and a
                // CR LF or LF CR pair counts as one break.
                if (i < size && (raw.at(i) == '\n' || raw.at(i) == '\r') && raw.at(i) != escaped)
                    ++i;
            }
            chopLimit = current.size();
            continue;
        }
        // Quotes are not kept. Once an element has a quote, its trailing blanks are never chopped,
        // and blanks after the closing quote are skipped.
        if (c == '"') {
            ++i;
            currentIsQuoted = true;
            inQuotes = !inQuotes;
            if (!inQuotes)
                skipSpaces();
            continue;
        }
        if (c == ',' && !inQuotes) {
            // The first comma outside quotes turns the result into a list: "a, b" gives ["a", "b"]
            // while "a" stays text, and "," alone gives two empty strings.
            if (!currentIsQuoted)
                chopTrailingSpaces(current, chopLimit);
            if (!result.list)
                result.list = QStringList();
            result.list->append(current);
            current.clear();
            currentIsQuoted = false;
            ++i;
            skipSpaces();
            continue;
        }
        // Bytes up to the next backslash, quote or comma are decoded together as UTF-8; these
        // three are ASCII and never sit inside a multi-byte sequence.
        qsizetype end = i + 1;
        while (end < size && raw.at(end) != '\\' && raw.at(end) != '"' && raw.at(end) != ',')
            ++end;
        current += QString::fromUtf8(raw.constData() + i, end - i);
        i = end;
    }
    if (!currentIsQuoted)
        chopTrailingSpaces(current, chopLimit);
    if (result.list)
        result.list->append(current);
    else
        result.text = current;
    return result;
}

} // namespace

QByteArray SettingsIniDocument::encodedValue(const QVariant& value)
{
    QByteArray out;
    const int type = value.metaType().id();
    // A string list of any size, or a variant list whose size is not one, is written as
    // comma-separated elements; a one-element variant list takes the streamed @Variant form, since
    // alone, without a comma, it would read back as a single value.
    if (type == QMetaType::QStringList || (type == QMetaType::QVariantList && value.toList().size() != 1)) {
        const QVariantList elements = value.toList();
        // An empty list is written "@Invalid()", which reads back as an invalid QVariant.
        if (elements.isEmpty())
            return "@Invalid()";
        for (qsizetype i = 0; i < elements.size(); ++i) {
            // The reader skips the space after each comma.
            if (i != 0)
                out += ", ";
            appendEscapedText(variantText(elements.at(i)), out);
        }
        return out;
    }
    appendEscapedText(variantText(value), out);
    return out;
}

StreamedVariantReader::Result SettingsIniDocument::decodedValue(const QByteArray& text)
{
    const UnescapedValue unescaped = unescapedValue(text);
    if (!unescaped.list)
        return textVariant(unescaped.text);
    QVariantList elements;
    bool allText = true;
    for (const QString& element : *unescaped.list) {
        StreamedVariantReader::Result decoded = textVariant(element);
        // One element that cannot be decoded makes the whole value fail with that element's
        // result.
        if (!decoded.value)
            return decoded;
        elements.append(std::move(*decoded.value));
        allText = allText && elements.back().metaType().id() == QMetaType::QString;
    }
    // When every element decoded to a string the result is a QStringList of the unescaped texts,
    // otherwise a QVariantList of the decoded elements.
    if (allText)
        return {QVariant(*unescaped.list), {}};
    return {QVariant(elements), {}};
}

QByteArray SettingsIniDocument::encodedKeyName(const QString& name)
{
    QByteArray out;
    for (const QChar character : name) {
        char16_t c = character.unicode();
        // A slash becomes a backslash; letters, digits, "_", "-" and "." stay, other Latin-1
        // characters become %HH and higher ones %UHHHH. Example: "a b" becomes "a%20b", and U+20AC
        // becomes "%U20AC".
        if (c == '/') {
            out += '\\';
        } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-'
                   || c == '.') {
            out += char(c);
        } else if (c <= 0xFF) {
            out += '%';
            out += hexDigits[c / 16];
            out += hexDigits[c % 16];
        } else {
            out += "%U";
            QByteArray code;
            // Digits are taken lowest first and prepended, so they come out most significant
            // first.
            for (int digit = 0; digit < 4; ++digit, c >>= 4)
                code.prepend(hexDigits[c % 16]);
            out += code;
        }
    }
    return out;
}

QString SettingsIniDocument::decodedKeyName(const QByteArray& text)
{
    const QString decoded = QString::fromUtf8(text);
    QString out;
    qsizetype i = 0;
    while (i < decoded.size()) {
        const QChar c = decoded.at(i);
        if (c == u'\\') {
            out += u'/';
            ++i;
            continue;
        }
        // A "%" in last place stays literal.
        if (c != u'%' || i == decoded.size() - 1) {
            out += c;
            ++i;
            continue;
        }
        // "%U" takes four hex digits, a plain "%" two.
        const bool wide = decoded.at(i + 1) == u'U';
        const qsizetype first = i + (wide ? 2 : 1);
        const int digits = wide ? 4 : 2;
        bool ok = false;
        // A slice that would pass the end, or digits that do not parse, leave ok false, and then
        // the "%" is kept literally and the scan goes on after it.
        const ushort code = first + digits <= decoded.size() ? QStringView(decoded).sliced(first, digits).toUShort(&ok, 16) : 0;
        if (!ok) {
            out += u'%';
            ++i;
            continue;
        }
        out += QChar(code);
        i = first + digits;
    }
    return out;
}

// --- The document -----------------------------------------------------------

SettingsIniDocument::SettingsIniDocument(const QByteArray& contents)
    : m_lines(parse(contents))
{
}

std::vector<SettingsIniDocument::Line> SettingsIniDocument::parse(const QByteArray& contents)
{
    std::vector<Line> lines;
    QString section;
    const qsizetype size = contents.size();
    // A byte order mark stays with the first line and is not part of it.
    qsizetype position = contents.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (position < size) {
        const qsizetype start = position;
        qsizetype i = start;
        qsizetype contentEnd = -1; // where a ";" comment begins
        bool inQuotes = false;
        // A line break inside quotes does not end the line unless a comment has begun, so a quoted
        // value can span several lines.
        while (i < size) {
            const char c = contents.at(i);
            if (c == '\n' || c == '\r') {
                if (!inQuotes || contentEnd >= 0)
                    break;
            } else if (contentEnd < 0 && c == '\\') {
                ++i;
                if (i + 1 < size && ((contents.at(i) == '\r' && contents.at(i + 1) == '\n')
                                     || (contents.at(i) == '\n' && contents.at(i + 1) == '\r')))
                    ++i;
            } else if (contentEnd < 0 && c == '"') {
                inQuotes = !inQuotes;
            } else if (contentEnd < 0 && c == ';' && !inQuotes) {
                contentEnd = i;
            }
            ++i;
        }
        // A backslash as the last byte can carry i one past the end.
        i = std::min(i, size);
        const qsizetype lineEnd = i;
        if (i < size)
            i += (contents.at(i) == '\r' && i + 1 < size && contents.at(i + 1) == '\n') ? 2 : 1;
        position = i;

        Line line;
        // The first line's raw bytes start at 0, so the byte order mark is kept with it and
        // contents() writes it back.
        line.raw = contents.mid(lines.empty() ? 0 : start, i - (lines.empty() ? 0 : start));
        // content is the line before any comment, trimmed of spaces and tabs and without its line
        // break.
        const QByteArray content = trimmedSpaces(contents.mid(start, (contentEnd >= 0 ? contentEnd : lineEnd) - start));
        line.section = section;
        if (content.startsWith('[')) {
            const qsizetype close = content.indexOf(']');
            // Without a "]" the name runs to the end. "general" in any case is the root section;
            // "%general" names a section literally called that, case kept ("%General" gives
            // "General"); other names decode like keys.
            const QByteArray name = trimmedSpaces(close < 0 ? content.mid(1) : content.mid(1, close - 1));
            if (name.compare(QByteArrayLiteral("general"), Qt::CaseInsensitive) == 0)
                section.clear();
            else if (name.compare(QByteArrayLiteral("%general"), Qt::CaseInsensitive) == 0)
                section = QString::fromLatin1(name.mid(1));
            else
                section = decodedKeyName(name);
            line.kind = Line::Kind::section;
            line.section = section;
        } else {
            bool quoted = false;
            qsizetype equals = -1;
            // The first "=" outside quotes splits key from value.
            for (qsizetype at = 0; at < content.size() && equals < 0; ++at) {
                if (content.at(at) == '"')
                    quoted = !quoted;
                else if (content.at(at) == '=' && !quoted)
                    equals = at;
            }
            // equals must be above 0, so a line with no "=" or with nothing before it stays kind
            // other, without a key.
            if (equals > 0) {
                line.kind = Line::Kind::entry;
                line.key = decodedKeyName(trimmedSpaces(content.left(equals)));
                // The value text keeps its escapes and leading blanks; decodedValue deals with
                // both.
                line.valueText = content.mid(equals + 1);
            }
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

namespace {

QString fullKey(const QString& section, const QString& key)
{
    // Root-section keys take no prefix: ("", "a") gives "a" and ("s", "a") gives "s/a".
    return section.isEmpty() ? key : section + u'/' + key;
}

// QSettings puts a key in the section named by its first component.
std::pair<QString, QString> sectionAndName(const QString& key)
{
    // Only the first slash splits: "a/b/c" gives section "a" and name "b/c", which encodedKeyName
    // writes as "b\c".
    const qsizetype slash = key.indexOf(u'/');
    if (slash < 0)
        return {QString(), key};
    return {key.left(slash), key.mid(slash + 1)};
}

} // namespace

const SettingsIniDocument::Line* SettingsIniDocument::lastEntry(const QString& key) const
{
    // Searched from the end, since a later entry for the same key overrides earlier ones.
    for (auto line = m_lines.rbegin(); line != m_lines.rend(); ++line) {
        if (line->kind == Line::Kind::entry && fullKey(line->section, line->key) == key)
            return &*line;
    }
    return nullptr;
}

std::optional<StreamedVariantReader::Result> SettingsIniDocument::storedValue(const QString& key) const
{
    const Line* entry = lastEntry(key);
    if (!entry)
        return std::nullopt;
    return decodedValue(entry->valueText);
}

std::optional<QVariant> SettingsIniDocument::value(const QString& key) const
{
    auto stored = storedValue(key);
    if (!stored)
        return std::nullopt;
    return std::move(stored->value);
}

bool SettingsIniDocument::contains(const QString& key) const
{
    return lastEntry(key) != nullptr;
}

QByteArray SettingsIniDocument::lineEnding() const
{
    // The first line that has a break decides; a file with none gets "\n".
    for (const Line& line : m_lines) {
        if (line.raw.endsWith("\r\n"))
            return "\r\n";
        if (line.raw.endsWith('\n'))
            return "\n";
    }
    return "\n";
}

std::optional<size_t> SettingsIniDocument::insertionPoint(const QString& section) const
{
    std::optional<size_t> point;
    for (size_t index = 0; index < m_lines.size(); ++index) {
        const Line& line = m_lines[index];
        // The point ends up one past the section's last header or entry wherever it lies, so blank
        // and comment lines after it are passed over; nullopt when the section has no such line.
        if (line.kind != Line::Kind::other && line.section == section)
            point = index + 1;
    }
    return point;
}

void SettingsIniDocument::setValue(const QString& key, const QVariant& value)
{
    const auto [section, name] = sectionAndName(key);
    const QByteArray ending = lineEnding();
    Line entry;
    entry.kind = Line::Kind::entry;
    entry.section = section;
    entry.key = name;
    entry.valueText = encodedValue(value);
    // The new line takes the file's own line ending.
    entry.raw = encodedKeyName(name) + '=' + entry.valueText + ending;

    // The last line of the key is the one that counts; it is replaced where
    // it stands and any earlier one, which no reader sees, goes.
    auto last = std::find_if(m_lines.rbegin(), m_lines.rend(), [&](const Line& line) {
        return line.kind == Line::Kind::entry && fullKey(line.section, line.key) == key;
    });
    if (last != m_lines.rend()) {
        *last = entry;
        // kept is compared by address; erase_if tests each element in its original place before
        // moving it, so the kept entry is recognised and stays.
        const Line* kept = &*last;
        std::erase_if(m_lines, [&](const Line& line) {
            return &line != kept && line.kind == Line::Kind::entry && fullKey(line.section, line.key) == key;
        });
        return;
    }

    const auto endLine = [&](size_t index) {
        QByteArray& raw = m_lines[index].raw;
        // A line without a break, such as a last line with no newline, gets one so the new line
        // does not join it.
        if (!raw.endsWith('\n') && !raw.endsWith('\r'))
            raw += ending;
    };
    // A last line left inside a quote, or ending in a backslash, would read
    // whatever came after it as part of its own value: nothing new goes after
    // such a line, so it keeps its value and the change reads as written.
    const bool lastTakesInWhatFollows = !m_lines.empty() && takesInWhatFollows(m_lines.back().raw);
    if (const auto point = insertionPoint(section)) {
        // The usual case: the entry goes right after the section's last line, which also holds
        // when that point is not the end, since the open last line then stays last.
        if (!lastTakesInWhatFollows || *point < m_lines.size()) {
            endLine(*point - 1);
            m_lines.insert(m_lines.begin() + std::ptrdiff_t(*point), entry);
            return;
        }
        // Here the section's last line is the open last line: the entry goes just before it, still
        // in the section, unless that line is the header itself, where the entry would fall in the
        // previous section.
        if (m_lines.back().kind != Line::Kind::section) {
            m_lines.insert(m_lines.end() - 1, entry);
            return;
        }
    }
    if (lastTakesInWhatFollows) {
        // The new section goes before the open line, which gets a header of
        // its own section so that it stays where it was read.
        const Line open = m_lines.back();
        m_lines.pop_back();
        m_lines.push_back(sectionHeader(section, ending));
        m_lines.push_back(entry);
        // A section line already opens its own section, so it needs no extra header.
        if (open.kind != Line::Kind::section)
            m_lines.push_back(sectionHeader(open.section, ending));
        m_lines.push_back(open);
        return;
    }
    // A new section goes at the end, after a blank line as QSettings sets them apart.
    if (!m_lines.empty()) {
        endLine(m_lines.size() - 1);
        // The blank line is kind other, so insertionPoint passes over it.
        m_lines.push_back(Line{ending, Line::Kind::other, m_lines.back().section, {}, {}});
    }
    m_lines.push_back(sectionHeader(section, ending));
    m_lines.push_back(entry);
}

SettingsIniDocument::Line SettingsIniDocument::sectionHeader(const QString& section, const QByteArray& ending)
{
    Line header;
    header.kind = Line::Kind::section;
    header.section = section;
    // The root section is written "[General]"; a section really named general in any case gets a
    // leading "%", so "general" is written "[%general]" and parse does not take it for the root.
    const QByteArray headerName = section.isEmpty() ? QByteArray(generalSection.data(), generalSection.size())
                                  : section.compare(generalSection, Qt::CaseInsensitive) == 0
                                      ? '%' + section.toLatin1()
                                      : encodedKeyName(section);
    header.raw = '[' + headerName + ']' + ending;
    return header;
}

bool SettingsIniDocument::takesInWhatFollows(const QByteArray& raw)
{
    // A comment line after it stays a line of its own unless the line is open.
    return parse(raw + "\n;\n").size() < 2;
}

void SettingsIniDocument::remove(const QString& key)
{
    // Earlier duplicates go as well; section headers stay, even when left empty.
    std::erase_if(m_lines, [&](const Line& line) {
        return line.kind == Line::Kind::entry && fullKey(line.section, line.key) == key;
    });
}

QByteArray SettingsIniDocument::contents() const
{
    QByteArray out;
    // Untouched lines, comments, the byte order mark and line endings included, come back exactly
    // as read.
    for (const Line& line : m_lines)
        out += line.raw;
    return out;
}
