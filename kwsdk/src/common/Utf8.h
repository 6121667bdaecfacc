#pragma once

#include <string_view>

namespace kwsdk {

// True when the bytes are well-formed UTF-8 (no overlong forms, no
// surrogates). File names are bytes: one that is not UTF-8 must still be
// handled, only stored in a form that JSON can carry.
bool isValidUtf8(std::string_view text);

} // namespace kwsdk
