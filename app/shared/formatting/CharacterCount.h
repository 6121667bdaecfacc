#pragma once

#include <QString>

#include <string_view>

// The length of a text as a reader counts it: user-perceived characters
// (grapheme clusters), so "é" is one character whether it is stored as one
// code point or as "e" and a combining accent, and an emoji with its modifiers
// is one too. Byte and UTF-16 counts both disagree with that.
qsizetype characterCount(const QString& text);
qsizetype characterCount(std::string_view utf8);
