#pragma once

#include "design/DSColor.h"

#include <QString>

#include <optional>

namespace dashboardcards {

// A text with the colour role it is drawn in.
struct StyledText {
    QString text;
    DSColor::Text color = DSColor::Text::Text80;

    bool operator==(const StyledText&) const = default;
};

// A card text in the user's language. The English text is the key, except
// that the texts written for the Mac name the computer here: those keys go
// through the application's one table (shared/formatting/LinuxWording.h)
// before the lookup.
QString cardText(const char* english);

} // namespace dashboardcards
