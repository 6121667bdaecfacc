#pragma once

#include "design/DSColor.h"

#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace dashboardcards {

// A text with the colour role it is drawn in.
struct StyledText {
    QString text;
    DSColor::Text color = DSColor::Text::Text80;

    bool operator==(const StyledText&) const = default;
};

// A card text in the user's language. The English text is the key, except
// that the texts written for the Mac name the computer here: those keys are
// replaced through linuxTexts() before the lookup.
QString cardText(const char* english);

// Every card text that names the Mac, with the text shown on Linux instead.
// One table, so the replacements are easy to find and to check.
const std::vector<std::pair<QString, QString>>& linuxTexts();

// The shown form of an English key: its Linux replacement, or the key itself.
QString linuxForm(const QString& english);

} // namespace dashboardcards
