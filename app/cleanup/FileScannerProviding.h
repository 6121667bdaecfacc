#pragma once

#include "cleanup/FileScannerScanResult.h"
#include "shared/async/CancellationToken.h"

#include <QCoroTask>

// The one operation of the three cleanup scanners. Never fails; a cancelled
// token makes it return FileScannerScanResult::cancelled().
class FileScannerProviding {
public:
    virtual ~FileScannerProviding() = default;
    virtual QCoro::Task<FileScannerScanResult> scan(CancellationToken token) = 0;
};
