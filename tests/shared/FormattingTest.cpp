/*
 * Checks how byte counts and fractions are turned into locale-aware text. The first test runs a
 * table through ByteCountFormatter, with the file, memory, binary and decimal styles. Later tests
 * do the same for the free functions formatByteCount, formatUnsignedByteCount and formatPercent.
 * The fixture pins the default locale to US English, so thousands separators and decimal points
 * are predictable. TearDown puts the earlier default back after DecimalCommaLocale switches to
 * German.
 */
#include "shared/formatting/ByteCountFormatter.h"
#include "shared/formatting/Formatting.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <limits>

namespace {

// Every test here formats in a fixed locale and puts the previous one back.
class FormattingTest : public testing::Test {
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override { QLocale::setDefault(m_previous); }

private:
    // A default-constructed QLocale copies the default locale in force when the fixture is built,
    // which is before SetUp changes it. TearDown restores that copy.
    QLocale m_previous;
};

struct ByteCase {
    std::int64_t bytes;
    ByteCountStyle style;
    const char* text;
};

// The formatter never shows bytes or zero for a non-zero count: 1 to 1,024 bytes all read "1 KB".
// A value close to the next unit rounds into it, so 999,500 file bytes become "1 MB". Memory style
// divides by 1,024: 1,572,864 is 1.5 × 1,048,576, which gives "1.5 MB". Gigabytes and terabytes
// show up to two decimals, with trailing zeros dropped: 12,345,678,901 becomes "12.35 GB" and
// 12,300,000,000 becomes "12.3 GB".
TEST_F(FormattingTest, ByteCountFormatterAcrossEveryUnitBoundary)
{
    constexpr auto file = ByteCountStyle::file;
    constexpr auto memory = ByteCountStyle::memory;
    const ByteCase cases[] = {
        {0, file, "Zero KB"},
        {1, file, "1 KB"}, // a non-empty amount never reads as zero
        {499, file, "1 KB"},
        {500, file, "1 KB"},
        {1000, file, "1 KB"},
        {1024, file, "1 KB"},
        {1024, memory, "1 KB"},
        {234000, file, "234 KB"},
        {999499, file, "999 KB"},
        {999500, file, "1 MB"},    // rounds up to a whole next unit
        {999999, file, "1 MB"},
        {1000000, file, "1 MB"},
        {1200000, file, "1.2 MB"},
        {1250000, file, "1.3 MB"},
        {1048576, memory, "1 MB"},
        {1048575, memory, "1 MB"},
        {1572864, memory, "1.5 MB"},
        {999940000, file, "999.9 MB"},
        {999950000, file, "1 GB"},
        {1000000000, file, "1 GB"},
        {12345678901, file, "12.35 GB"},
        {12300000000, file, "12.3 GB"},
        {1073741824, memory, "1 GB"},
        {999994000000, file, "999.99 GB"},
        {999996000000, file, "1 TB"},
        {1000000000000, file, "1 TB"},
        {1099511627776, ByteCountStyle::binary, "1 TB"},
        {1234560000000000, file, "1,234.56 TB"}, // nothing beyond terabytes
        {-5, file, "-1 KB"},
        {-1500000, ByteCountStyle::decimal, "-1.5 MB"},
        {std::numeric_limits<std::int64_t>::min(), file, "-9,223,372.04 TB"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ByteCountFormatter(c.style).string(c.bytes), QString::fromUtf8(c.text)) << c.bytes;
    // The unsigned overload accepts values beyond the int64 range and still prints them.
    // formatUnsignedByteCount instead reports overflow for such values.
    EXPECT_EQ(ByteCountFormatter(file).string(std::uint64_t{18446744073709551615ull}), "18,446,744.07 TB");
}

// formatByteCount differs from the formatter. Zero reads "0 GB". Counts under 1,024 keep two
// decimals of KB, so 512 becomes "0.50 KB" and 1,023 becomes "1.00 KB". Exactly 1,024 becomes a
// whole "1 KB". 3,221,225,472 in memory style is 3 × 1,073,741,824, which gives "3 GB".
TEST_F(FormattingTest, SignedByteCounts)
{
    const ByteCase cases[] = {
        {0, ByteCountStyle::file, "0 GB"},
        {0, ByteCountStyle::memory, "0 GB"},
        {1, ByteCountStyle::file, "0.01 KB"},
        {10, ByteCountStyle::file, "0.01 KB"}, // 10 ÷ 1,024 is below 0.01
        {512, ByteCountStyle::memory, "0.50 KB"},
        {1023, ByteCountStyle::file, "1.00 KB"},
        {1024, ByteCountStyle::file, "1 KB"},
        {-5, ByteCountStyle::file, "-1 KB"},
        {3221225472, ByteCountStyle::memory, "3 GB"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatByteCount(c.bytes, c.style), QString::fromUtf8(c.text)) << c.bytes;
}

TEST_F(FormattingTest, UnsignedByteCounts)
{
    EXPECT_EQ(formatUnsignedByteCount(0, ByteCountStyle::file), "Zero KB");
    EXPECT_EQ(formatUnsignedByteCount(512, ByteCountStyle::file), "0.50 KB");
    EXPECT_EQ(formatUnsignedByteCount(2500000, ByteCountStyle::file), "2.5 MB");
    // The expected texts set the boundary: one below the int64 maximum still formats, and the
    // int64 maximum itself reads "Int64 Overflow", as does the full uint64 range.
    EXPECT_EQ(formatUnsignedByteCount(9223372036854775806ull, ByteCountStyle::file), "9,223,372.04 TB");
    EXPECT_EQ(formatUnsignedByteCount(9223372036854775807ull, ByteCountStyle::file), "Int64 Overflow");
    EXPECT_EQ(formatUnsignedByteCount(18446744073709551615ull, ByteCountStyle::memory), "Int64 Overflow");
}

TEST_F(FormattingTest, Percentages)
{
    // The argument is a fraction, so 0.4567 is multiplied by 100, and the second argument is the
    // number of decimals: 45.67 rounds to "45.7%".
    EXPECT_EQ(formatPercent(0.4567, 1), "45.7%");
    EXPECT_EQ(formatPercent(1.0, 1), "100.0%");
    EXPECT_EQ(formatPercent(0.0, 0), "0%");
    EXPECT_EQ(formatPercent(0.1234, 2), "12.34%");
}

TEST_F(FormattingTest, DecimalCommaLocale)
{
    // This overrides the fixture's locale for one test only; TearDown restores the previous
    // default. The decimal separator follows the locale, while the unit text stays the same.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(formatByteCount(512, ByteCountStyle::file), "0,50 KB");
    EXPECT_EQ(formatByteCount(1200000, ByteCountStyle::file), "1,2 MB");
    EXPECT_EQ(formatByteCount(2000000, ByteCountStyle::file), "2 MB");
    EXPECT_EQ(formatPercent(0.4567, 1), "45,7%");
}

} // namespace
