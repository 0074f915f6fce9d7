#pragma once
// The files of a job, named from its id. A job id is the program's own:
// digits (the creation time and day), optionally followed by "-N" when that
// id was taken already. Ids come back from the settings store, which a
// damaged or edited file can fill with anything; every path is built here,
// so that an id holding separators or ".." can never name a file outside
// the data and temporary folders.
#include <QString>

// Whether `id` has the form of the program's job ids.
bool isJobId(const QString &id);

enum class JobFile {
    Folder,      // data folder + "\job-<id>"
    Script,      // data folder + "\job-<id>\<id>.vpy"
    ProcessLog,  // data folder + "\job-<id>\ProcessLogs-<id>.txt"
    TempVideo,   // temporary folder + "\<id>.mkv"
    SourceIndex, // temporary folder + "\<id>.lwi"
};

// The path of one of the job's files; empty when `id` is not a job id.
QString jobFilePath(JobFile file, const QString &id);
