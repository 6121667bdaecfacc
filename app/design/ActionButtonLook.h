#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "design/ActionButtonState.h"
#include "design/ActionButtonStyle.h"

#include <optional>

// Everything the action button draws, worked out from its style, its state and
// the pointer: size, panel fill, drop shadow, glow, opacities and whether it
// takes input. QML binds the inputs and draws the outputs; tests read the table.
class ActionButtonLook : public QObject {
    Q_OBJECT
    QML_ELEMENT

public:
    using Style = ActionButtonStyle::Value;
    using State = ActionButtonState::Value;

private:
    // Size style of the button.
    Q_PROPERTY(ActionButtonStyle::Value style READ style WRITE setStyle NOTIFY changed)
    // Disabled, normal or in progress; only normal takes clicks, hover and press.
    Q_PROPERTY(ActionButtonState::Value buttonState READ buttonState WRITE setButtonState NOTIFY changed)
    // Pointer over the button (kept by the view, only updated in the normal state).
    Q_PROPERTY(bool hovered READ hovered WRITE setHovered NOTIFY changed)
    // Pointer pressed on the button.
    Q_PROPERTY(bool pressed READ pressed WRITE setPressed NOTIFY changed)
    // Whether the caller gave a loader view.
    Q_PROPERTY(bool hasLoader READ hasLoader WRITE setHasLoader NOTIFY changed)
    // Replaces the style's minimum width when positive.
    Q_PROPERTY(double customMinWidth READ customMinWidth WRITE setCustomMinWidth NOTIFY changed)
    // Replaces the style's height when positive.
    Q_PROPERTY(double customHeight READ customHeight WRITE setCustomHeight NOTIFY changed)

    // Minimum width of the button.
    Q_PROPERTY(double minimumWidth READ minimumWidth NOTIFY changed)
    // Fixed height of the button.
    Q_PROPERTY(double height READ height NOTIFY changed)
    // Corner radius of panel and border.
    Q_PROPERTY(double cornerRadius READ cornerRadius NOTIFY changed)
    // One of the four glow styles.
    Q_PROPERTY(bool isGlowStyle READ isGlowStyle NOTIFY changed)
    // Fill of the panel over the frosted backdrop.
    Q_PROPERTY(QColor fillColor READ fillColor NOTIFY changed)
    // Opacity of the whole composition.
    Q_PROPERTY(double opacity READ opacity NOTIFY changed)
    // Opacity of the title text.
    Q_PROPERTY(double titleOpacity READ titleOpacity NOTIFY changed)
    // Whether the loader shows before the title.
    Q_PROPERTY(bool showsLoader READ showsLoader NOTIFY changed)
    // Whether the button reacts to clicks, hover and press.
    Q_PROPERTY(bool interactive READ interactive NOTIFY changed)
    // Accessibility hint: "In progress" while working.
    Q_PROPERTY(QString accessibilityHint READ accessibilityHint NOTIFY changed)

    // Milliseconds over which the last change animates: hover 150, press 80, state and style 0.
    Q_PROPERTY(int transitionDuration READ transitionDuration NOTIFY changed)

    Q_PROPERTY(bool showsShadow READ showsShadow NOTIFY changed)
    Q_PROPERTY(double shadowRadius READ shadowRadius NOTIFY changed)
    Q_PROPERTY(double shadowOpacity READ shadowOpacity NOTIFY changed)
    Q_PROPERTY(double shadowBlur READ shadowBlur NOTIFY changed)
    Q_PROPERTY(double shadowOffsetY READ shadowOffsetY NOTIFY changed)

    Q_PROPERTY(bool showsGlow READ showsGlow NOTIFY changed)
    Q_PROPERTY(double glowRadius READ glowRadius NOTIFY changed)
    Q_PROPERTY(QColor glowColor READ glowColor NOTIFY changed)
    Q_PROPERTY(double glowOpacity READ glowOpacity NOTIFY changed)
    Q_PROPERTY(double glowBlur READ glowBlur NOTIFY changed)

public:
    struct Metrics {
        double minimumWidth;
        double height;
        double cornerRadius;
        bool glow;
        double shadowRadius;
        double glowRadius;
    };
    static Metrics metrics(Style style);

    static constexpr double titleFontSize = 15;
    static constexpr double titleLineHeight = 30;
    static constexpr double padding = 20;
    static constexpr double spacing = 10;
    static constexpr double loaderSize = 18;
    static constexpr int hoverAnimationMs = 150;
    static constexpr int pressAnimationMs = 80;

    explicit ActionButtonLook(QObject* parent = nullptr);

    Style style() const { return m_style; }
    void setStyle(Style style);
    State buttonState() const { return m_state; }
    void setButtonState(State state);
    bool hovered() const { return m_hovered; }
    void setHovered(bool hovered);
    bool pressed() const { return m_pressed; }
    void setPressed(bool pressed);
    bool hasLoader() const { return m_hasLoader; }
    void setHasLoader(bool hasLoader);
    double customMinWidth() const { return m_customMinWidth; }
    void setCustomMinWidth(double width);
    double customHeight() const { return m_customHeight; }
    void setCustomHeight(double height);

    double minimumWidth() const;
    double height() const;
    double cornerRadius() const { return metrics(m_style).cornerRadius; }
    bool isGlowStyle() const { return metrics(m_style).glow; }
    QColor fillColor() const;
    double opacity() const { return m_state == ActionButtonState::Disabled ? 0.5 : 1; }
    double titleOpacity() const { return m_state == ActionButtonState::InProgress ? 0.85 : 1; }
    bool showsLoader() const { return m_style == ActionButtonStyle::Normal && m_state == ActionButtonState::InProgress && m_hasLoader; }
    bool interactive() const { return m_state == ActionButtonState::Normal; }
    QString accessibilityHint() const;

    int transitionDuration() const { return m_transitionDuration; }

    bool showsShadow() const { return isGlowStyle() && m_state == ActionButtonState::Normal; }
    double shadowRadius() const { return metrics(m_style).shadowRadius; }
    double shadowOpacity() const;
    double shadowBlur() const;
    double shadowOffsetY() const;

    bool showsGlow() const { return isGlowStyle() && m_state != ActionButtonState::Disabled; }
    double glowRadius() const { return metrics(m_style).glowRadius; }
    QColor glowColor() const;
    double glowOpacity() const;
    double glowBlur() const;

    // The rules of input: only the normal state records hover; the end of a
    // press always clears it.
    Q_INVOKABLE void pointerHovered(bool inside);
    Q_INVOKABLE void pointerPressed(bool down);

signals:
    void changed();

private:
    template<typename T>
    void assign(T& field, T value, int transitionDuration = 0);

    Style m_style = ActionButtonStyle::Normal;
    State m_state = ActionButtonState::Normal;
    bool m_hovered = false;
    bool m_pressed = false;
    bool m_hasLoader = false;
    double m_customMinWidth = 0;
    double m_customHeight = 0;
    int m_transitionDuration = 0;
};
