#pragma once
// Small reporting services beside the window's userLog and processLog.
#include <QString>

// True when a file or folder exists at the path; false for an empty path.
bool fileExists(const QString &path);
