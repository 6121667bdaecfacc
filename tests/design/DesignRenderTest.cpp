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

#include <memory>

namespace {

// Draws one QML snippet for real (OpenGL on a virtual X server, so layer
// effects are drawn) and keeps the picture as screens/design-<name>.png.
QImage render(const QByteArray& body, const QString& name, QStringList& warnings)
{
    QQuickView view;
    DesignSystem::prepareEngine(*view.engine());
    QObject::connect(view.engine(), &QQmlEngine::warnings, [&](const QList<QQmlError>& errors) {
        for (const QQmlError& error : errors)
            warnings.append(error.toString());
    });
    view.setColor(Qt::black);
    QQmlComponent component(view.engine());
    component.setData("import QtQuick\nimport Vuruvizid.Design\nItem {\n width: 600; height: 200\n" + body + "\n}\n",
                      QUrl(QStringLiteral("qrc:/render/Render.qml")));
    std::unique_ptr<QQuickItem> root(qobject_cast<QQuickItem*>(component.create()));
    if (!root) {
        ADD_FAILURE() << component.errorString().toStdString();
        return {};
    }
    root->setParentItem(view.contentItem());
    view.resize(600, 200);
    view.show();
    testsupport::waitUntil([&] { return view.isExposed(); });
    testsupport::processEventsFor(std::chrono::milliseconds(400));
    return testsupport::keepPicture(view, QStringLiteral("design-") + name);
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

} // namespace
