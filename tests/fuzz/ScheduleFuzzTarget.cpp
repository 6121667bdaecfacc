// The notification schedule's file over any bytes: it is either refused
// whole or read entry by entry, and what was read is written and read back
// the same, so a notice the file held is never lost by the next save.

#include "notifications/StoredSchedule.h"

#include <cstdint>
#include <cstdlib>

namespace {

bool same(const storedschedule::Entry& a, const storedschedule::Entry& b)
{
    return a.request == b.request
           && a.fireDate.secondsSinceReferenceDate() == b.fireDate.secondsSinceReferenceDate();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const storedschedule::Reading reading
        = storedschedule::read(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (!reading.entries)
        return 0;
    const storedschedule::Reading again = storedschedule::read(storedschedule::written(*reading.entries));
    if (!again.entries || again.skipped != 0 || again.entries->size() != reading.entries->size())
        std::abort();
    for (std::size_t index = 0; index < reading.entries->size(); ++index)
        if (!same((*reading.entries)[index], (*again.entries)[index]))
            std::abort();
    return 0;
}
