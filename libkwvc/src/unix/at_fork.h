// Fork support: the library keeps working in the parent and the child.
#pragma once

void kwvc_fork_support(bool enabled);
