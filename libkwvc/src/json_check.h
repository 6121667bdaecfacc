// Whether a text is JSON, decided in one pass that builds nothing.
//
// The automatic body mode only needs a yes or no to choose the Content-Type
// of a part; parsing it into a tree cost seconds and more than twenty times
// the part's size for large ones. This check allocates nothing, keeps its
// nesting on a 256-byte bitmap and accepts exactly what the JSON library
// (jansson) accepts with its default flags, so both agree on every text:
//   - one object or array at the top, nothing but blanks (space, tab, CR,
//     LF) around it; a bare number, string or literal is not a JSON text;
//   - at most 2048 levels of nesting;
//   - strings of valid UTF-8 without raw control characters, with valid
//     escapes, paired surrogates and no \u0000;
//   - integers that fit in 64 signed bits and reals that do not overflow a
//     double (underflow is accepted).
// One difference, on purpose: a NUL byte is never part of a JSON text here,
// while the JSON library drops one that directly follows a number or a
// literal ("[1\0,2]"); such a part goes out as binary.
#pragma once

#include <cstddef>

constexpr int KWVC_JSON_MAX_DEPTH = 2048;

bool kwvc_json_check(const char *text, size_t length);
