#pragma once

#include "popover/MenuPopoverStorageModel.h"
#include "shared/async/PublishedValue.h"

// What the storage page asks of its service. Both actions return at once;
// their work shows only through the model, published on the main thread. A
// new subscriber gets the current model first.
class MenuPopoverStorageService {
public:
    virtual ~MenuPopoverStorageService() = default;

    virtual Publisher<MenuPopoverStorageModel> modelPublisher() const = 0;
    // Starts a scan, replacing a running one.
    virtual void startScan(StorageScanMode mode) = 0;
    // Cleans one step in the popover, replacing a cleaning of it that runs.
    virtual void fix(StorageStepID step) = 0;
    // False when cleaning happens in the main window's review instead, where
    // the user sees and chooses what is deleted: the page then opens it.
    virtual bool cleansInPlace() const = 0;
};
