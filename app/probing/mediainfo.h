#pragma once
// Probing sources: where the probe tool lives, the file filter of the
// source dialogs, and source names that cannot be read.
#include <QString>

// The application folder plus "\lib\ffprobe.exe", in native separators.
QString probeToolPath();

// The open-file dialogs' filter that shows every file.
QString allFilesFilter();

// Whether `path` names nothing because a name on it cannot be read as text
// (platform::unreadableEntries): the path, with U+FFFD where it was read,
// leads to such an entry of the deepest folder on it that exists.
bool nameCannotBeRead(const QString &path);
