/*
 * Tests the table that swaps Mac-specific wording for Linux wording. The first test checks each
 * entry against onLinux and the namesTheMac pattern. The second walks every C++ and QML source
 * under the application folder and collects any quoted text that names the Mac but is not one of
 * the table's Mac texts. quotedTexts is a small lexer that extracts those texts: it skips
 * comments, joins adjacent C++ literals as the compiler would, reads raw strings verbatim and
 * records the line each text starts on. unescaped handles the escapes inside a plain literal. The
 * last test pins the lexer's behaviour on a short sample.
 */
#include "shared/formatting/LinuxWording.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace {

// A text names the Mac, or a Mac feature the table replaces, as a word.
const QRegularExpression namesTheMac(QStringLiteral("\\bMac(intosh)?\\b|\\bmacOS\\b"));

// One quoted text of a source file: adjacent literals joined, escapes read.
struct QuotedText {
    // The joined and unescaped content of one literal, or of several adjacent literals.
    QString text;
    // The line on which the first of the joined literals opens.
    int line = 0;
};

QString unescaped(const QString& body)
{
    QString text;
    for (qsizetype at = 0; at < body.size(); ++at) {
        if (body[at] != QLatin1Char('\\') || at + 1 == body.size()) {
            text += body[at];
            continue;
        }
        const QChar next = body[++at];
        text += next == QLatin1Char('n') ? QChar(QLatin1Char('\n')) : next == QLatin1Char('t') ? QChar(QLatin1Char('\t')) : next;
    }
    return text;
}

// The quoted texts of a C++ or QML file, comments skipped. A C++ apostrophe
// after a digit separates digits (86'400); elsewhere it opens a character,
// or in QML a string.
std::vector<QuotedText> quotedTexts(const QString& source, bool isQml)
{
    // joinNext stays true while only whitespace or comments follow a string, so the next literal
    // is appended to it. Any other character resets it.
    std::vector<QuotedText> texts;
    int line = 1;
    bool joinNext = false;
    for (qsizetype at = 0; at < source.size(); ++at) {
        const QChar c = source[at];
        if (c == QLatin1Char('\n')) {
            ++line;
            continue;
        }
        if (c.isSpace())
            continue;
        if (source.mid(at, 2) == QLatin1String("//")) {
            // This stops one character before the newline, so the loop's ++at lands on the newline
            // and the line is still counted. With no newline left, indexOf gives -1, at becomes -2
            // and the scan ends.
            at = source.indexOf(QLatin1Char('\n'), at) - 1;
            if (at < 0)
                break;
            continue;
        }
        if (source.mid(at, 2) == QLatin1String("/*")) {
            const qsizetype end = source.indexOf(QLatin1String("*/"), at + 2);
            if (end < 0)
                break;
            line += int(source.mid(at, end - at).count(QLatin1Char('\n')));
            at = end + 1;
            continue;
        }
        const bool apostrophe = c == QLatin1Char('\'');
        // In C++, an apostrophe after a letter or digit is treated as a digit separator, as in
        // 86'400, and is ignored.
        if (apostrophe && !isQml && at > 0 && source[at - 1].isLetterOrNumber())
            continue;
        // Any character that is not a quote ends a run of adjacent literals.
        if (c != QLatin1Char('"') && !apostrophe) {
            joinNext = false;
            continue;
        }
        qsizetype end = at + 1;
        // A C++ quote directly after R opens a raw string.
        const bool raw = !isQml && !apostrophe && at > 0 && source[at - 1] == QLatin1Char('R');
        if (raw) {
            // R"delimiter( … )delimiter" holds its quotes and backslashes as they are.
            const qsizetype open = source.indexOf(QLatin1Char('('), at);
            // The closing sequence is ')' + delimiter + '"'. For R"x(say "Mac")x" the delimiter is
            // "x" and the scan looks for )x".
            const QString closing = QLatin1Char(')') + source.mid(at + 1, open - at - 1) + QLatin1Char('"');
            end = source.indexOf(closing, open);
            // Raw content is stored verbatim, not unescaped. It is never joined to neighbours,
            // which is why the sample R"x(...)x" "then" yields two texts.
            texts.push_back({source.mid(open + 1, end - open - 1), line});
            line += int(source.mid(at, end - at).count(QLatin1Char('\n')));
            joinNext = false;
            at = end + closing.size() - 1;
            continue;
        }
        // This scans to the next quote of the same kind; a backslash skips the character after it,
        // so \" does not end the text. An unclosed literal runs to the end of the source.
        while (end < source.size() && source[end] != c) {
            if (source[end] == QLatin1Char('\\'))
                ++end;
            ++end;
        }
        const QString text = unescaped(source.mid(at + 1, end - at - 1));
        // A C++ character literal such as 'x' is stepped over without being recorded.
        if (apostrophe && !isQml) {
            at = end;
            continue;
        }
        if (joinNext && !texts.empty())
            texts.back().text += text;
        else
            texts.push_back({text, line});
        joinNext = true;
        // at now points at the closing quote; the loop's increment moves past it.
        at = end;
    }
    return texts;
}

} // namespace

// For each entry, the Mac text must appear only once, must differ from its replacement, and the
// replacement must not match namesTheMac. onLinux must map the Mac text to exactly that
// replacement.
TEST(LinuxWording, EveryEntryReplacesAMacTextWithOneThatNamesNoMac)
{
    QSet<QString> seen;
    for (const LinuxWordingEntry& entry : linuxWordingTable()) {
        const QString mac = QString::fromUtf8(entry.mac);
        const QString shown = QString::fromUtf8(entry.shown);
        EXPECT_FALSE(seen.contains(mac)) << "twice in the table: " << entry.mac;
        seen.insert(mac);
        EXPECT_NE(mac, shown) << entry.mac;
        EXPECT_FALSE(namesTheMac.match(shown).hasMatch()) << entry.shown;
        EXPECT_EQ(onLinux(mac), shown);
    }
}

// Every quoted text of the application that names the Mac (a page's title, a
// card's line, a reminder's body) is a text of the one table, so what the
// person reads names the computer; only the table itself quotes the Mac.
TEST(LinuxWording, EveryQuotedTextNamingTheMacIsInTheTable)
{
    QSet<QString> macTexts;
    for (const LinuxWordingEntry& entry : linuxWordingTable())
        macTexts.insert(QString::fromUtf8(entry.mac));

    // TEST_SOURCE_DIR must point at the source tree; the scan covers its app folder recursively.
    const QString appFolder = qEnvironmentVariable("TEST_SOURCE_DIR") + QStringLiteral("/app");
    QDirIterator files(appFolder, {QStringLiteral("*.cpp"), QStringLiteral("*.h"), QStringLiteral("*.qml")},
                       QDir::Files, QDirIterator::Subdirectories);
    int filesRead = 0;
    QStringList missing;
    while (files.hasNext()) {
        const QString path = files.next();
        if (path.endsWith(QLatin1String("shared/formatting/LinuxWording.cpp")))
            continue;
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        ++filesRead;
        const bool isQml = path.endsWith(QLatin1String(".qml"));
        for (const QuotedText& quoted : quotedTexts(QString::fromUtf8(file.readAll()), isQml)) {
            if (namesTheMac.match(quoted.text).hasMatch() && !macTexts.contains(quoted.text))
                missing << QStringLiteral("%1:%2: %3").arg(path.mid(appFolder.size() + 1)).arg(quoted.line).arg(quoted.text);
        }
    }
    // This guards against a wrong or empty folder, which would otherwise find nothing missing and
    // pass.
    EXPECT_GT(filesRead, 100) << "the application's sources are at " << appFolder.toStdString();
    // Each offending text is listed as relative path:line: text, one per line.
    EXPECT_TRUE(missing.isEmpty()) << missing.join(QLatin1Char('\n')).toStdString();
}

TEST(LinuxWording, QuotedTextsAreReadAsTheCompilerJoinsThem)
{
    // The sample covers these cases: a string inside a line comment, a digit separator, two
    // literals joined across a line break with a \n escape, a string inside a block comment, and a
    // character literal. Only the joined text and "Fix All Now" should come out.
    const QString source = QStringLiteral(
        "// \"Check My Mac\" in a comment\n"
        "constexpr double day = 86'400;\n"
        "text(\"Please retry to ensure your Mac \"\n"
        "     \"is fully checked.\\n\"); /* \"Mac\" */ other('x', \"Fix All Now\");\n");
    const std::vector<QuotedText> texts = quotedTexts(source, false);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].text, QStringLiteral("Please retry to ensure your Mac is fully checked.\n"));
    EXPECT_EQ(texts[0].line, 3);
    EXPECT_EQ(texts[1].text, QStringLiteral("Fix All Now"));
    const std::vector<QuotedText> raw = quotedTexts(QStringLiteral("R\"x(say \"Mac\")x\" \"then\""), false);
    ASSERT_EQ(raw.size(), 2u);
    EXPECT_EQ(raw[0].text, QStringLiteral("say \"Mac\""));
    // In QML a single quote opens a string, so the qsTr argument is read as text.
    const std::vector<QuotedText> qml = quotedTexts(QStringLiteral("text: qsTr('Mac Health Check')"), true);
    ASSERT_EQ(qml.size(), 1u);
    EXPECT_EQ(qml[0].text, QStringLiteral("Mac Health Check"));
}
