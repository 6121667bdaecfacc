#pragma once

#include <QImage>
#include <QString>

class QQuickWindow;

namespace testsupport {

// The file screens/<name>.png in the build folder, its folder made: where the
// drawing tests keep what they drew, to be looked at.
QString picturePath(const QString& name);

// Grabs what `window` shows now and keeps it as picturePath(name); the test
// fails when it cannot be kept.
QImage keepPicture(QQuickWindow& window, const QString& name);

} // namespace testsupport
