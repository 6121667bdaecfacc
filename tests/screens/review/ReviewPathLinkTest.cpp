/*
 * Checks that a PathLink placed over a clickable row shows its prefix and path as plain text, and
 * that a click on it emits its reveal signal without reaching the row's click area. A click
 * elsewhere on the row must still toggle the row. The test runs once for each click area in the
 * instantiation, a TapHandler and a MouseArea. Each run builds the row's QML, loads it into the
 * fixture's window and clicks at window coordinates.
 */
#include "design/DesignSystem.h"

#include "support/QtTestLoop.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

#include <memory>

// Links the statically built review plugin, so `import Vuruvizid.Review` in the row's source
// resolves.
Q_IMPORT_QML_PLUGIN(Vuruvizid_ReviewPlugin)

namespace {

// A selectable row with a file's path on it, its click area made either way
// a row may make it: a tap handler or a mouse area.
QByteArray rowWith(const char* clickArea)
{
    // The click area's text goes between the root's properties and the PathLink, so
    // `parent.toggles` inside it refers to the root Item.
    return QByteArray(R"(
import QtQuick
import Vuruvizid.Review
Item {
    width: 600; height: 70
    property int toggles: 0
    property var revealed: []
    )") + clickArea + R"(
    PathLink {
        objectName: "link"
        x: 100; y: 20; width: 300; height: 20
        prefix: "Location:"
        path: "/home/ada/<b>bold</b>.txt"
        onReveal: path => revealed = revealed.concat([path])
    }
})";
}

class ReviewPathLink : public testing::TestWithParam<const char*> {
protected:
    ReviewPathLink()
    {
        // Runs in the constructor, so the engine is prepared before load creates any component
        // from it.
        DesignSystem::prepareEngine(engine);
        window.resize(600, 70);
    }

    QQuickItem* load(const QByteArray& source)
    {
        QQmlComponent component(&engine);
        component.setData(source, QUrl(QStringLiteral("qrc:/test/Row.qml")));
        auto* row = qobject_cast<QQuickItem*>(component.create());
        // EXPECT rather than ASSERT, because this function returns a value; a null row is caught
        // by the test's ASSERT_NE.
        EXPECT_NE(row, nullptr) << component.errorString().toStdString();
        if (row)
            row->setParentItem(window.contentItem());
        window.show();
        // Gives the shown window time to lay out the row before any click.
        testsupport::processEventsFor(std::chrono::milliseconds(50));
        return row;
    }

    QQmlEngine engine;
    QQuickWindow window;
};

TEST_P(ReviewPathLink, AClickOnThePathRevealsAndDoesNotToggleTheRow)
{
    QQuickItem* row = load(rowWith(GetParam()));
    ASSERT_NE(row, nullptr);
    QQuickItem* link = row->findChild<QQuickItem*>(QStringLiteral("link"));
    ASSERT_NE(link, nullptr);
    QQuickItem* text = link->findChild<QQuickItem*>(QStringLiteral("pathLinkText"));
    ASSERT_NE(text, nullptr);
    // Shown as it is: a name that looks like markup is not markup.
    EXPECT_EQ(text->property("textFormat").toInt(), int(Qt::PlainText));
    EXPECT_EQ(text->property("text").toString(), QStringLiteral("Location: /home/ada/<b>bold</b>.txt"));

    // (200, 30) lies inside the link's area, x 100–400 and y 20–40.
    QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, QPoint(200, 30));
    EXPECT_TRUE(testsupport::waitUntil([&] { return !row->property("revealed").toStringList().isEmpty(); }));
    EXPECT_EQ(row->property("revealed").toStringList(), QStringList{QStringLiteral("/home/ada/<b>bold</b>.txt")});
    EXPECT_EQ(row->property("toggles").toInt(), 0);

    // Elsewhere on the row the click toggles it.
    QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, QPoint(500, 60));
    EXPECT_TRUE(testsupport::waitUntil([&] { return row->property("toggles").toInt() > 0; }));
    EXPECT_EQ(row->property("toggles").toInt(), 1);
    // Still one reveal, so the second click never reached the link.
    EXPECT_EQ(row->property("revealed").toStringList().size(), 1);
}

INSTANTIATE_TEST_SUITE_P(ClickAreas, ReviewPathLink,
                         testing::Values("TapHandler { onTapped: parent.toggles++ }",
                                         "MouseArea { anchors.fill: parent; onClicked: parent.toggles++ }"));

} // namespace
