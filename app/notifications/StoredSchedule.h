#pragma once

#include "notifications/NotificationRequest.h"
#include "shared/model/Date.h"

#include <QByteArray>

#include <optional>
#include <vector>

// The notification schedule's file: a JSON list of the pending notices, each
// {"identifier", "title", "body", "categoryIdentifier", "fireDate"}. The
// file is the application's own but may have been edited or damaged; one
// bad entry must not keep the others from being armed.
namespace storedschedule {

struct Entry {
    NotificationRequest request;
    Date fireDate;
};

struct Reading {
    // Nothing when the file is not a list at all.
    std::optional<std::vector<Entry>> entries;
    // The list's items that were not readable entries, left out.
    int skipped = 0;
};

Reading read(const QByteArray& contents);
QByteArray written(const std::vector<Entry>& entries);

} // namespace storedschedule
