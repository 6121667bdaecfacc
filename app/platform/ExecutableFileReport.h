#pragma once

#include <QString>

#include <optional>

// What can be said about a program file without running anything on it:
// size, permission bits, SHA-256, and for an ELF file its class, byte order
// and machine. Stands in for a code-signing tool's description.
struct ExecutableFileReport {
    qint64 size = 0;
    unsigned mode = 0;         // permission bits, for example 0755
    QString sha256;            // lower-case hexadecimal
    std::optional<int> elfClass; // 32 or 64; none when not an ELF file
    QString byteOrder;         // "little-endian" or "big-endian" for ELF
    int machine = 0;           // e_machine
    QString machineName;       // "x86-64", "AArch64", ...

    // Reads the file; none with `error` set when it cannot be read.
    static std::optional<ExecutableFileReport> read(const QString& path, QString* error = nullptr);
    // One "Key=value" line per fact, in the order of the fields.
    QString text(const QString& path) const;
};
