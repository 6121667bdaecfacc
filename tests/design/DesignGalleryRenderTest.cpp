#include "GalleryScene.h"

#include <QColor>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

namespace {

QStringList g_messages;

void collectMessages(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        g_messages.append(message);
}

// The pixel of the grabbed window under a point given in an item's coordinates.
QColor pixelAt(const QImage& image, const QQuickItem* item, QPointF local)
{
    const QPointF scene = item->mapToScene(local) * item->window()->effectiveDevicePixelRatio();
    return image.pixelColor(scene.toPoint());
}

// The gallery draws every component in each of its states. Rendered on a real
// X server with OpenGL, blur, glow and shadow are drawn, so their pixels can be
// checked; the picture is kept as design-gallery.png in the build folder.
// The scene is drawn once for all checks: software rendering of every blur takes seconds.
class DesignGallery : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        g_messages.clear();
        const QtMessageHandler previous = qInstallMessageHandler(collectMessages);
        s_scene = new GalleryScene;
        s_loaded = s_scene->load();
        if (s_loaded)
            s_image = new QImage(s_scene->settledImage());
        qInstallMessageHandler(previous);
        if (s_image && !s_image->isNull())
            s_saved = s_image->save(qEnvironmentVariable("TEST_BINARY_DIR") + QStringLiteral("/design-gallery.png"));
    }
    static void TearDownTestSuite()
    {
        delete s_image;
        delete s_scene;
    }
    void SetUp() override
    {
        ASSERT_TRUE(s_loaded) << s_scene->warnings().join(QLatin1Char('\n')).toStdString();
        ASSERT_TRUE(s_image && !s_image->isNull());
        EXPECT_TRUE(s_saved) << "design-gallery.png could not be written";
    }

    static inline GalleryScene* s_scene = nullptr;
    static inline QImage* s_image = nullptr;
    static inline bool s_loaded = false;
    static inline bool s_saved = false;
};

TEST_F(DesignGallery, RendersWithoutQmlWarnings)
{
    EXPECT_TRUE(s_scene->warnings().isEmpty()) << s_scene->warnings().join(QLatin1Char('\n')).toStdString();
    QStringList qmlMessages;
    for (const QString& message : g_messages)
        if (message.contains(QLatin1String("qrc:")) || message.contains(QLatin1String("QML"))
            || message.contains(QLatin1String("Quick")))
            qmlMessages.append(message);
    EXPECT_TRUE(qmlMessages.isEmpty()) << qmlMessages.join(QLatin1Char('\n')).toStdString();
}

// Above a glow-style button the green glow shows; above its plain twin in the
// same row, on the same background, it does not.
TEST_F(DesignGallery, GlowOfAShadowStyleButtonIsGreen)
{
    const QQuickItem* glowing = s_scene->item(QStringLiteral("styleSample_ctaShadow"));
    const QQuickItem* plain = s_scene->item(QStringLiteral("styleSample_cta"));
    ASSERT_TRUE(glowing && plain);
    const QPointF probe(glowing->width() / 2, -6);
    const QColor withGlow = pixelAt(*s_image, glowing, probe);
    const QColor without = pixelAt(*s_image, plain, probe);
    const int greenGain = withGlow.green() - without.green();
    const int redGain = withGlow.red() - without.red();
    const int blueGain = withGlow.blue() - without.blue();
    EXPECT_GE(greenGain, 6) << withGlow.name().toStdString() << " over " << without.name().toStdString();
    EXPECT_GT(greenGain, redGain + 4);
    EXPECT_GE(blueGain, 0) << "the glow colour #00FFAE also lifts blue";
    EXPECT_GT(greenGain, blueGain);
}

// Just below the glow circle lies its shadow, moved 10 points down, in the
// shadow colour #00FFBB.
TEST_F(DesignGallery, ShadowOfTheGlowCircleHasItsColour)
{
    const QQuickItem* circle = s_scene->item(QStringLiteral("shadowProbe"));
    ASSERT_TRUE(circle);
    const QColor shadow = pixelAt(*s_image, circle, QPointF(circle->width() / 2, circle->height() + 5));
    EXPECT_LE(shadow.red(), 60) << shadow.name().toStdString();
    EXPECT_GE(shadow.green(), 170) << shadow.name().toStdString();
    EXPECT_GE(shadow.blue(), 110) << shadow.name().toStdString();
    EXPECT_GT(shadow.green(), shadow.blue());
}

} // namespace
