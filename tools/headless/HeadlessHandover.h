#pragma once

// Runs the program `programName`, from the folder of the running program,
// in this process's place with the same arguments: it gets this process's
// standard streams, signals and exit code. Returns only when it could not be
// started, with the exit code to end with, having said why on standard error.
int runProgramBesideInstead(const char* programName, char* argv[]);
