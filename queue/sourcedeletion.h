#pragma once
// Source deletion: with the preference on, the source of a finished job goes
// once no other job of the queue may still read that file. What it keeps for
// other readers, and what it deleted, is remembered for this run of the
// program only, by the window's queue run.
#include <QString>

class Morvantix;
struct QueuedJob;

namespace queuerun {

// The running job has finished and the user asked for its source to go. It
// is kept, with a user-log line that says why, when the job's output check
// keeps it (nothing told the source's length, so the output was held to the
// encoder's report only; or the output does not play as the source, longer
// than it or with a track before the picture, so only the source keeps the
// way it plays), when it is the sample video, or when another job of the
// queue that may run again reads that file, as its source or as an extra
// audio or subtitle file: one that waits or is under way, and one that
// failed or was cancelled, since it can be reset (the line names every such
// job). Then the last job that reads the file deletes it when that job
// finishes, unless one of the jobs that read it kept that file as its own
// source: such a file stays under every name for the rest of the run. The
// file goes under every name that a finished job gave it as its source, each
// name itself (a link is removed, never followed); no other name goes. Every
// name is looked at before any goes, and each job's line says what became of
// its name: deleted, or why it stays (another file has taken it, it is gone,
// or it could not be removed). Which file a path is, is read from the file
// system at that moment (its device and file number): two names of one file
// are one source.
void deleteFinishedSources(Morvantix *window);

// Why `job` cannot run again as it stands (Reset): the first file it reads
// that is not there, named, with why it is gone where the program knows (its
// source deletion removed it after a job's successful encode, in this run:
// by the path as spelled, or by the file a link at that path still names);
// empty when all are there.
QString missingInputReason(const Morvantix *window, const QueuedJob &job);

} // namespace queuerun
