#pragma once

#include <QByteArray>

namespace testsupport {

// The text after "key=" in the settings file for a value nested `levels`
// deep, a list of one list of … of one number, as QSettings writes a
// streamed value (@Variant, Qt 4's stream form, each byte an escape). A level
// takes 18 bytes of text, so 200,000 levels (3.6 MB) stay under the file's
// size bound, far deeper than QDataStream's reader can follow on a stack.
inline QByteArray deeplyNestedSettingsValue(int levels)
{
    const auto escaped = [](quint32 number) {
        QByteArray text;
        for (int shift = 24; shift >= 0; shift -= 8) {
            const int byte = int((number >> shift) & 0xFF);
            text += byte == 0 ? QByteArray("\\0") : "\\x" + QByteArray::number(byte, 16);
        }
        return text;
    };
    constexpr quint32 listType = 9;
    constexpr quint32 intType = 2;
    const QByteArray level = escaped(listType) + escaped(1);
    QByteArray text = "@Variant(";
    text.reserve(text.size() + level.size() * levels + 20);
    for (int index = 1; index < levels; ++index)
        text += level;
    return text + escaped(intType) + escaped(7) + ')';
}

} // namespace testsupport
