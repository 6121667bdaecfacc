#pragma once

namespace testsupport {

// Points DISPLAY at a virtual X server for the drawing tests, when the
// environment asks for one; children started by the test inherit it. Most
// cases share the server that CTest starts once for a run
// (tests/support/virtual_display.sh), whose number the file named by
// VURUVIZID_VIRTUAL_DISPLAY_FILE holds. A case that drives the keyboard needs
// its window to keep the focus, which another case's window on a shared
// server may take: with VURUVIZID_PRIVATE_DISPLAY set it starts a server of
// its own, which ends with the process.
void useVirtualDisplay();

} // namespace testsupport
