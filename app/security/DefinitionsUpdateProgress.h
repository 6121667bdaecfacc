#pragma once

#include "shared/model/Date.h"

#include <QString>

#include <optional>

// A snapshot of a definitions update, handed to the progress observer.
struct DefinitionsUpdateProgress {
    int totalBytes = 0;
    int downloadedBytes = 0;
    std::optional<QString> currentFileName;
    bool isComplete = false;
    bool isInstalling = false;
    bool noUpdateAvailable = false;
    std::optional<Date> lastUpdateDate;
};
