#pragma once

#include <QColor>
#include <QGradientStops>
#include <QObject>
#include <QPointF>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The colour vocabulary of every screen: text roles per colour scheme, the
// paints of fills, strokes and glows, the two gradients, a few fixed
// translucent shades, and the hex parser through
// which every colour written as a string is made. Exposed to QML as a singleton.
class DSColor : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    // Panel and button background: #000A08 at 0.4.
    Q_PROPERTY(QColor shade40 READ shade40 CONSTANT)
    // White at 0.1.
    Q_PROPERTY(QColor white10 READ white10 CONSTANT)
    // White at 0.2.
    Q_PROPERTY(QColor white20 READ white20 CONSTANT)
    // The keyboard focus outline: the accent of the check boxes, #00F8CC.
    Q_PROPERTY(QColor focusRing READ focusRing CONSTANT)

public:
    enum class Text {
        Text100, Text90, Text80, Text70, Text60, Text50, TextBack, Subheader, SubheaderDark,
        Link, LinkHover, Button, Positive, Warning, Critical, Premium,
    };
    Q_ENUM(Text)

    enum class Gradient { MgrText1, BorderGradient };
    Q_ENUM(Gradient)

    // The fills, strokes and glows of the screens that are not text. A pair
    // named ...Start and ...End are the two stops of one gradient.
    enum class Paint {
        WindowBackground, PopoverBackground,
        CheckboxFillTop, CheckboxFillTopHovered, CheckboxFillBottom,
        CircleFill, ProgressTrack,
        AccentStart, AccentEnd, AccentGlow,
        MeterStart, MeterEnd, CpuSystemUsage, Shade80,
        CardGlowStart, CardGlowEnd, CardTint,
        SidebarSelectionStart, SidebarSelectionEnd, SidebarSheenStart, SidebarSheenEnd,
        RowHighlightStart, RowHighlightEnd,
        MenuBackground, BubbleBackground,
        DiagnosticPass, DiagnosticFail, DiagnosticNotice,
    };
    Q_ENUM(Paint)

    enum class ColorScheme { Light, Dark };
    Q_ENUM(ColorScheme)

    // A two-stop linear gradient; points are unit coordinates of the filled box.
    struct LinearGradient {
        QGradientStops stops;
        QPointF start;
        QPointF end;
        bool operator==(const LinearGradient&) const = default;
    };

    explicit DSColor(QObject* parent = nullptr);

    // Never fails: a wrong length gives opaque white, unreadable digits read as 0.
    static QColor fromHex(const QString& hex);
    static QColor themed(const QString& hex, double opacity);
    // Clear when the scheme's palette has no entry for the role.
    static QColor color(Text role, ColorScheme scheme);
    static QColor paint(Paint role);
    static LinearGradient gradient(Gradient gradient);
    static const LinearGradient& accentBorderGradient();
    static QColor shade40();
    static QColor white10();
    static QColor white20();
    static QColor focusRing();
    // The shade follows the stored "userTheme"; an absent key counts as "dark".
    static QColor themeShade20ForTheme(const QString& theme);
    static QColor themeShade20();
    static QString storedUserTheme();

    Q_INVOKABLE QColor hex(const QString& hex) const { return fromHex(hex); }
    Q_INVOKABLE QColor hexWithOpacity(const QString& hex, double opacity) const { return themed(hex, opacity); }
    Q_INVOKABLE QColor textColor(DSColor::Text role, DSColor::ColorScheme scheme = ColorScheme::Dark) const
    {
        return color(role, scheme);
    }
    Q_INVOKABLE QColor paintColor(DSColor::Paint role) const { return paint(role); }
    // { stops: [{position, color}], start: point, end: point } in unit coordinates, for QML gradients.
    Q_INVOKABLE QVariantMap gradientFor(DSColor::Gradient gradient) const;
    Q_INVOKABLE QVariantMap accentBorder() const;
    // Read each time, since the theme lives in the settings rather than here.
    Q_INVOKABLE QColor currentThemeShade20() const { return themeShade20(); }
    // A colour with a further opacity factor, as the platform's opacity modifier does.
    Q_INVOKABLE QColor withOpacity(const QColor& color, double opacity) const;

    // The colour a text's glyphs are drawn in. With a gradient the glyphs are
    // only its mask, so they are opaque white: the role and the opacity are
    // ignored (a translucent mask would dim the gradient's white end to grey).
    // Without one, the role's colour at `opacity`; without a role, the
    // foreground of the dark surroundings (white at 0.85).
    static QColor textFill(std::optional<Text> role, double opacity, bool hasGradient, ColorScheme scheme);
    // QML passes an absent role as undefined (or null).
    Q_INVOKABLE QColor textFillFor(const QVariant& role, double opacity, bool hasGradient,
                                   DSColor::ColorScheme scheme = ColorScheme::Dark) const;

    static QVariantMap toVariant(const LinearGradient& gradient);
};
