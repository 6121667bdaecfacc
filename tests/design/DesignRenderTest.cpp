#include "design/Backdrop.h"
#include "design/DecorationClock.h"
#include "design/DesignSystem.h"

#include "support/QtTestLoop.h"
#include "support/window/Pictures.h"

#include <QDir>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// One QML snippet drawn for real (OpenGL on a virtual X server, so layer
// effects are drawn); each picture is kept as screens/design-<name>.png.
class RenderedSnippet {
public:
    RenderedSnippet(const QByteArray& body, QStringList& warnings)
    {
        DesignSystem::prepareEngine(*m_view.engine());
        QObject::connect(m_view.engine(), &QQmlEngine::warnings, [&warnings](const QList<QQmlError>& errors) {
            for (const QQmlError& error : errors)
                warnings.append(error.toString());
        });
        m_view.setColor(Qt::black);
        QQmlComponent component(m_view.engine());
        component.setData("import QtQuick\nimport Vuruvizid.Design\nItem {\n width: 600; height: 200\n" + body + "\n}\n",
                          QUrl(QStringLiteral("qrc:/render/Render.qml")));
        m_root.reset(qobject_cast<QQuickItem*>(component.create()));
        if (!m_root) {
            ADD_FAILURE() << component.errorString().toStdString();
            return;
        }
        m_root->setParentItem(m_view.contentItem());
        m_view.resize(600, 200);
        m_view.show();
        testsupport::waitUntil([this] { return m_view.isExposed(); });
    }

    QQuickItem* root() const { return m_root.get(); }
    QQuickItem* item(const char* name) const
    {
        return m_root ? m_root->findChild<QQuickItem*>(QString::fromLatin1(name)) : nullptr;
    }

    // The picture once the frames due have been drawn.
    QImage picture(const QString& name)
    {
        if (!m_root)
            return {};
        testsupport::processEventsFor(std::chrono::milliseconds(400));
        return testsupport::keepPicture(m_view, QStringLiteral("design-") + name);
    }

private:
    QQuickView m_view;
    std::unique_ptr<QQuickItem> m_root;
};

QImage render(const QByteArray& body, const QString& name, QStringList& warnings)
{
    return RenderedSnippet(body, warnings).picture(name);
}

// The most that one colour channel of a pixel differs between two pictures.
int largestLevelDifference(const QImage& a, const QImage& b)
{
    int largest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QColor one = a.pixelColor(x, y);
            const QColor other = b.pixelColor(x, y);
            largest = std::max({largest, std::abs(one.red() - other.red()), std::abs(one.green() - other.green()),
                                std::abs(one.blue() - other.blue())});
        }
    return largest;
}

// The smallest rectangle that holds every pixel not black.
QRect inkBounds(const QImage& picture)
{
    QRect bounds;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if ((picture.pixel(x, y) & 0xffffff) != 0)
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

// The text gradient runs from #83DAEE at the right to white at the left. With
// a gradient the role's colour and opacity play no part, so the left end of
// the glyphs is white, not grey.
TEST(GradientText, WhiteEndIsWhite)
{
    QStringList warnings;
    const QImage picture = render(R"(
        DSText { x: 10; y: 40; text: "HHHHHHHHHH"; fontSize: 96; fontWeight: DSFontWeight.Bold
                 gradient: DSColor.MgrText1 }
    )", QStringLiteral("gradient-text"), warnings);
    ASSERT_FALSE(picture.isNull());
    EXPECT_TRUE(warnings.isEmpty()) << qPrintable(warnings.join('\n'));
    int brightest = 0;
    for (int x = 10; x < 80; ++x)
        for (int y = 40; y < 180; ++y)
            brightest = std::max(brightest, qGray(picture.pixel(x, y)));
    EXPECT_GE(brightest, 245);
    // The other end keeps the gradient's cyan.
    int cyanPixels = 0;
    for (int x = 500; x < 590; ++x)
        for (int y = 40; y < 180; ++y) {
            const QColor pixel = picture.pixelColor(x, y);
            cyanPixels += pixel.blue() > 180 && pixel.red() < pixel.blue() - 40 ? 1 : 0;
        }
    EXPECT_GT(cyanPixels, 100);
}

// A frosted view blurs a picture of its backdrop, not the backdrop as it
// draws each frame: the picture is taken again when the view moves or the
// backdrop says it changed, and only then.
TEST(FrostedView, BlursAPictureRetakenOnlyWhenTheBackdropChangesOrTheViewMoves)
{
    QStringList warnings;
    RenderedSnippet scene(R"(
        Rectangle { id: paint; objectName: "paint"; anchors.fill: parent; color: "red" }
        Backdrop.item: paint
        VisualEffectView { objectName: "frost"; x: 200; y: 50; width: 200; height: 100 }
    )", warnings);
    ASSERT_TRUE(scene.root());
    auto* backdrop = qobject_cast<Backdrop*>(qmlAttachedPropertiesObject<Backdrop>(scene.root()));
    QQuickItem* paint = scene.item("paint");
    QQuickItem* frost = scene.item("frost");
    struct Step {
        const char* name;
        std::function<void()> change;
        QColor seenThrough;
    };
    const Step steps[] = {
        {"as it shows", [] {}, Qt::red},
        {"the backdrop repainted unannounced", [&] { paint->setProperty("color", QColor(Qt::blue)); }, Qt::red},
        {"the backdrop announced its change", [&] { backdrop->markContentChanged(); }, Qt::blue},
        {"repainted again, then the view moved", [&] {
             paint->setProperty("color", QColor(Qt::green));
             frost->setX(frost->x() + 20);
         }, Qt::green},
    };
    int index = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        const QImage picture = scene.picture(QStringLiteral("frosted-view-%1").arg(index++));
        ASSERT_FALSE(picture.isNull());
        const QColor centre = picture.pixelColor(int(frost->x() + frost->width() / 2), 100);
        const int strongest = std::max({centre.red(), centre.green(), centre.blue()});
        EXPECT_GT(strongest, 40) << "the backdrop shows through the tint";
        const int expected = step.seenThrough == Qt::red ? centre.red()
                             : step.seenThrough == Qt::green ? centre.green() : centre.blue();
        EXPECT_EQ(expected, strongest) << "seen through: " << qPrintable(centre.name());
    }
    EXPECT_TRUE(warnings.isEmpty()) << qPrintable(warnings.join('\n'));
}

// Over a backdrop of gradients a blur changes nothing one can see: a view
// over a backdrop declared smooth takes no picture of it and looks as the
// blurring view does, corners included.
TEST(FrostedView, OverASmoothBackdropLooksBlurredWithoutBlurring)
{
    const auto draw = [](bool smooth, const QString& name, QImage& picture) {
        QStringList warnings;
        RenderedSnippet scene(QByteArray(R"(
            Rectangle {
                id: paint; anchors.fill: parent
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0; color: "#0b3a3f" }
                    GradientStop { position: 1; color: "#1f7a5c" }
                }
            }
            Backdrop.item: paint
            Backdrop.smooth: )") + (smooth ? "true" : "false") + R"(
            VisualEffectView { objectName: "frost"; x: 150; y: 40; width: 300; height: 120; radius: 30 }
        )", warnings);
        ASSERT_TRUE(scene.root());
        auto* behind = scene.item("frost")->findChild<QQuickItem*>(QStringLiteral("visualEffectBehind"));
        ASSERT_TRUE(behind);
        EXPECT_EQ(behind->property("sourceItem").value<QQuickItem*>() == nullptr, smooth)
            << "a picture of the backdrop is taken only to be blurred";
        picture = scene.picture(name);
        EXPECT_TRUE(warnings.isEmpty()) << qPrintable(warnings.join('\n'));
    };
    QImage blurred;
    QImage smooth;
    draw(false, QStringLiteral("frosted-view-blurred"), blurred);
    draw(true, QStringLiteral("frosted-view-smooth"), smooth);
    ASSERT_FALSE(blurred.isNull());
    ASSERT_EQ(blurred.size(), smooth.size());
    EXPECT_LE(largestLevelDifference(blurred, smooth), 3) << "levels apart at most";
}

// A panel's shadow or glow worked out in one pass looks as the shape drawn,
// pictured and blurred in two passes does, for the shapes and blurs the
// application casts: the circle's shadow and the action button's shadow and
// glow, at full strength on black.
TEST(BlurredShape, LooksAsTheShapeBlurredInPasses)
{
    struct Case {
        const char* name;
        const char* geometry;  // the shape's x, y, width, height and corner radius
        const char* blur;      // GaussianBlurEffect's radius, samples and deviation
    };
    const Case cases[] = {
        {"circle", "x: 220; y: 20; width: 160; height: 160; property real corner: 80", "radius: 10; samples: 21"},
        {"button-shadow", "x: 200; y: 70; width: 200; height: 60; property real corner: 16",
         "radius: 16; samples: 33; deviation: 8"},
        {"button-glow", "x: 200; y: 70; width: 200; height: 60; property real corner: 16",
         "radius: 28; samples: 57; deviation: 14"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList warnings;
        const QImage passes = render(QByteArray(R"(
            Rectangle { id: shape; )") + c.geometry + R"(; radius: corner; color: "#00FFAE"; visible: false }
            GaussianBlurEffect { anchors.fill: shape; source: shape; transparentBorder: true; )" + c.blur + R"( }
        )", QStringLiteral("blurred-shape-%1-passes").arg(QLatin1String(c.name)), warnings);
        const QImage worked = render(QByteArray(R"(
            Item { id: shape; )") + c.geometry + R"( }
            BlurredShapeEffect { anchors.fill: shape; cornerRadius: shape.corner; color: "#00FFAE"; )" + c.blur + R"( }
        )", QStringLiteral("blurred-shape-%1").arg(QLatin1String(c.name)), warnings);
        ASSERT_FALSE(passes.isNull());
        ASSERT_EQ(passes.size(), worked.size());
        EXPECT_TRUE(warnings.isEmpty()) << qPrintable(warnings.join('\n'));
        // A quarter of a pixel's shift at the steepest edge; drawn at the
        // application's 14-35 % strength, within 3 levels.
        EXPECT_LE(largestLevelDifference(passes, worked), 8) << "levels apart at most";
    }
}

// The render tests draw on a virtual display, through Mesa's software
// rasteriser, as a virtual machine without a graphics processor does: a clock
// that follows such a window slows its decorations once the window's scene
// graph is ready.
TEST(DecorationClockRate, SlowsForAWindowDrawnOnTheProcessor)
{
    DecorationClock clock;
    EXPECT_EQ(clock.currentTicksPerSecond(), DecorationClock::ticksPerSecond) << "before any window is known";
    QQuickView view;
    clock.followRendererOf(&view);
    view.resize(100, 100);
    view.show();
    EXPECT_TRUE(testsupport::waitUntil([&] { return clock.currentTicksPerSecond() == DecorationClock::softwareTicksPerSecond; }))
        << "ticks a second: " << clock.currentTicksPerSecond();
}

// A redraw boundary only groups what it holds: the same texts, bare and in a
// boundary at the same place, draw the same picture, also what reaches a few
// points past the content's box (an italic overhang, a shape drawn past its
// item); and the boundary takes its content's size.
TEST(RedrawBoundary, DrawsItsContentUncutAndTakesItsSize)
{
    const QByteArray texts = R"(
        Row {
            objectName: "figure"
            spacing: 2
            Text { text: "87 jf"; color: "white"; font.pixelSize: 64; font.italic: true }
            Text { text: "%g"; color: "cyan"; font.pixelSize: 64 }
            // Ink 3 points past the content's box on every side.
            Item {
                width: 40
                height: 20
                Rectangle { x: -3; y: -3; width: 46; height: 26; color: "orange" }
            }
        }
    )";
    QStringList warnings;
    const QImage bare = render("Item { x: 40; y: 50\n" + texts + "}", QStringLiteral("redraw-bare"), warnings);
    RenderedSnippet bounded("RedrawBoundary { objectName: \"boundary\"; x: 40; y: 50\n" + texts + "}", warnings);
    ASSERT_TRUE(bounded.root());
    const QImage held = bounded.picture(QStringLiteral("redraw-bounded"));
    ASSERT_FALSE(bare.isNull());
    EXPECT_TRUE(warnings.isEmpty()) << qPrintable(warnings.join('\n'));
    EXPECT_EQ(inkBounds(bare), inkBounds(held));
    // The held texts are batched apart from the rest, which may move the
    // antialiasing of a glyph edge by a few levels, never more.
    EXPECT_LE(largestLevelDifference(bare, held), 16) << "levels apart at most";
    QQuickItem* boundary = bounded.item("boundary");
    QQuickItem* figure = bounded.item("figure");
    ASSERT_TRUE(boundary && figure);
    EXPECT_EQ(boundary->width(), figure->width());
    EXPECT_EQ(boundary->height(), figure->height());
}

} // namespace
