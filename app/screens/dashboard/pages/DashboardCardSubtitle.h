#pragma once

#include "design/DSColor.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The line under a result card's figure: a description with at most one word
// drawn in another colour ("3 threats found", "threats" in the warning colour).
struct DashboardCardSubtitle {
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(QString description MEMBER description)
    Q_PROPERTY(QString before READ before)
    Q_PROPERTY(QString highlighted READ highlighted)
    Q_PROPERTY(QString after READ after)
    // The highlighted word's colour role, or undefined.
    Q_PROPERTY(QVariant highlightedRole READ highlightedRole)

public:
    QString description;
    std::optional<QString> highlightedWord;
    std::optional<DSColor::Text> highlightedColor;

    // The description cut around the first whole occurrence of the word;
    // without one (or without the word in it) everything is `before`. The
    // parts are drawn as plain text side by side, never as markup.
    QString before() const;
    QString highlighted() const;
    QString after() const;
    QVariant highlightedRole() const;

    bool operator==(const DashboardCardSubtitle&) const = default;

private:
    qsizetype wordStart() const;
};

// One labelled figure of a card's back ("Memory", "8.2 GB"). Its identity is
// its label: two metrics with the same label are the same row of a list.
struct ScanMetric {
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(QString value MEMBER value)
    Q_PROPERTY(QString id READ id)

public:
    QString label;
    QString value;

    QString id() const { return label; }
    bool operator==(const ScanMetric&) const = default;
};
