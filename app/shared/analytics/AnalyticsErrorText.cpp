#include "shared/analytics/AnalyticsErrorText.h"

#include <QRegularExpression>

namespace analyticserrortext {

namespace {

const QString pathMark = QStringLiteral("<path>");

} // namespace

QString withoutPaths(QString message, const QString& homeFolder)
{
    // The home folder first: a space in its name would split it into words.
    if (homeFolder.size() > 1)
        message.replace(homeFolder, pathMark);
    // Quotes, brackets and angle brackets end a word: a path quoted or in
    // parentheses keeps them around its mark.
    static const QRegularExpression pathWord(QStringLiteral(R"([^\s"'`()\[\]<>]*/[^\s"'`()\[\]<>]*)"));
    message.replace(pathWord, pathMark);
    static const QRegularExpression repeatedMarks(QStringLiteral("(?:<path>){2,}"));
    message.replace(repeatedMarks, pathMark);
    return message;
}

} // namespace analyticserrortext
