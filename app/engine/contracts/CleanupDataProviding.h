#pragma once

#include "shared/async/PublishedValue.h"
#include "shared/model/GroupedCleanupSnapshot.h"

#include <vector>

// The read-only source of cleanup findings for the three review screens,
// implemented by the dashboard's and the Cleanup page's shared view models.
// A review screen reads the group lists when it is built and again whenever
// the matching version publisher emits a value that differs from the one
// before; each publisher gives its current value to a new subscriber first.
class CleanupDataProviding {
public:
    virtual ~CleanupDataProviding() = default;

    virtual const std::vector<GroupedCleanupSnapshot::Group>& junkGroups() const = 0;
    virtual int junkVersion() const = 0;
    virtual Publisher<int> junkVersionPublisher() const = 0;
    virtual const std::vector<GroupedCleanupSnapshot::DuplicateGroup>& duplicateGroups() const = 0;
    virtual int duplicateVersion() const = 0;
    virtual Publisher<int> duplicateVersionPublisher() const = 0;
    virtual const std::vector<GroupedCleanupSnapshot::Group>& largeOldGroups() const = 0;
    virtual int largeOldVersion() const = 0;
    virtual Publisher<int> largeOldVersionPublisher() const = 0;
};
