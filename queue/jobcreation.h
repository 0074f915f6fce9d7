#pragma once
// "Add job": the ordered checks of the form, the source and the queues
// (jobcreation.cpp), the assembly of a single job (jobassembly.cpp) and of
// the jobs of a batch folder (batchjobs.cpp).
//
// A job is first drafted: its id, script text and every argument list and
// path are built while nothing is changed yet, so that a job whose lists
// cannot be built is refused as a whole. Only then are its folder and script
// written and the job put into the queue.
#include "engine/joboptions.h"
#include "queue/jobmodel.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

class Morvantix;

// Everything one job needs before it is queued.
struct JobDraft
{
    QueuedJob job;
    bool hasScript = false; // false for a job that copies its video stream
    QString script;         // the VapourSynth script of the job's folder
};

// ---- values ----

// The job's frame rate: the output rate of the interpolation ("%g") while it
// is on, else the probed rate text.
QString outputFrameRateText(const JobOptions &options, const QString &probedRate);
// The audio list of a job with neither audio nor subtitles.
QStringList noTrackArgs();

// ---- steps ----

// The options of the job "Add job" makes now, read once from the form; the
// queued tracks' input numbers are those of this job (a "Muxing" job numbers
// its inputs from 0).
JobOptions readNewJobOptions(Morvantix *w);

// The outputs that "Add job" would write, past the test against their
// sources: none may be another input file of the job (as `options` name
// them), the output of a job still in the queue, or a file that cannot be
// created; false, its box shown, when one is.
bool outputsCanBeWritten(Morvantix *w, const JobOptions &options, const QStringList &outputs);
// The row of the queued job (other than exceptRow) that writes `output`, or
// -1. A queued job keeps its output until it is removed, unless it failed or
// was cancelled (and so has none). With `untilItsFileIsGone`, a finished job
// keeps it only while its output file exists.
int queuedJobWithOutput(const Morvantix *w, const QString &output, int exceptRow = -1,
                        bool untilItsFileIsGone = false);

// The checks of "Add job" in their order, on the options read once from the
// form; the first that fails shows its box and gives false. The overwrite
// question counts as a check (No fails it).
bool jobChecksPass(Morvantix *w, const JobOptions &options);

// The refusal of a job whose audio and subtitle list came out empty.
void refuseEmptyTrackArgs(Morvantix *w);

// The script's warnings written to the user log as warning lines.
void logScriptWarnings(Morvantix *w, const QStringList &warnings);

// A single source's job; false (its box shown) when the job is refused.
bool draftSingleJob(Morvantix *w, const JobOptions &options, JobDraft *draft);

// The job of the batch file at `position`; `takenIds` are the ids that the
// job must not get (the queue's and the drafts made before it).
JobDraft draftBatchJob(Morvantix *w, const JobOptions &options, int position,
                       const QStringList &takenIds, const QDateTime &now);
// Every described file of the batch folder drafted, then queued together;
// false (its box shown) when no job was added.
bool createBatchJobs(Morvantix *w, const JobOptions &options);

// Creates every draft's folder and writes its script, then queues the jobs
// in order (one row, list entry and saved copy each, the queue saved, a log
// line each). When a folder or script cannot be written nothing is queued,
// the folders made here are removed and false is returned after a box.
bool queueJobDrafts(Morvantix *w, const QList<JobDraft> &drafts);
