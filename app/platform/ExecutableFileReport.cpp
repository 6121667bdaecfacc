/*
 * Describes a program file without executing it: read opens it as a regular file, takes size and
 * permission bits from fstat, decodes the ELF identification and machine from the first 20 bytes,
 * then hashes the whole file with SHA-256; text renders these facts as lines.
 */
#include "platform/ExecutableFileReport.h"

#include "platform/RegularFileReader.h"

#include <QCryptographicHash>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Maps the ELF header's machine number to a name; numbers not listed read as "unknown", while text
// still prints the number beside it.
QString nameOfMachine(int machine)
{
    switch (machine) {
    case 3: return QStringLiteral("x86");
    case 8: return QStringLiteral("MIPS");
    case 20: return QStringLiteral("PowerPC");
    case 21: return QStringLiteral("PowerPC64");
    case 22: return QStringLiteral("S/390");
    case 40: return QStringLiteral("ARM");
    case 62: return QStringLiteral("x86-64");
    case 183: return QStringLiteral("AArch64");
    case 243: return QStringLiteral("RISC-V");
    default: return QStringLiteral("unknown");
    }
}

} // namespace

std::optional<ExecutableFileReport> ExecutableFileReport::read(const QString& path, QString* error)
{
    // The library folder can be chosen from outside: a FIFO or device put
    // there in place of a library must not hold the diagnostics up.
    platform::RegularFileRead refused;
    const int fd = platform::openRegularFile(path, platform::LinkHandling::follow, &refused);
    if (fd < 0) {
        if (error)
            *error = refused.message();
        return std::nullopt;
    }
    QFile file;
    struct stat status {};
    // Once open succeeds, QFile owns the descriptor and closes it; until then it is closed by
    // hand.
    if (::fstat(fd, &status) != 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        if (error)
            *error = QStringLiteral("cannot read %1").arg(path);
        return std::nullopt;
    }
    ExecutableFileReport report;
    report.size = status.st_size;
    report.mode = status.st_mode & 07777;

    // peek leaves the read position at 0, so the hash below still covers the file from its first
    // byte.
    const QByteArray header = file.peek(20);
    // Byte 4 is the class (1 for 32-bit, 2 for 64-bit) and byte 5 the byte order (1 little, 2
    // big); any other value, or a file under 20 bytes, is reported as not ELF.
    if (header.size() >= 20 && header.startsWith("\x7f" "ELF")
        && (header[4] == 1 || header[4] == 2) && (header[5] == 1 || header[5] == 2)) {
        report.elfClass = header[4] == 1 ? 32 : 64;
        const bool little = header[5] == 1;
        report.byteOrder = little ? QStringLiteral("little-endian") : QStringLiteral("big-endian");
        // The machine field is bytes 18 and 19: in a little-endian file the bytes 3E 00 give
        // 0x003E, that is 62, "x86-64".
        const auto low = static_cast<unsigned char>(header[little ? 18 : 19]);
        const auto high = static_cast<unsigned char>(header[little ? 19 : 18]);
        report.machine = high << 8 | low;
        report.machineName = nameOfMachine(report.machine);
    }

    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file)) {
        if (error)
            *error = file.errorString();
        return std::nullopt;
    }
    report.sha256 = QString::fromLatin1(hash.result().toHex());
    return report;
}

QString ExecutableFileReport::text(const QString& path) const
{
    QString lines = QStringLiteral("Executable=%1\nSize=%2 bytes\nMode=%3\nSHA-256=%4\n")
                        .arg(path)
                        .arg(size)
                        .arg(QString::number(mode, 8))
                        .arg(sha256);
    if (elfClass)
        lines += QStringLiteral("Format=ELF %1-bit %2\nMachine=%3 (%4)\n")
                     .arg(*elfClass)
                     .arg(byteOrder, machineName)
                     .arg(machine);
    else
        lines += QStringLiteral("Format=not an ELF file\n");
    return lines;
}
