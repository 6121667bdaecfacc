#pragma once

#include "shared/storage/StreamedVariantReader.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <optional>
#include <vector>

// The settings file's text, read and changed in memory in the INI format that
// QSettings wrote the file in, so that every file written before reads the
// same and QSettings can still read what is written now:
// - a key "a/b" lives as b= in the section [a]; keys without a group in
//   [General]; key names are escaped as QSettings escapes them (%XX, %UXXXX);
// - a byte array is @ByteArray(...), a date @DateTime(...) (the QDataStream
//   5.6 encoding), any other type but text, numbers and booleans
//   @Variant(...); text starting with "@" gets one more; a value with ; , or =
//   is quoted, control characters are backslash escapes;
// - ";" starts a comment.
// A streamed value is read only when that is safe (StreamedVariantReader);
// one that is not reads as nothing, with the reason, and stays in the file
// as it is until its key is written.
// A change rewrites only the lines of the key it changes: comments, blank
// lines, other sections and keys the application does not know stay as they
// were, byte for byte.
class SettingsIniDocument {
public:
    explicit SettingsIniDocument(const QByteArray& contents = {});

    // The value under `key`, as QSettings reads it (a list for an unquoted
    // value with commas), or why it cannot be read safely; nothing when the
    // file has no such key. When the key is there more than once, the last
    // one counts.
    std::optional<StreamedVariantReader::Result> storedValue(const QString& key) const;
    // The value under `key`; nothing when there is none or it cannot be read.
    std::optional<QVariant> value(const QString& key) const;
    bool contains(const QString& key) const;
    void setValue(const QString& key, const QVariant& value);
    void remove(const QString& key);

    QByteArray contents() const;

    // The encodings of one value (the text after "key=") and one key name.
    static QByteArray encodedValue(const QVariant& value);
    static StreamedVariantReader::Result decodedValue(const QByteArray& text);
    static QByteArray encodedKeyName(const QString& name);
    static QString decodedKeyName(const QByteArray& text);

private:
    // One logical line of the file with its line ending (a quoted value or
    // a backslash may carry it over several lines of text).
    struct Line {
        enum class Kind { other, section, entry };
        QByteArray raw;
        Kind kind = Kind::other;
        QString section; // the group this line belongs to ("" for General)
        QString key;     // entry: its name within the section
        QByteArray valueText;
    };

    static std::vector<Line> parse(const QByteArray& contents);
    const Line* lastEntry(const QString& key) const;
    // Where a new entry of `section` goes: after its last entry, or after
    // its header; nothing when the file has no such section.
    std::optional<size_t> insertionPoint(const QString& section) const;
    QByteArray lineEnding() const;
    static Line sectionHeader(const QString& section, const QByteArray& ending);
    // Whether text written after this line would be read as part of it.
    static bool takesInWhatFollows(const QByteArray& raw);

    std::vector<Line> m_lines;
};
