#pragma once

#include <QFont>
#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The type scale and the text rules of DSText: which font a text uses, how a
// wanted line height becomes extra line spacing, and when truncation moves to
// the middle. Inter stands in for the platform's system font.
class DSFont : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    // The family every text of the application is set in.
    Q_PROPERTY(QString family READ family CONSTANT)

public:
    enum class Heading { XxLarge, XLarge, Large, Medium, Small, XSmall, XxSmall };
    Q_ENUM(Heading)

    enum class Truncation { Head, Middle, Tail };
    Q_ENUM(Truncation)

    // The platform's body text: 13 points, regular.
    static constexpr double bodySize = 13;

    explicit DSFont(QObject* parent = nullptr);

    static QString family();
    static QFont systemFont(double pixelSize, QFont::Weight weight = QFont::Normal);
    static QFont headingFont(Heading heading);
    // An explicit size wins over the style; a weight alone leaves the body font.
    static QFont resolvedFont(std::optional<double> fontSize, std::optional<Heading> style,
                              std::optional<QFont::Weight> weight);
    // Spacing between lines: line height minus font size when both are given
    // (never negative), else the explicit spacing or 0.
    static double lineSpacing(std::optional<double> lineHeight, std::optional<double> fontSize,
                              std::optional<double> explicitSpacing);
    // Middle once the measured width is strictly above the threshold.
    static Truncation truncation(Truncation requested, std::optional<double> middleIfWiderThan,
                                 double containerWidth);
    // The fixed height of one line in Qt terms: the font's own line plus the spacing.
    static double lineHeightFor(const QFont& font, double spacing);

    // QML passes absent options as undefined (or null).
    Q_INVOKABLE QFont resolve(const QVariant& fontSize, const QVariant& style, const QVariant& weight) const;
    Q_INVOKABLE double spacing(const QVariant& lineHeight, const QVariant& fontSize, const QVariant& lineSpacing) const;
    Q_INVOKABLE int truncationFor(int requested, const QVariant& middleIfWiderThan, double containerWidth) const;
    Q_INVOKABLE double fixedLineHeight(const QFont& font, double spacing) const { return lineHeightFor(font, spacing); }
    Q_INVOKABLE QFont font(double pixelSize, int weight) const
    {
        return systemFont(pixelSize, QFont::Weight(weight));
    }
};
