#include "support/QmlWarningWatch.h"

#include <QMutex>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace testsupport {

namespace {

QMutex recordedLock;
QStringList recorded;
QtMessageHandler previousHandler = nullptr;

// The engine prints its warnings with the QML file's address as the
// message's file; a Qt Quick type's own warning names it in the text.
bool namesQmlFile(const char* file, const QString& message)
{
    static const QRegularExpression qmlLocation(QStringLiteral("\\.(qml|js|mjs):\\d+"));
    const QString origin = QString::fromUtf8(file ? file : "");
    return origin.endsWith(QLatin1String(".qml")) || origin.endsWith(QLatin1String(".js"))
           || origin.startsWith(QLatin1String("qrc:")) || origin.startsWith(QLatin1String("file:"))
           || qmlLocation.match(message).hasMatch();
}

void recordQmlWarning(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (QmlWarningWatch::isQmlWarning(type, context.category, context.file, message)) {
        const QMutexLocker lock(&recordedLock);
        recorded.append(message);
    }
    if (previousHandler)
        previousHandler(type, context, message);
}

void failWith(const QStringList& warnings)
{
    for (const QString& warning : warnings)
        ADD_FAILURE() << "QML warning: " << warning.toStdString();
}

// Fails the test, or the suite, that was running when a warning came.
class FailOnQmlWarnings : public testing::EmptyTestEventListener {
    void OnTestEnd(const testing::TestInfo&) override { failWith(QmlWarningWatch::takeWarnings()); }
    void OnTestSuiteEnd(const testing::TestSuite&) override { failWith(QmlWarningWatch::takeWarnings()); }
};

} // namespace

void QmlWarningWatch::install()
{
    previousHandler = qInstallMessageHandler(recordQmlWarning);
    // Appended last, it hears of a test's end before the printer reports it.
    testing::UnitTest::GetInstance()->listeners().Append(new FailOnQmlWarnings);
}

bool QmlWarningWatch::isQmlWarning(QtMsgType type, const char* category, const char* file, const QString& message)
{
    if (type != QtWarningMsg && type != QtCriticalMsg && type != QtFatalMsg)
        return false;
    const QByteArray origin(category ? category : "");
    if (origin == "qml" || origin == "js" || origin.startsWith("qt.qml"))
        return true;
    return isQtQuickWarning(origin, message) || namesQmlFile(file, message);
}

// Qt Quick's own warnings name no QML file: a Qt Quick type complains under
// its own class name ("QQuickItem: Cannot set activeFocusOnTab to false once
// item is the active focus item."), or under a qt.quick category, and a
// connection a page makes or drops to nothing is reported by the object
// system. Each is a fault of the QML that asked, as much as a binding loop.
bool QmlWarningWatch::isQtQuickWarning(const QByteArray& category, const QString& message)
{
    if (category.startsWith("qt.quick") || category == "qt.core.qobject.connect")
        return true;
    return category == "default" && message.startsWith(QLatin1String("QQuick"));
}

QStringList QmlWarningWatch::takeWarnings()
{
    const QMutexLocker lock(&recordedLock);
    QStringList taken;
    taken.swap(recorded);
    return taken;
}

} // namespace testsupport
