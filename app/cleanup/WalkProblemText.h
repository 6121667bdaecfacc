#pragma once

#include <QString>

#include <string>

// The log line for a folder a walk could not go through (see
// FileTreeWalker::FolderProblemReporter): which folder and why, with the
// mount-point and changed-meanwhile cases in words.
QString walkProblemText(const std::string& path, int error);
