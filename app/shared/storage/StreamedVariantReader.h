#pragma once

#include <QByteArray>
#include <QDataStream>
#include <QString>
#include <QVariant>

#include <optional>

// Reads a value the settings file keeps in QDataStream form (@Variant(...),
// @DateTime(...)), which anyone who can write the file controls.
//
// QDataStream's own reader calls itself once per level of a nested list, map
// or variant, so a value nested a few hundred thousand levels deep (well
// under the file's size bound) overflows the stack, and it opens the file a
// time zone's name leads to, so "../" in that name can wait for ever on a
// FIFO. The bytes are therefore walked first, without recursion, and handed
// to QDataStream only when the value:
// - nests at most maximumDepth levels;
// - holds every element it declares (a count far beyond the bytes, or a
//   stream cut short, is damage);
// - is made only of types whose reading is bounded: numbers, texts, bytes,
//   dates and times, URLs, locales, UUIDs, geometry, regular expressions,
//   JSON and CBOR (parsed by Qt within its own depth limit), and the lists,
//   maps and pairs of these. Anything else (pictures and other GUI types, an
//   easing curve, whose stream form carries a function address, types of
//   other programs) is refused;
// - names only time zones inside the system's zone folder.
// Otherwise nothing is decoded and the reason is given.
class StreamedVariantReader {
public:
    static constexpr int maximumDepth = 64;

    struct Result {
        std::optional<QVariant> value; // none when the value cannot be read safely
        QString problem;               // why, when it cannot
    };

    static Result read(const QByteArray& streamed, QDataStream::Version version);
};
