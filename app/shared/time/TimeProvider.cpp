/*
 * Reads the system clock through Date::now on each call; nothing is cached.
 */
#include "shared/time/TimeProvider.h"

Date TimeProvider::now() const
{
    return Date::now();
}
