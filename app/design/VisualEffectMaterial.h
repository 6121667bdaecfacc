#pragma once

#include "design/Backdrop.h"

#include <QColor>
#include <QObject>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// The frosted materials the screens ask for, with the platform's raw values,
// and the translucent look that stands in for each here: how far the backdrop
// is blurred and which tint lies over it (dark appearance).
class VisualEffectMaterial : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    enum Material { Titlebar = 3, Menu = 5, Popover = 6, Sidebar = 7, HeaderView = 10, Sheet = 11,
                    WindowBackground = 12, HudWindow = 13, FullScreenUI = 15, ToolTip = 17,
                    ContentBackground = 18, UnderWindowBackground = 21, UnderPageBackground = 22 };
    Q_ENUM(Material)

    enum BlendingMode { BehindWindow = 0, WithinWindow = 1 };
    Q_ENUM(BlendingMode)

    struct Look {
        double blurRadius;
        QColor tint;
        // A faint light rim, as the material's edge catches light.
        QColor rim;
        bool operator==(const Look&) const = default;
    };

    explicit VisualEffectMaterial(QObject* parent = nullptr);

    static Look look(Material material);

    Q_INVOKABLE double blurRadius(int material) const { return look(Material(material)).blurRadius; }
    Q_INVOKABLE QColor tint(int material) const { return look(Material(material)).tint; }
    Q_INVOKABLE QColor rim(int material) const { return look(Material(material)).rim; }
    // What names the item a frosted view at `item` blurs (see Backdrop), or
    // null for a plain tint.
    Q_INVOKABLE Backdrop* backdropOwnerFor(QQuickItem* item) const;
};
