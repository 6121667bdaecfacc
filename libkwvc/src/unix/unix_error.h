#pragma once

// Turns the platform's error number into the library's code of the same
// name; anything else becomes `default_code`, with one log line.
int map_system_error(int system_error, int default_code);
