/*
 * Checks the warning watch in two ways. The first loads a QML window that prints a binding loop
 * while it is created and a TypeError while it is destroyed. The second runs a table of messages,
 * each with the answer isQmlWarning must give. The first test empties the record before each
 * stage, so every list it checks holds only that stage's warnings.
 */
#include "support/QmlWarningWatch.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <memory>

using testsupport::QmlWarningWatch;

namespace {

// A window whose content reads through a property that turns null as it
// closes, and a binding loop: both are printed by the engine, neither
// stops anything, so only the watch tells of them.
const QByteArray faultyWindow = R"(
import QtQuick
Window {
    id: window
    property QtObject model: QtObject { property string title: "shown" }
    property string shownTitle: model.title
    Item { id: looping; width: looping.implicitWidth; implicitWidth: width + 1 }
    Component.onDestruction: window.model = null
}
)";

} // namespace

TEST(QmlWarningWatch, RecordsTheWarningsOfAWindowUntilItHasClosed)
{
    // Forgets whatever earlier tests left recorded, so the list taken while the window is open
    // holds only this window's warnings.
    QmlWarningWatch::takeWarnings();
    {
        // The engine and window live in this inner scope. The unique_ptr, declared last, destroys
        // the window first, and its onDestruction handler sets model to null, so shownTitle reads
        // title of null and prints the TypeError before the scope ends.
        QQmlEngine engine;
        QQmlComponent component(&engine);
        // The qrc URL gives the printed warnings a QML file name.
        component.setData(faultyWindow, QUrl(QStringLiteral("qrc:/FaultyWindow.qml")));
        std::unique_ptr<QObject> window(component.create());
        ASSERT_TRUE(window) << component.errorString().toStdString();
        // Taken before the scope closes, so the binding loop is checked here and the list taken
        // after the scope holds only what destruction printed.
        const QStringList whileOpen = QmlWarningWatch::takeWarnings();
        EXPECT_TRUE(whileOpen.join('\n').contains(QLatin1String("Binding loop"))) << whileOpen.join('\n').toStdString();
    }
    const QStringList atClose = QmlWarningWatch::takeWarnings();
    EXPECT_TRUE(atClose.join('\n').contains(QLatin1String("TypeError"))) << atClose.join('\n').toStdString();
}

TEST(QmlWarningWatch, TellsQmlWarningsFromOtherMessages)
{
    struct Case {
        QtMsgType type;
        const char* category;
        const char* file;
        const char* message;
        bool isQml;
    };
    // A warning counts through its category (js, qt.qml, qt.quick, connection) or through a QML
    // file or Qt Quick type in its text. An information message from a Qt Quick category, a
    // console.log debug message from a QML file, a platform plugin's warning and a C++ warning
    // whose text only contains ".qml" do not count.
    const Case cases[] = {
        {QtWarningMsg, "default", "qrc:/qt/qml/Vuruvizid/Security/SecurityHomePage.qml",
         "qrc:/qt/qml/Vuruvizid/Security/SecurityHomePage.qml:36: TypeError: Cannot read property 'glowColor' of null",
         true},
        {QtWarningMsg, "default", nullptr,
         "qrc:/qt/qml/Vuruvizid/Design/GradientShadowCircleView.qml:34:5: QML Item: Binding loop detected for "
         "property \"width\"",
         true},
        {QtWarningMsg, "js", nullptr, "a console.warn from a page", true},
        {QtWarningMsg, "qt.qml.context", nullptr, "unknown context property", true},
        {QtWarningMsg, "default", nullptr,
         "QQuickItem: Cannot set activeFocusOnTab to false once item is the active focus item.", true},
        {QtWarningMsg, "qt.core.qobject.connect", nullptr, "QObject::disconnect: Unexpected nullptr parameter", true},
        {QtWarningMsg, "qt.quick.dirty", nullptr, "a Qt Quick category's warning", true},
        {QtInfoMsg, "qt.quick.dirty", nullptr, "a Qt Quick category's information", false},
        {QtDebugMsg, "default", "qrc:/Main.qml", "qrc:/Main.qml:3: a console.log", false},
        {QtWarningMsg, "qt.qpa.xcb", "qxcbconnection.cpp", "XInput extension missing", false},
        {QtWarningMsg, "default", "FileTreeWalker.cpp", "cannot read /home/user/notes.qml.bak", false},
    };
    // Streaming the message names the case that failed.
    for (const Case& item : cases)
        EXPECT_EQ(QmlWarningWatch::isQmlWarning(item.type, item.category, item.file, QString::fromUtf8(item.message)),
                  item.isQml)
            << item.message;
}
