/*
 * Turns Security failures into text for the user. The area's own enum cases go through translation
 * under the "SecurityService" context. Start-up exceptions are matched against the scanner's error
 * type and spelled out with the path, function name or numeric code they carry, followed by a
 * hint.
 */
#include "security/area/SecurityError.h"

#include "security/MalwareScannerServiceError.h"

#include <QCoreApplication>

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("SecurityService", text);
}

QString signedCode(int32_t code)
{
    // Keeps the sign, so a code of -5 shows as "-5".
    return QString::number(code);
}

} // namespace

QString securityErrorText(SecurityError error)
{
    switch (error) {
    case SecurityError::scannerNotConfigured:
        return tr("Security scanner is not configured properly.");
    case SecurityError::scanFailed:
        return tr("Security scan failed. Please try again.");
    case SecurityError::fixFailed:
        return tr("Security fix failed. Please try again.");
    case SecurityError::malwareScannerNotInitialized:
        return tr("Malware scanner is not initialized. Please restart the application.");
    }
    // Reached only for a value outside the four listed cases, which yields an empty string.
    return {};
}

QString initializationErrorMessage(const std::exception& error)
{
    // Any other exception type falls back to its what() text after the "Initialization error: "
    // prefix.
    const auto* scannerError = dynamic_cast<const MalwareScannerServiceError*>(&error);
    if (!scannerError)
        return QStringLiteral("Initialization error: ") + QString::fromUtf8(error.what());

    using Case = MalwareScannerServiceError::Case;
    // Each case reads only the accessor that fits it: the library path and error for a failed
    // load, the function name for a missing export, and the numeric code for the engine,
    // definition and quarantine failures.
    switch (scannerError->errorCase()) {
    case Case::failedToLoadLibrary:
        return QStringLiteral("Failed to load dynamic library.\n\nPath: ") + scannerError->libraryPath()
            + QStringLiteral("\n\nError: ") + scannerError->error()
            + QStringLiteral("\n\nPlease ensure the malware scanner libraries are properly installed and accessible.");
    case Case::functionNotFound:
        return QStringLiteral("Required function '") + scannerError->functionName()
            + QStringLiteral("' not found in library.\n\nThe installed library may be incompatible or corrupted. "
                             "Please reinstall the malware scanner components.");
    case Case::failedToUpdateDefinitions:
        return QStringLiteral("Failed to update malware definitions.\n\nError code: ") + signedCode(scannerError->code())
            + QStringLiteral("\n\nCheck your network connection and definition server availability.");
    case Case::failedToInitializeAntimalwareEngine:
        return QStringLiteral("Failed to initialize antimalware engine.\n\nError code: ")
            + signedCode(scannerError->code())
            + QStringLiteral("\n\nCheck that definition files are present and valid in the malware definitions directory.");
    case Case::failedToCreateQuarantineHandle:
        return QStringLiteral("Failed to create quarantine handle.\n\nError code: ") + signedCode(scannerError->code())
            + QStringLiteral("\n\nCheck quarantine directory permissions and disk space.");
    case Case::notInitialized:
        return QStringLiteral("Malware scanner is not initialized. Please restart the application.");
    // Error cases without their own text use the error's description.
    default:
        return QStringLiteral("Initialization error: ") + scannerError->description();
    }
}
