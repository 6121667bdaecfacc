/*
 * Checks DSColor: the hex parser's tolerance and layout rules, text roles per colour scheme, and
 * the stored-theme shade against the fixed ones. It also checks the gradients' direction and
 * identity, that every QML paint role is visible, and how textFill picks between a gradient, a
 * role and the default foreground.
 */
#include "design/DSColor.h"

#include "shared/storage/UserDefaults.h"
#include "support/TemporaryHome.h"

#include <QMetaEnum>

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace {

struct HexCase {
    const char* input;
    int red, green, blue, alpha;
};

class HexParser : public testing::TestWithParam<HexCase> {};

TEST_P(HexParser, ReadsComponentsLikeThePlatformScanner)
{
    const HexCase& c = GetParam();
    const QColor color = DSColor::fromHex(QString::fromUtf8(c.input));
    EXPECT_EQ(color.red(), c.red) << c.input;
    EXPECT_EQ(color.green(), c.green) << c.input;
    EXPECT_EQ(color.blue(), c.blue) << c.input;
    EXPECT_EQ(color.alpha(), c.alpha) << c.input;
}

// Traces: "0x00AA88" is read as the value 0x00AA88 and laid out as RRGGBBAA, giving 00, 00, AA,
// 88. "12ZZZZ" reads 0x12, laid out as six-character RRGGBB, so blue is 0x12. "0xAABB" reads
// 0xAABB as RRGGBB, giving green AA and blue BB.
INSTANTIATE_TEST_SUITE_P(Cases, HexParser, testing::Values(
    HexCase{"#00AA88", 0, 170, 136, 255},
    HexCase{"00AA88", 0, 170, 136, 255},
    HexCase{"  #00AA88\n", 0, 170, 136, 255},
    HexCase{"##00AA88", 0, 170, 136, 255},
    HexCase{"00#AA#88", 0, 170, 136, 255},
    // Eight characters are RRGGBBAA, even when two of them are the 0x prefix.
    HexCase{"0x00AA88", 0, 0, 170, 136},
    HexCase{"#FFFFFFE6", 255, 255, 255, 230},
    HexCase{"#000000", 0, 0, 0, 255},
    HexCase{"#000A08", 0, 10, 8, 255},
    // Any other length is opaque white.
    HexCase{"#fff", 255, 255, 255, 255},
    HexCase{"#FFFF", 255, 255, 255, 255},
    HexCase{"12345", 255, 255, 255, 255},
    HexCase{"", 255, 255, 255, 255},
    HexCase{"#", 255, 255, 255, 255},
    // Reading stops at the first non-digit; the length still decides the layout.
    HexCase{"ZZZZZZ", 0, 0, 0, 255},
    HexCase{"12ZZZZ", 0, 0, 0x12, 255},
    HexCase{"0xAABB", 0, 0xAA, 0xBB, 255}),
    // Each case by its input, spelled out where a name cannot hold it.
    [](const testing::TestParamInfo<HexCase>& info) {
        std::string name = "from_";
        for (const char* c = info.param.input; *c; ++c) {
            if (std::isalnum(static_cast<unsigned char>(*c)))
                name += *c;
            else
                name += *c == '#' ? "Hash" : *c == ' ' ? "Space" : *c == '\n' ? "Newline" : "_";
        }
        // Letters and digits are kept and symbols spelled out, e.g. "  #00AA88\n" becomes
        // from_SpaceSpaceHash00AA88Newline. The empty input alone would leave just the prefix, so
        // it gets a name of its own.
        return name == "from_" ? std::string("from_nothing") : name;
    });

TEST(TextRoles, DarkPaletteHasEveryRoleAndLightLacksText50)
{
    using T = DSColor::Text;
    using S = DSColor::ColorScheme;
    EXPECT_EQ(DSColor::color(T::Text50, S::Light), QColor(Qt::transparent));
    EXPECT_NEAR(DSColor::color(T::Text50, S::Dark).alphaF(), 0.5, 1e-4);
    EXPECT_EQ(DSColor::color(T::Text100, S::Light), QColor(0, 0, 0));
    EXPECT_EQ(DSColor::color(T::Text100, S::Dark), QColor(255, 255, 255));
    // The light scheme's Text70 is white at 0xCC alpha, not a dark tone.
    EXPECT_EQ(DSColor::color(T::Text70, S::Light), DSColor::fromHex("#FFFFFFCC"));
    EXPECT_NEAR(DSColor::color(T::Text70, S::Dark).alphaF(), 0.7, 1e-4);
    EXPECT_EQ(DSColor::color(T::Positive, S::Dark), QColor(0, 255, 187));
    EXPECT_EQ(DSColor::color(T::Positive, S::Light), QColor(0, 170, 136));
    EXPECT_NEAR(DSColor::color(T::SubheaderDark, S::Light).alphaF(), 0.9, 1e-4);
    // Walks roles 0 through Premium by integer, so every value in that range is expected to be a
    // role with a dark colour.
    for (int role = 0; role <= int(T::Premium); ++role)
        EXPECT_TRUE(DSColor::color(T(role), S::Dark).isValid()) << role;
}

TEST(Shades, ThemeShadeFollowsTheStoredThemeAndTheOthersDoNot)
{
    // The temporary home gives the test its own user defaults, so the theme key starts absent.
    testsupport::TemporaryHome home;
    const QColor darkShade = DSColor::themed("#000A08", 0.2);
    EXPECT_EQ(DSColor::themeShade20(), darkShade) << "absent key counts as dark";
    UserDefaults::standard().setValue(QStringLiteral("userTheme"), QStringLiteral("dark"));
    EXPECT_EQ(DSColor::themeShade20(), darkShade);
    UserDefaults::standard().setValue(QStringLiteral("userTheme"), QStringLiteral("light"));
    EXPECT_EQ(DSColor::themeShade20(), DSColor::themed("#FFFFFF", 0.2));
    EXPECT_EQ(DSColor::shade40(), DSColor::themed("#000A08", 0.4));
    EXPECT_EQ(DSColor::white10(), DSColor::themed("#FFFFFF", 0.1));
    EXPECT_EQ(DSColor::white20(), DSColor::themed("#FFFFFF", 0.2));
}

TEST(Gradients, TextGradientRunsRightToLeftAndBorderDiagonally)
{
    const auto text = DSColor::gradient(DSColor::Gradient::MgrText1);
    EXPECT_EQ(text.stops.first().second, QColor(0x83, 0xDA, 0xEE));
    EXPECT_EQ(text.stops.last().second, QColor(Qt::white));
    // Start and end are relative to the box, so the first stop sits at the right edge.
    EXPECT_EQ(text.start, QPointF(1, 0.5));
    EXPECT_EQ(text.end, QPointF(0, 0.5));
    EXPECT_EQ(DSColor::accentBorderGradient(), DSColor::gradient(DSColor::Gradient::BorderGradient));
    EXPECT_EQ(DSColor::accentBorderGradient().stops.last().second, QColor(0x04, 0x98, 0xCE));
    // Both calls return the same object, not a fresh gradient each time.
    EXPECT_EQ(&DSColor::accentBorderGradient(), &DSColor::accentBorderGradient());
}

// QML reaches the paints by enumerator only: a role without its own colour
// would draw as nothing. The translucent ones keep the opacity the screens
// were drawn with.
TEST(Paints, EveryRoleIsAVisibleColourAndTranslucentOnesKeepTheirOpacity)
{
    // Iterates every key QMetaEnum knows for Paint, so a role added to the enum is checked without
    // touching this test.
    const QMetaEnum roles = QMetaEnum::fromType<DSColor::Paint>();
    for (int i = 0; i < roles.keyCount(); ++i) {
        const QColor color = DSColor::paint(DSColor::Paint(roles.value(i)));
        EXPECT_TRUE(color.isValid() && color.alpha() > 0) << roles.key(i);
    }
    using P = DSColor::Paint;
    EXPECT_EQ(DSColor::paint(P::Shade80), DSColor::themed("#000A08", 0.8));
    EXPECT_EQ(DSColor::paint(P::SidebarSelectionEnd), DSColor::themed("#7EFFEA", 0.12));
    EXPECT_EQ(DSColor::paint(P::AccentStart), DSColor::accentBorderGradient().stops.first().second);
}

// A gradient fills the glyphs through their coverage alone, so the glyphs
// are opaque white whatever role or opacity comes with it: a translucent
// glyph colour would dim the gradient's white end to grey.
TEST(TextFill, GradientIgnoresColourAndOpacity)
{
    using T = DSColor::Text;
    struct Case {
        const char* what;
        std::optional<T> role;
        double opacity;
        bool gradient;
        QColor expected;
    };
    // With a gradient, the role and opacity are ignored and the glyphs are opaque white. With
    // neither a role nor a gradient, the dark foreground at 0.85 is used and the given 0.3 opacity
    // is ignored.
    const Case cases[] = {
        {"gradient alone", std::nullopt, 1, true, QColor(255, 255, 255, 255)},
        {"gradient over a role at half opacity", T::Warning, 0.5, true, QColor(255, 255, 255, 255)},
        {"role", T::Critical, 1, false, DSColor::fromHex("#FF5750")},
        {"role at half opacity", T::Text100, 0.5, false, QColor::fromRgbF(1, 1, 1, 0.5f)},
        {"neither: the dark surroundings' foreground", std::nullopt, 0.3, false, QColor::fromRgbF(1, 1, 1, 0.85f)},
    };
    for (const Case& entry : cases)
        EXPECT_EQ(DSColor::textFill(entry.role, entry.opacity, entry.gradient, DSColor::ColorScheme::Dark),
                  entry.expected)
            << entry.what;
}

} // namespace
