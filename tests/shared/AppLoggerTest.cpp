#include "shared/configuration/AppConfiguration.h"
#include "shared/logging/AppLogger.h"
#include "shared/logging/LogCapture.h"

#include <gtest/gtest.h>

#include <QTemporaryFile>

namespace {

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
    LogOutput::setDebugEnabled(false);
    AppLogger(QStringLiteral("Router")).debug(QStringLiteral("quiet"));
    LogOutput::setDebugEnabled(true);
    EXPECT_TRUE(capture.records().isEmpty());
}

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
    qputenv("VURUVIZID_CONFIG", configuration.fileName().toUtf8());
    AppConfiguration::reloadMain();

    LogCapture capture;
    AppLogger(QStringLiteral("Router")).info(QStringLiteral("still here"));

    qunsetenv("VURUVIZID_CONFIG");
    AppConfiguration::reloadMain();
    ASSERT_EQ(capture.records().size(), 1);
    EXPECT_EQ(capture.records()[0].subsystem, QStringLiteral("UnknownSubsystem"));
    EXPECT_EQ(capture.records()[0].message, QStringLiteral("ℹ️ [Router] still here"));
}

} // namespace
