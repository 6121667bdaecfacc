/*
 * Splits a card subtitle around its highlighted word so it can be drawn as three plain parts.
 */
#include "DashboardCardSubtitle.h"

qsizetype DashboardCardSubtitle::wordStart() const
{
    // No word, or an empty one, means there is no highlight.
    if (!highlightedWord || highlightedWord->isEmpty())
        return -1;
    const QString& word = *highlightedWord;
    // Walks each occurrence and keeps the first that stands as a whole word, bounded by the
    // string's ends or by characters that are not letters or digits. E.g. "threat" inside "threats
    // found" is skipped, because a letter follows it.
    for (qsizetype at = description.indexOf(word); at >= 0; at = description.indexOf(word, at + 1)) {
        const qsizetype end = at + word.size();
        const bool startsWord = at == 0 || !description.at(at - 1).isLetterOrNumber();
        const bool endsWord = end == description.size() || !description.at(end).isLetterOrNumber();
        if (startsWord && endsWord)
            return at;
    }
    return -1;
}

QString DashboardCardSubtitle::before() const
{
    const qsizetype at = wordStart();
    return at < 0 ? description : description.left(at);
}

QString DashboardCardSubtitle::highlighted() const
{
    return wordStart() < 0 ? QString() : *highlightedWord;
}

QString DashboardCardSubtitle::after() const
{
    const qsizetype at = wordStart();
    // Skips past the word by its size; wordStart is computed again in each getter.
    return at < 0 ? QString() : description.mid(at + highlightedWord->size());
}

QVariant DashboardCardSubtitle::highlightedRole() const
{
    return highlightedColor ? QVariant::fromValue(*highlightedColor) : QVariant();
}
