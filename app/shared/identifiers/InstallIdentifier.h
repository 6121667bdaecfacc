#pragma once

#include "shared/storage/UserDefaultsAbstracting.h"

#include <QString>

// The installation's identifier, shared by the sign-in's token parameters,
// the partner-tracking record and analytics: the one stored under
// "installId", or a new upper-case UUID that is stored there first, so
// whichever of them runs first fixes it for the installation.
QString installIdentifier(UserDefaultsAbstracting& userDefaults);
