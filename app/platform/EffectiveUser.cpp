/*
 * Reports the effective user id; root is user id 0.
 */
#include "platform/EffectiveUser.h"

#include <unistd.h>

namespace platform {

unsigned effectiveUserId()
{
    return ::geteuid();
}

bool runsAsRoot()
{
    return effectiveUserId() == 0;
}

} // namespace platform
