/*
 * Creates the process-wide centre on first use and shares it thereafter.
 */
#include "notifications/InAppNotificationCenter.h"

InAppNotificationCenter& InAppNotificationCenter::defaultCenter()
{
    static InAppNotificationCenter center;
    return center;
}
