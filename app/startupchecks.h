#pragma once
// Checks the window makes when it is shown.
#include <QString>

#include <optional>

// The name of the first TLS library that the installation lacks, or an
// empty text when TLS is available (platform::missingTlsDependency).
QString missingTlsLibrary();

// Tests replace the answer; std::nullopt restores the system's.
void injectMissingTlsLibrary(const std::optional<QString> &name);
