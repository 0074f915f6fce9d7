#pragma once
// The files of a job, named from its id. A job id is the program's own:
// digits (the creation time and day), optionally followed by "-N" when that
// id was taken already. Ids come back from the settings store, which a
// damaged or edited file can fill with anything; every path is built here,
// so that an id holding separators or ".." can never name a file outside
// the data and temporary folders.
#include <QString>
#include <QStringList>

// Whether `id` has the form of the program's job ids.
bool isJobId(const QString &id);

enum class JobFile {
    Folder,      // data folder + "\job-<id>"
    Script,      // data folder + "\job-<id>\<id>.vpy"
    ProcessLog,  // data folder + "\job-<id>\ProcessLogs-<id>.txt"
    TempVideo,   // temporary folder + "\<id>.mkv"
    SourceIndex, // temporary folder + "\<id>.lwi"
    PassLog,     // data folder + "\job-<id>\<id>-pass": the prefix of ffmpeg's two-pass
                 // statistics (x265 writes its own as "x265.log" in the job folder)
};

// The path of one of the job's files; empty when `id` is not a job id.
QString jobFilePath(JobFile file, const QString &id);

// The two-pass statistics files that the job's passes left in its folder
// (ffmpeg's "<id>-pass-*" files and x265's "x265.log*" files).
QStringList jobPassStatsFiles(const QString &id);
// Removes those files (with the job's other temporary files).
void removeJobPassStats(const QString &id);

// The mark of a job folder made for a job that the store `store` (its path)
// was to hold and did not hold yet: the empty file data folder +
// "\job-<id>\<id>.unsaved-" + 16 hexadecimal digits of the SHA-256 of the
// store's path (empty, it takes no room on a full disk). Empty when `id` is
// not a job id.
QString unsavedMarkPath(const QString &id, const QString &store);

// Whether `name` is the name of a file the program itself makes in the
// folder of job `id`: its script (and a copy of it that a cut write left),
// its process log, its pass statistics, its unsaved marks.
bool isJobFileName(const QString &id, const QString &name);
