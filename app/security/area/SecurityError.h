#pragma once

#include <QString>

#include <exception>

// The Security area's own failures, as the security screens name them.
enum class SecurityError { scannerNotConfigured, scanFailed, fixFailed, malwareScannerNotInitialized };

// The text the screens show for each case, in the user's language.
QString securityErrorText(SecurityError error);

// The set-up failure text for an error of the malware scanner's start: what
// went wrong and what the user can do about it.
QString initializationErrorMessage(const std::exception& error);
