#pragma once
// Checks the window makes when it is shown.
#include <QString>

#include <optional>

class QWidget;

// The name of the first TLS library that the installation lacks, or an
// empty text when TLS is available (platform::missingTlsDependency).
QString missingTlsLibrary();

// Tests replace the answer; std::nullopt restores the system's.
void injectMissingTlsLibrary(const std::optional<QString> &name);

// One box over `window` when the start found that no save will write the
// store: it could not be read whole (damaged, or being written by another
// program all through the start's read), or it may not be written (a
// read-only file or file system, a folder without write permission). It
// says which file, why, and what to do.
void tellStoreAtStart(QWidget *window);
