#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The rules of the list header's bulk-action button: its label, its look by
// state, and its shadow and glow. The button's QML sets the inputs and draws
// the outputs.
class SecurityActionDropdownLook : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(int selectedCount MEMBER m_selectedCount NOTIFY changed)
    Q_PROPERTY(bool isProcessing MEMBER m_isProcessing NOTIFY changed)
    // Shown while processing instead of "Processing...", followed by "...".
    Q_PROPERTY(QString processingActionName MEMBER m_processingActionName NOTIFY changed)
    Q_PROPERTY(bool isEnabled MEMBER m_isEnabled NOTIFY changed)
    Q_PROPERTY(bool isHovered MEMBER m_isHovered NOTIFY changed)
    Q_PROPERTY(bool isPressed MEMBER m_isPressed NOTIFY changed)

    Q_PROPERTY(bool isActionable READ isActionable NOTIFY changed)
    Q_PROPERTY(VisualState visualState READ visualState NOTIFY changed)
    Q_PROPERTY(QString labelText READ labelText NOTIFY changed)
    Q_PROPERTY(QColor borderColor READ borderColor NOTIFY changed)
    Q_PROPERTY(double opacity READ opacity NOTIFY changed)
    Q_PROPERTY(double shadowOpacity READ shadowOpacity NOTIFY changed)
    Q_PROPERTY(double shadowBlur READ shadowBlur NOTIFY changed)
    Q_PROPERTY(double shadowOffset READ shadowOffset NOTIFY changed)
    Q_PROPERTY(double glowOpacity READ glowOpacity NOTIFY changed)
    Q_PROPERTY(double glowBlur READ glowBlur NOTIFY changed)

public:
    enum class VisualState { Normal, Hovered, Disabled, Processing };
    Q_ENUM(VisualState)

    using QObject::QObject;

    bool isActionable() const { return !m_isProcessing && m_isEnabled && m_selectedCount >= 1; }
    VisualState visualState() const;
    QString labelText() const;
    QColor borderColor() const;
    double opacity() const { return visualState() == VisualState::Disabled ? 0.5 : 1.0; }
    double shadowOpacity() const;
    double shadowBlur() const;
    double shadowOffset() const;
    double glowOpacity() const;
    double glowBlur() const;

    // "999+" from 1000 upwards.
    static QString countText(int selectedCount);
    // "Take Action (" + the count text + ")", each piece translated alone.
    static QString takeActionText(int selectedCount);

signals:
    void changed();

private:
    // 0 not actionable, 1 pressed, 2 hovered, 3 otherwise.
    int effectColumn() const;

    int m_selectedCount = 0;
    bool m_isProcessing = false;
    QString m_processingActionName;
    bool m_isEnabled = true;
    bool m_isHovered = false;
    bool m_isPressed = false;
};
