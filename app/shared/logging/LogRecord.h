#pragma once

#include "shared/logging/LogType.h"

#include <QString>

// One line handed to the log: what a test sink sees and what the journal gets.
struct LogRecord {
    LogType type = LogType::info;
    QString subsystem;
    QString category;
    QString message;
};
