#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

// The newest release an update feed offers: its version and the page to
// download it from. The application only informs; it never runs what it
// would download.
struct AppcastItem {
    QString title;
    QString version;
    QUrl downloadPage;

    // The item of the highest version in an RSS feed; nothing when the feed
    // holds no item with a version and an https page.
    static std::optional<AppcastItem> newestIn(const QByteArray& feed);
    // Compares dotted versions numerically ("1.10" > "1.9"); missing parts are 0.
    static int compareVersions(const QString& left, const QString& right);
};
