#pragma once

namespace testsupport {

// Points DISPLAY at the virtual X server that CTest starts once for a run's
// drawing tests (tests/support/virtual_display.sh), when the environment
// names the file holding its display number; children started by the test
// inherit it. Does nothing otherwise.
void useSharedVirtualDisplay();

} // namespace testsupport
