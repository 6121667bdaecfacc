// Fork support: the library keeps working in the parent and the child.
#pragma once

void kwvc_fork_support(bool enabled);

// The process whose threads run the library: set when the process-wide
// state is made, and in a child that fork support restarted.
void kwvc_fork_note_owner();
// Whether the process-wide state was inherited through a fork that fork
// support did not handle: the library's threads stayed in the parent, so
// nothing in this process would ever answer or free a handle.
bool kwvc_fork_inherited();
// What every export that hands work to the library's threads returns in
// such a child (KWVAPORA_EBADFD: its handles are not usable here), else 0.
// Accepting the work would leave it unanswered for ever.
int kwvc_fork_refusal();
