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
    return namesQmlFile(file, message);
}

QStringList QmlWarningWatch::takeWarnings()
{
    const QMutexLocker lock(&recordedLock);
    QStringList taken;
    taken.swap(recorded);
    return taken;
}

} // namespace testsupport
