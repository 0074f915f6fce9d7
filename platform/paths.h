#pragma once
// Fixed path suffixes are written with "\" as on Windows; these helpers join
// them to a folder with the platform's own separator.
#include <QString>

namespace platform {

// folder + suffix, where suffix is written like "\AppData\Local\Morvantix".
// The result uses the platform's native separators.
QString joinPath(const QString &folder, const QString &suffix);

// The user's home folder plus "\AppData\Local\Morvantix".
QString dataFolder();

// The user's home folder plus "\AppData\Local\Temp".
QString tempFolder();

// The application folder plus suffix.
QString appPath(const QString &suffix);

} // namespace platform
