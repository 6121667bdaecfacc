/*
 * Tests the logger: the emoji prefix, category, subsystem and log type of each level, switching
 * debug off, the boxed dump layout, and the fallback subsystem when the bundle identifier is
 * empty. It also checks escaping of control characters, both in records sent to a LogCapture sink
 * and, on a machine without a journal, in standard error redirected into a temporary file with dup
 * and dup2.
 */
#include "shared/configuration/AppConfiguration.h"
#include "shared/logging/AppLogger.h"
#include "shared/logging/LogCapture.h"
#include "platform/JournalWriter.h"

#include <gtest/gtest.h>

#include <QTemporaryFile>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The pointer to a member function selects which logger method the parameterized test calls, so
// one test body covers all seven levels.
struct LevelCase {
    const char* name;
    void (AppLogger::*operation)(const QString&) const;
    LogType type;
    const char* expectedLine;
};

class AppLoggerLevels : public testing::TestWithParam<LevelCase> {};

TEST_P(AppLoggerLevels, WritesEmojiCategoryAndMessageAtTheLevelsType)
{
    const LevelCase& level = GetParam();
    LogCapture capture;
    const AppLogger logger(QStringLiteral("Router"));

    (logger.*level.operation)(QStringLiteral("hello"));

    const auto records = capture.records();
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].message, QString::fromUtf8(level.expectedLine));
    EXPECT_EQ(records[0].type, level.type);
    EXPECT_EQ(records[0].category, QStringLiteral("Router"));
    EXPECT_EQ(records[0].subsystem, QStringLiteral("com.vuruvizid.Vuruvizid"));
}

// notice and success both map to the standard type, and warning shares the error type; the name
// lambda makes each case's test name its level.
INSTANTIATE_TEST_SUITE_P(
    AllLevels, AppLoggerLevels,
    testing::Values(LevelCase{"info", &AppLogger::info, LogType::info, "ℹ️ [Router] hello"},
                    LevelCase{"notice", &AppLogger::notice, LogType::standard, "📌 [Router] hello"},
                    LevelCase{"success", &AppLogger::success, LogType::standard, "✅ [Router] hello"},
                    LevelCase{"error", &AppLogger::error, LogType::error, "❌ [Router] hello"},
                    LevelCase{"warning", &AppLogger::warning, LogType::error, "⚠️ [Router] hello"},
                    LevelCase{"debug", &AppLogger::debug, LogType::debug, "🐞 [Router] hello"},
                    LevelCase{"critical", &AppLogger::critical, LogType::fault, "🔥 [Router] hello"}),
    [](const testing::TestParamInfo<LevelCase>& info) { return std::string(info.param.name); });

TEST(AppLogger, DisabledDebugWritesNothing)
{
    LogCapture capture;
    // Debug output is a global switch, so it is turned back on right after the call, before any
    // assertion can end the test.
    LogOutput::setDebugEnabled(false);
    AppLogger(QStringLiteral("Router")).debug(QStringLiteral("quiet"));
    LogOutput::setDebugEnabled(true);
    EXPECT_TRUE(capture.records().isEmpty());
}

// Keys are padded to the longest one, 16 characters, and the footer rule is that length plus 20,
// giving 36.
TEST(AppLoggerDump, PadsKeysToTheLongestAndRulesTwentyBeyondIt)
{
    LogCapture capture;
    AppLogger(QStringLiteral("Engine"))
        .dump(QStringLiteral("Totals"),
              {{QStringLiteral("a"), 1}, {QStringLiteral("abcdefghijklmnop"), QStringLiteral("x")}});

    const auto records = capture.records();
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].type, LogType::info);
    const QString expected = QStringLiteral("📦 [Engine]\n┌── Totals\n│ a                : 1\n"
                                            "│ abcdefghijklmnop : x\n└")
        + QString(36, QChar(0x2500));
    EXPECT_EQ(records[0].message, expected);
}

TEST(AppLoggerDump, BlockLayouts)
{
    struct Case {
        DumpFields fields;
        QString expected;
    };
    // The rule never goes below thirty: "abcdefghij" has 10 characters, and 10 + 20 = 30;
    // one-character keys would give 21 and are raised to 30.
    const QString thirtyRules(30, QChar(0x2500));
    const QList<Case> cases = {
        // Short keys keep the minimum rule of thirty.
        {{{QStringLiteral("abcdefghij"), true}},
         QStringLiteral("┌── T\n│ abcdefghij : true\n└") + thirtyRules},
        // An absent value prints nil; the map's own order is kept.
        {{{QStringLiteral("z"), QVariant()}, {QStringLiteral("b"), 2.0}},
         QStringLiteral("┌── T\n│ z : nil\n│ b : 2.0\n└") + thirtyRules},
        // No entries: header, an empty line, footer.
        {{}, QStringLiteral("┌── T\n\n└") + thirtyRules},
        {{{QStringLiteral("names"), QStringList{QStringLiteral("a"), QStringLiteral("b")}}},
         QStringLiteral("┌── T\n│ names : [\"a\", \"b\"]\n└") + thirtyRules},
    };
    for (const Case& testCase : cases)
        EXPECT_EQ(AppLogger::dumpBlock(QStringLiteral("T"), testCase.fields), testCase.expected);
}

TEST(AppLogger, WithoutBundleIdentifierLogsUnderUnknownSubsystem)
{
    QTemporaryFile configuration;
    ASSERT_TRUE(configuration.open());
    configuration.write(R"({"CFBundleIdentifier": ""})");
    configuration.flush();
    // The temporary file stays open; the flush above makes its contents readable when the
    // configuration is reloaded.
    qputenv("VURUVIZID_CONFIG", configuration.fileName().toUtf8());
    AppConfiguration::reloadMain();

    LogCapture capture;
    AppLogger(QStringLiteral("Router")).info(QStringLiteral("still here"));

    // The environment is restored before the assertions so that a failure cannot leave the empty
    // identifier in place for later tests.
    qunsetenv("VURUVIZID_CONFIG");
    AppConfiguration::reloadMain();
    ASSERT_EQ(capture.records().size(), 1);
    EXPECT_EQ(capture.records()[0].subsystem, QStringLiteral("UnknownSubsystem"));
    EXPECT_EQ(capture.records()[0].message, QStringLiteral("ℹ️ [Router] still here"));
}

// A file name is outside text: an escape sequence in it must not reach the
// terminal, and a newline in it must not start a line that looks like the
// logger's own.
// (The bell is its own literal: "\x07b" would read as one escape, "{".)
const QString hostileName = QStringLiteral("a\x1b[2J\x1b]0;owned\x07" "b\nℹ️ [Cleanup] forged\r\t\u009b1m.txt");
const QString escapedName = QStringLiteral("a\\u001b[2J\\u001b]0;owned\\u0007b\\nℹ️ [Cleanup] forged\\r\\t\\u009b1m.txt");

// Counts C0 controls (below 0x20), DEL and the C1 range up to 0x9F; the allowed character is
// exempt, which lets block messages keep their own newlines.
bool holdsControlCharacter(const QString& text, QChar allowed = QChar())
{
    return std::any_of(text.begin(), text.end(), [&](QChar c) {
        return c != allowed && (c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() <= 0x9F));
    });
}

TEST(AppLoggerEscaping, ControlCharactersOfAMessageReachTheSinkEscaped)
{
    LogCapture capture;
    AppLogger(QStringLiteral("Cleanup")).error(QStringLiteral("Could not remove ") + hostileName);
    // The unified logger escapes the same way but adds no prefix.
    UnifiedLogger(QStringLiteral("s"), QStringLiteral("c")).info(hostileName);

    const auto records = capture.records();
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records[0].message, QStringLiteral("❌ [Cleanup] Could not remove ") + escapedName);
    EXPECT_EQ(records[1].message, escapedName);
    for (const LogRecord& record : records)
        EXPECT_FALSE(holdsControlCharacter(record.message)) << record.message.toStdString();
}

// A block keeps its own line breaks; a line of it cannot add one.
TEST(AppLoggerEscaping, ABlockKeepsItsLinesAndEscapesWhatIsInThem)
{
    LogCapture capture;
    const AppLogger logger(QStringLiteral("Engine"));
    logger.dump(QStringLiteral("T"), {{QStringLiteral("file"), hostileName}});
    // With a list, the lines are joined by newlines and only the first gets the prefix; the
    // newline inside the hostile name is still escaped.
    logger.info(QStringList{QStringLiteral("Summary:"), QStringLiteral("• name: ") + hostileName});

    const auto records = capture.records();
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records[0].message, QStringLiteral("📦 [Engine]\n┌── T\n│ file : ") + escapedName + QStringLiteral("\n└")
                                      + QString(30, QChar(0x2500)));
    EXPECT_EQ(records[1].message, QStringLiteral("ℹ️ [Engine] Summary:\n• name: ") + escapedName);
    for (const LogRecord& record : records)
        EXPECT_FALSE(holdsControlCharacter(record.message, QLatin1Char('\n'))) << record.message.toStdString();
}

// Without a sink the line goes to the journal, or, on a machine without one
// (this test's), to standard error, which is where a terminal shows it.
TEST(AppLoggerEscaping, TheStandardErrorWriterGetsOneEscapedLine)
{
    if (platform::JournalWriter::journalAvailable())
        GTEST_SKIP() << "this machine runs a journal, so lines do not go to standard error";
    QTemporaryFile captured;
    ASSERT_TRUE(captured.open());
    // Flushing before the descriptors are swapped keeps earlier buffered output out of the capture
    // file.
    std::fflush(stderr);
    const int savedError = ::dup(STDERR_FILENO);
    ASSERT_GE(savedError, 0);
    // File descriptor 2 now refers to the temporary file until savedError is put back.
    ASSERT_GE(::dup2(captured.handle(), STDERR_FILENO), 0);
    AppLogger(QStringLiteral("Cleanup")).error(QStringLiteral("Could not remove ") + hostileName);
    // Flushing again before the restore makes sure the logger's line is in the file.
    std::fflush(stderr);
    ::dup2(savedError, STDERR_FILENO);
    ::close(savedError);

    captured.seek(0);
    const QByteArray written = captured.readAll();
    // Exactly one line is expected, ending in the single newline the writer adds.
    EXPECT_EQ(written, (QStringLiteral("❌ [Cleanup] Could not remove ") + escapedName + u'\n').toUtf8());
}

// Lines written together (a Select All logs one per set) are still each a
// record of their own, prefixed and escaped as info() writes one, whether a
// sink or standard error receives them.
TEST(AppLoggerEscaping, LinesWrittenTogetherAreEachALineOfTheirOwn)
{
    const QStringList messages{QStringLiteral("Could not remove ") + hostileName, QStringLiteral("second")};
    const QStringList expected{QStringLiteral("ℹ️ [Cleanup] Could not remove ") + escapedName,
                               QStringLiteral("ℹ️ [Cleanup] second")};
    {
        LogCapture capture;
        // Each message becomes its own info record with its own prefix, not one joined block.
        AppLogger(QStringLiteral("Cleanup")).infoEach(messages);
        const auto records = capture.records();
        ASSERT_EQ(records.size(), 2);
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(records[i].message, expected[i]);
            EXPECT_EQ(records[i].type, LogType::info);
        }
    }
    // With a journal present there is no standard error output to read, so the test ends here
    // without failing.
    if (platform::JournalWriter::journalAvailable())
        return;  // the journal takes each as an entry; there is no standard error to read
    QTemporaryFile captured;
    ASSERT_TRUE(captured.open());
    std::fflush(stderr);
    const int savedError = ::dup(STDERR_FILENO);
    ASSERT_GE(savedError, 0);
    ASSERT_GE(::dup2(captured.handle(), STDERR_FILENO), 0);
    AppLogger(QStringLiteral("Cleanup")).infoEach(messages);
    std::fflush(stderr);
    ::dup2(savedError, STDERR_FILENO);
    ::close(savedError);

    captured.seek(0);
    // Standard error gets one line per message, in order, each ending in a newline.
    EXPECT_EQ(captured.readAll(), (expected.join(u'\n') + u'\n').toUtf8());
}

} // namespace
