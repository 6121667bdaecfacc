/*
 * Counts grapheme clusters by stepping a boundary finder from the start, one per boundary reached;
 * the UTF-8 overload converts first.
 */
#include "shared/formatting/CharacterCount.h"

#include <QTextBoundaryFinder>

qsizetype characterCount(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

qsizetype characterCount(std::string_view utf8)
{
    return characterCount(QString::fromUtf8(utf8.data(), qsizetype(utf8.size())));
}
