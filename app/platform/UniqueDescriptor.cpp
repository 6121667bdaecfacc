/*
 * Closes the owned descriptor when destroyed; -1, which a move also leaves behind, closes nothing.
 */
#include "platform/UniqueDescriptor.h"

#include <unistd.h>

namespace platform {

UniqueDescriptor::~UniqueDescriptor()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

} // namespace platform
