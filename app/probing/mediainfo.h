#pragma once
// Probing sources: where the probe tool lives and the file filter of the
// source dialogs.
#include <QString>

// The application folder plus "\lib\ffprobe.exe", in native separators.
QString probeToolPath();

// The open-file dialogs' filter that shows every file.
QString allFilesFilter();
