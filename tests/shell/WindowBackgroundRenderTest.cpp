#include "design/Backdrop.h"
#include "shell/sidebar/SidebarViewModel.h"
#include "shell/window/WindowBackground.h"

#include "support/window/Pictures.h"
#include "support/window/ShellHarness.h"

#include <QImage>
#include <QPainter>
#include <QQuickWindow>
#include <QSGGeometryNode>
#include <QSGVertexColorMaterial>
#include <QSvgRenderer>

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr QSize windowSize(1202, 762);

// The designers' picture of a background, drawn at the window's size.
QImage designersPicture(const QString& name)
{
    QSvgRenderer renderer(qEnvironmentVariable("TEST_SOURCE_DIR") + QStringLiteral("/tests/shell/backgrounds/") + name +
                          QStringLiteral(".svg"));
    QImage picture(windowSize, QImage::Format_RGB32);
    picture.fill(Qt::black);
    QPainter painter(&picture);
    renderer.render(&painter);
    return picture;
}

struct Difference {
    int largest = 0;
    double mean = 0;
};

// The largest and the mean difference of any colour channel, pixel by pixel.
Difference differenceOf(const QImage& drawn, const QImage& expected)
{
    Difference difference;
    double total = 0;
    for (int y = 0; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width(); ++x) {
            const QRgb a = drawn.pixel(x, y);
            const QRgb b = expected.pixel(x, y);
            for (const int channel : {std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                      std::abs(qBlue(a) - qBlue(b))}) {
                difference.largest = std::max(difference.largest, channel);
                total += channel;
            }
        }
    }
    difference.mean = total / (3.0 * expected.width() * expected.height());
    return difference;
}

class WindowBackgroundLook : public testing::TestWithParam<const char*> {};

// Drawn alone in a window of the main window's size on the virtual display,
// as the window draws it (software OpenGL), the gradients stay within a few
// levels of the designers' picture everywhere; the window's magenta would
// show through any gap. Both pictures are kept as screens/shell-<name>*.png.
TEST_P(WindowBackgroundLook, MatchesTheDesignersPicture)
{
    const QString name = QString::fromLatin1(GetParam());
    QQuickWindow window;
    window.setColor(Qt::magenta);
    WindowBackground background(window.contentItem());
    background.setName(name);
    background.setSize(windowSize);
    window.resize(windowSize);
    window.show();
    ASSERT_TRUE(testsupport::waitUntil([&window] { return window.isExposed(); }));
    testsupport::processEventsFor(std::chrono::milliseconds(300));

    const QImage drawn = testsupport::keepPicture(window, QStringLiteral("shell-") + name)
                             .convertToFormat(QImage::Format_RGB32);
    const QImage expected = designersPicture(name);
    ASSERT_EQ(drawn.size(), expected.size());
    expected.save(testsupport::picturePath(QStringLiteral("shell-") + name + QStringLiteral("-designed")));
    const Difference difference = differenceOf(drawn, expected);
    EXPECT_LE(difference.largest, 3);
    EXPECT_LT(difference.mean, 0.75);
}

INSTANTIATE_TEST_SUITE_P(EachRoute, WindowBackgroundLook, testing::Values("background_dashboard", "background_action"),
                         [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// What the scene graph draws for the background each frame: one node of
// vertex-coloured triangles, opaque (no blending), without a texture to
// sample (a picture's cost with software OpenGL), and few of them: a grid
// of 16-point cells cost the software rasteriser as much as the picture.
TEST(WindowBackgroundNode, IsOneOpaqueUntexturedMesh)
{
    struct Probe : WindowBackground {
        using WindowBackground::updatePaintNode;
    } background;
    background.setName(QStringLiteral("background_dashboard"));
    background.setSize(windowSize);
    std::unique_ptr<QSGNode> node(background.updatePaintNode(nullptr, nullptr));
    auto* mesh = dynamic_cast<QSGGeometryNode*>(node.get());
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->childCount(), 0);
    ASSERT_NE(dynamic_cast<QSGVertexColorMaterial*>(mesh->material()), nullptr);
    EXPECT_FALSE(mesh->material()->flags() & QSGMaterial::Blending);
    EXPECT_EQ(mesh->geometry()->attributeCount(), 2) << "position and colour, no texture coordinates";
    EXPECT_LE(mesh->geometry()->indexCount() / 3, 1000) << "triangles";
}

// In the real window the background lies under the sidebar and the page,
// is what their frosted panels blur, and follows the route: the dashboard's
// home has its own.
TEST(WindowBackgroundInShell, FollowsTheRouteUnderThePage)
{
    ShellHarness shell;
    ASSERT_TRUE(shell.show());
    QQuickItem* title = shell.waitForItem(QStringLiteral("comingSoonTitle"));
    ASSERT_NE(title, nullptr);
    auto* background = qobject_cast<WindowBackground*>(Backdrop::findFor(title));
    ASSERT_NE(background, nullptr) << "the page's backdrop is the window's background";
    EXPECT_EQ(background->size(), QSizeF(windowSize));
    EXPECT_EQ(background->name(), QStringLiteral("background_dashboard"));

    shell.application->sidebar()->selectIndex(1);
    EXPECT_TRUE(testsupport::waitUntil([background] { return background->name() == QStringLiteral("background_action"); }));
    EXPECT_TRUE(shell.application->qmlWarnings().isEmpty()) << qPrintable(shell.application->qmlWarnings().join('\n'));
}

} // namespace
