// One QML snippet shown in a window for the design components' tests.
#pragma once

#include "design/DesignSystem.h"

#include "support/QtTestLoop.h"
#include "support/window/HiddenPainting.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

// Shows one QML snippet in a window, with the design module imported, and
// gives access to its named items and to the warnings QML reported.
class ComponentHarness {
public:
    // `pragmas` go before the imports (e.g. "pragma ComponentBehavior: Bound").
    explicit ComponentHarness(const QByteArray& body, const QByteArray& pragmas = {})
    {
        DesignSystem::prepareEngine(*m_view.engine());
        QObject::connect(m_view.engine(), &QQmlEngine::warnings, [this](const QList<QQmlError>& errors) {
            for (const QQmlError& error : errors)
                m_warnings.append(error.toString());
        });
        const QByteArray source = pragmas + "\nimport QtQuick\nimport Vuruvizid.Design\nItem {\n width: 800; height: 600\n"
                                  + body + "\n}\n";
        QQmlComponent component(m_view.engine());
        component.setData(source, QUrl(QStringLiteral("qrc:/harness/Harness.qml")));
        m_root.reset(qobject_cast<QQuickItem*>(component.create()));
        if (!m_root) {
            ADD_FAILURE() << component.errorString().toStdString();
            return;
        }
        m_root->setParentItem(m_view.contentItem());
        m_view.resize(800, 600);
        m_view.show();
        testsupport::waitUntil([this] { return m_view.isExposed(); });
        testsupport::processEventsFor(std::chrono::milliseconds(50));
    }

    QQuickItem* item(const char* name) const
    {
        auto* found = qobject_cast<QQuickItem*>(object(name));
        EXPECT_TRUE(found) << name;
        return found;
    }
    QObject* object(const char* name) const { return m_root ? objectUnder(m_root.get(), name) : nullptr; }
    // Looked for among what the items own (a popup's content is drawn
    // elsewhere), then along the items as drawn with what each owns: an item
    // a delegate model made is drawn under its loader but owned by the model.
    static QObject* objectUnder(QQuickItem* root, const char* name)
    {
        const QString wanted = QString::fromLatin1(name);
        if (QObject* owned = root->findChild<QObject*>(wanted))
            return owned;
        for (QQuickItem* item : testsupport::itemsUnder(root)) {
            if (item->objectName() == wanted)
                return item;
            if (QObject* owned = item->findChild<QObject*>(wanted, Qt::FindDirectChildrenOnly))
                return owned;
        }
        return nullptr;
    }
    void click(QQuickItem* target, QPointF local = {-1, -1})
    {
        if (local.x() < 0)
            local = QPointF(target->width() / 2, target->height() / 2);
        QTest::mouseClick(&m_view, Qt::LeftButton, {}, target->mapToScene(local).toPoint());
        testsupport::processEventsFor(std::chrono::milliseconds(30));
    }
    QQuickView& view() { return m_view; }
    QStringList warnings() const { return m_warnings; }
    QQuickItem* root() const { return m_root.get(); }

private:
    QQuickView m_view;
    std::unique_ptr<QQuickItem> m_root;
    QStringList m_warnings;
};
