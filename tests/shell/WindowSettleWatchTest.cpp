#include "shell/window/WindowSettleWatch.h"

#include "support/QtTestLoop.h"

#include <QMutex>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlIncubationController>
#include <QQuickAsyncImageProvider>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Makes the components of asynchronous loaders only when told: a machine so
// slow that a page is still being made long after the window last drew.
class HeldIncubation : public QQmlIncubationController {
public:
    void release() { incubateWhile(&m_running); }

private:
    std::atomic<bool> m_running{true};
};

// A picture that is still loading until the test lets it finish.
class HeldPictureResponse : public QQuickImageResponse {
public:
    QQuickTextureFactory* textureFactory() const override
    {
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::white);
        return QQuickTextureFactory::textureFactoryForImage(picture);
    }
};

class HeldPictures : public QQuickAsyncImageProvider {
public:
    // Called on the picture loader's thread.
    QQuickImageResponse* requestImageResponse(const QString&, const QSize&) override
    {
        auto* response = new HeldPictureResponse;
        QMutexLocker lock(&m_mutex);
        m_responses.push_back(response);
        return response;
    }

    bool hasRequests()
    {
        QMutexLocker lock(&m_mutex);
        return !m_responses.empty();
    }

    void release()
    {
        QMutexLocker lock(&m_mutex);
        for (HeldPictureResponse* response : m_responses)
            emit response->finished();
        m_responses.clear();
    }

private:
    QMutex m_mutex;
    std::vector<HeldPictureResponse*> m_responses;
};

// A window that is quiet but still making its content has not settled,
// however long it stays so; it settles once the content is made and it has
// drawn it.
TEST(WindowSettleWatch, AWindowStillMakingItsContentHasNotSettled)
{
    struct Case {
        const char* name;
        const char* content;
        // Lets the held part be made; false while it has not been asked for.
        std::function<bool(HeldIncubation&, HeldPictures&)> release;
    };
    const Case cases[] = {
        {"a page made by an asynchronous loader",
         "Loader { objectName: 'made'; anchors.fill: parent; asynchronous: true;"
         "         sourceComponent: Rectangle { color: 'white' } }",
         [](HeldIncubation& incubation, HeldPictures&) {
             incubation.release();
             return true;
         }},
        {"a picture from a provider that answers later",
         "Image { objectName: 'made'; anchors.fill: parent; source: 'image://held/picture' }",
         [](HeldIncubation&, HeldPictures& pictures) {
             if (!pictures.hasRequests())
                 return false;
             pictures.release();
             return true;
         }},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        QQmlEngine engine;
        HeldIncubation incubation;
        engine.setIncubationController(&incubation);
        auto* pictures = new HeldPictures;
        engine.addImageProvider(QStringLiteral("held"), pictures);
        QQmlComponent component(&engine);
        component.setData(QByteArray("import QtQuick\nWindow { width: 60; height: 40; visible: true; color: 'black'\n")
                              + testCase.content + "\n}",
                          QUrl());
        std::unique_ptr<QObject> root(component.create());
        ASSERT_TRUE(root) << qPrintable(component.errorString());
        auto& window = *qobject_cast<QQuickWindow*>(root.get());
        ASSERT_EQ(engine.incubationController(), &incubation);
        WindowSettleWatch settling(window, 50ms);

        // Drawn, then quiet for several times the quiet time, the content
        // still being made.
        int frames = 0;
        QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [&frames] { ++frames; });
        ASSERT_TRUE(testsupport::waitUntil([&] { return frames > 0; }));
        testsupport::processEventsFor(200ms);
        EXPECT_TRUE(settling.isMakingContent());
        EXPECT_FALSE(settling.hasMadeItsContent());
        EXPECT_FALSE(settling.hasSettled());

        ASSERT_TRUE(testsupport::waitUntil([&] { return testCase.release(incubation, *pictures); }));
        EXPECT_TRUE(settling.waitUntilSettled(testsupport::patience()));
        auto* made = root->findChild<QQuickItem*>(QStringLiteral("made"));
        ASSERT_TRUE(made);
        EXPECT_EQ(made->property("status").toInt(), 1) << "ready";
        EXPECT_FALSE(settling.isMakingContent());
    }
}

} // namespace
