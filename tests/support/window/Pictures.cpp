/*
 * Saves grabbed window pictures as PNG files in a screens folder under TEST_BINARY_DIR, creating
 * that folder on each call.
 */
#include "support/window/Pictures.h"

#include <QDir>
#include <QQuickWindow>

#include <gtest/gtest.h>

namespace testsupport {

QString picturePath(const QString& name)
{
    const QDir screens(qEnvironmentVariable("TEST_BINARY_DIR") + QStringLiteral("/screens"));
    QDir().mkpath(screens.path());
    return screens.filePath(name + QStringLiteral(".png"));
}

QImage keepPicture(QQuickWindow& window, const QString& name)
{
    QImage picture = window.grabWindow();
    const QString file = picturePath(name);
    // A failed save fails the test, but the grabbed picture is still returned.
    EXPECT_TRUE(picture.save(file)) << file.toStdString();
    return picture;
}

} // namespace testsupport
