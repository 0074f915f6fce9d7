#pragma once
// The installation check: the files that must lie under the application
// folder before a job can run (TLS libraries, the FFmpeg tools and
// libraries, the VapourSynth runtime with its plug-ins, Python modules and
// the AI filters' model files), tested in a fixed order.
#include <QList>
#include <QString>

struct RequiredInstallFile
{
    QString path; // relative to the application folder, written with "\"
    QString name; // what the user is told is missing
};

// The fixed list, in checking order (130 entries).
const QList<RequiredInstallFile> &requiredInstallFiles();

// The reported name of the first entry that does not exist under the folder
// (a folder of that name counts as present), or an empty string when every
// entry exists. Stops at the first missing entry.
QString findMissingDependency(const QString &applicationFolder);

// The same for the folder of the running program.
QString findMissingDependency();
