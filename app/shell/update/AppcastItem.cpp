/*
 * Parses an RSS update feed with a streaming XML reader. newestIn walks the document, hands each
 * item element to readItem, and keeps the item whose version compares highest. readItem fills the
 * title, version and download page from the item's children and drops items without a version or
 * an https link. compareVersions orders dotted numeric versions part by part.
 */
#include "shell/update/AppcastItem.h"

#include <QStringList>
#include <QXmlStreamReader>

namespace {

std::optional<AppcastItem> readItem(QXmlStreamReader& xml)
{
    AppcastItem item;
    while (xml.readNextStartElement()) {
        const QString name = xml.name().toString();
        if (name == QLatin1String("title")) {
            item.title = xml.readElementText().trimmed();
        } else if (name == QLatin1String("shortVersionString")
                   || (name == QLatin1String("version") && item.version.isEmpty())) {
            // A shortVersionString element always overwrites the version. A version element fills
            // it only while it is still empty, so when both are present the short string wins in
            // either order.
            item.version = xml.readElementText().trimmed();
        } else if (name == QLatin1String("link")) {
            item.downloadPage = QUrl(xml.readElementText().trimmed());
        } else if (name == QLatin1String("enclosure")) {
            // The enclosure's shortVersionString attribute only fills a version that is still
            // empty.
            for (const QXmlStreamAttribute& attribute : xml.attributes()) {
                if (attribute.name() == QLatin1String("shortVersionString") && item.version.isEmpty())
                    item.version = attribute.value().toString();
            }
            xml.skipCurrentElement();
        } else {
            xml.skipCurrentElement();
        }
    }
    // For example, an item whose link is http, or one with no version at all, is dropped.
    if (item.version.isEmpty() || item.downloadPage.scheme() != QLatin1String("https"))
        return std::nullopt;
    return item;
}

} // namespace

std::optional<AppcastItem> AppcastItem::newestIn(const QByteArray& feed)
{
    QXmlStreamReader xml(feed);
    std::optional<AppcastItem> newest;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement() || xml.name() != QLatin1String("item"))
            continue;
        const auto item = readItem(xml);
        // On equal versions the earlier item is kept, because only a strictly greater version
        // replaces it.
        if (item && (!newest || compareVersions(item->version, newest->version) > 0))
            newest = item;
    }
    // A truncated feed still yields the best item found before the cut; any other XML error
    // discards everything.
    if (xml.hasError() && xml.error() != QXmlStreamReader::PrematureEndOfDocumentError)
        return std::nullopt;
    return newest;
}

int AppcastItem::compareVersions(const QString& left, const QString& right)
{
    const QStringList leftParts = left.split(QLatin1Char('.'));
    const QStringList rightParts = right.split(QLatin1Char('.'));
    for (qsizetype index = 0; index < std::max(leftParts.size(), rightParts.size()); ++index) {
        // Non-numeric parts read as 0, so "1.3b" compares equal to "1.0".
        const qlonglong a = leftParts.value(index).toLongLong();
        const qlonglong b = rightParts.value(index).toLongLong();
        if (a != b)
            return a < b ? -1 : 1;
    }
    return 0;
}
