#pragma once
// What a job's run writes: the output and the temporary video start from
// nothing when the job starts, a failed run leaves no broken output behind,
// and a job counts as finished only once its output has been checked. Each
// step acts on the running job (JobRun's, by its id) and finds its row when
// it needs it: no other job takes its verdict, its notification or its lines.
#include <QString>
#include <QStringList>

class Morvantix;
struct QueuedJob;

namespace queuerun {

// Before the tools start: the output must not be one of the job's own input
// files, the stored temporary path must be the job's own, the output's
// folder must be there, and an old output and an old temporary video are
// removed, so that every pass is judged by what this run wrote. Empty when
// the job can run; otherwise why not, naming the file or the folder (nothing
// has been deleted then).
QString clearJobOutputs(Morvantix *window);
// Fails the job before its tools start: the box and the red line with the
// reason, the "Failed" cell. The caller then ends the run (encodeFinished),
// which reports it no further.
void failJobStart(Morvantix *window, const QString &reason);
// The output of a run that failed was written by this run only: it goes, so
// that no broken file that looks like a video is left behind.
void removeIncompleteOutput(Morvantix *window);
// Starts the check of the finished output with ffprobe, through the worker,
// against the job's source and the tracks it asked for; the worker's
// outputChecked follows. While the output is checked the progress line says
// so, the bar is busy and Pause cannot be pressed: no tool of the job runs
// that a pause could stop, and the queue goes on once the check ends.
void startOutputCheck(Morvantix *window);
// The verdict of that check, written to the process log; empty when the
// output is whole (or the check could not be made: outputWasChecked).
QString finishedOutputProblem(Morvantix *window);
bool outputWasChecked(const Morvantix *window);
// The files a job's lists name as inputs, as they are written: its source
// first, then every "-i" input but the frame server's pipe (its own
// temporary video among them).
QStringList namedInputFiles(const QueuedJob &job);
// The files a job reads: its source and every "-i" input of its lists
// (extra audio and subtitle files), but not its own temporary video or the
// frame server's pipe.
QStringList jobInputFiles(const QueuedJob &job);
// The failure of a job whose output could not be checked: output and source
// are kept.
void failUncheckedOutput(Morvantix *window, const QString &reason);
// The failure of a job whose output is not whole. The output goes (when the
// job wrote it) only when its video was shown shorter than the source;
// otherwise it is kept, as the source is.
void failIncompleteOutput(Morvantix *window, const QString &problem);
// The program is ending while a job may run (the window closes, or the
// system ends the program): every tool ends without its run being judged;
// of a job under way, in any phase of its run, what it wrote so far (output,
// temporary video, source index, two-pass statistics, preview frames) goes,
// and a job without its outcome yet is named in the user log and its
// process log as left unfinished; the job states are saved. A running job's
// stored status never says it ran, so it comes back on the next start as it
// was before.
void abandonRunningJob(Morvantix *window);

} // namespace queuerun
