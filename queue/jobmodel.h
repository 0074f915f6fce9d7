#pragma once
// The job model: a job is one index across the window's per-job lists, the
// process-wide duration and frame-rate lists and the same row of the job
// table. The lists are named in one place, the table of jobmodel.cpp, with
// their saved copies, their store keys and the field of QueuedJob each
// holds; the routines here and the window's own (initQueueTables,
// addJobToQueue, removeJobEntries, saveJobQueue, restoreJobQueue, ...) go
// through it, and the rest of the program reads a job as a QueuedJob
// (queuedJob). A job's files are named by jobFilePath (engine/jobpaths.h):
// each is empty for a text that is not a job id, so a stored id can never
// name anything outside the data folder.
#include "engine/jobpaths.h"
#include "engine/jobtiming.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>

// Status texts of a job. Every test of a status is a case-sensitive
// substring test of the text.
inline const QString JobWaiting = QStringLiteral("Waiting");
inline const QString JobActive = QStringLiteral("Active");
inline const QString JobPaused = QStringLiteral("Paused");
inline const QString JobCanceled = QStringLiteral("Canceled");
inline const QString JobFailed = QStringLiteral("Failed");
inline const QString JobFinished = QStringLiteral("Finished");

// The frame-server entry of a job whose video stream is copied (no script).
inline const QString NoVapourSynth = QStringLiteral("novs");

// The id in its plain form: the time as HHmmss followed by the day of the
// month (plus the file's position for a batch job) as one decimal number
// without leading zero. 09:05:07 on the 3rd gives "0905073"; a batch file at
// position 2 made at 14:03:22 on the 14th gives "14032216".
QString jobIdBase(const QDateTime &now, int batchPosition = 0);

// The id of a new job: jobIdBase, made unique. When the plain id is held by a
// queued job (queuedIds) or its job folder already exists, "-2", "-3", ... is
// appended until neither holds, so no two jobs ever share a folder, script,
// process log or temporary file.
QString newJobId(const QStringList &queuedIds, int batchPosition = 0,
                 const QDateTime &now = QDateTime::currentDateTime());

class Morvantix;
class SettingsBatch;

// Deletes the job folder of `id`: the files the program made in it
// (isJobFileName), then the folder when nothing else is left in it. A user's
// file in it stays, and so does the folder; a folder that is a link or a
// mount point (not on the data folder's mount) is not entered. An id that
// could name a folder outside the data folder deletes nothing.
void removeJobFolder(const QString &id);

// The folder of a job taken out of the queue goes only once a save of the
// store without the job succeeded: until then the store still names the job,
// and a start would bring it back without its files. removeJobFolderOnceSaved
// notes it (removeJobEntries, removeJobs and the restore do), and
// removeFoldersOfSavedRemovals, run after every save that succeeded (the
// store then holds what the window holds), removes the folders noted, each
// with removeJobFolder, unless a queued job has the same id (ids saved by
// older builds may repeat). jobFoldersAwaitSave says whether any waits.
void removeJobFolderOnceSaved(const QString &id);
void removeFoldersOfSavedRemovals(const Morvantix &w);
bool jobFoldersAwaitSave();

// Makes the folder of a new job, marked with the store that is to hold the
// job (unsavedMarkPath): a program ended before the store took the job
// leaves a folder that only this store can prove is nobody's. The mark goes
// for good once the new copy of the store that holds the job is written and
// checked, before that copy replaces the store (Morvantix::saveJobQueue), so
// that no store ever holds a job whose folder is still marked. A folder that
// exists already is left as it is, unmarked. False when the folder cannot be
// made.
bool makeJobFolder(const QString &id);

// One job: its entry of every per-job list. Job creation fills one for
// Morvantix::addJobToQueue; queuedJob reads one back.
struct QueuedJob
{
    QString id;
    QString input;
    QString output;
    QString temp;
    QString state = JobWaiting; // the stored status; a new job waits
    QStringList videoArgs;
    QStringList audioArgs;
    QVariant vsArgs;   // a string list, or the text "novs" for a copy job
    Duration duration; // unknown when the probe found none
    QString frameRate;
};

// Job `row` as the lists hold it; a row outside the queue gives empty
// entries (and an unknown duration).
QueuedJob queuedJob(const Morvantix &w, int row);
// The ids of the queued jobs, in row order.
QStringList queuedJobIds(const Morvantix &w);
// The output path of job `row` alone (empty outside the queue), for a walk
// over every job that needs no more of each.
QString queuedJobOutput(const Morvantix &w, int row);

// Sets the stored state of job `row` (the text saved with the queue); a row
// outside the queue sets nothing.
void setStoredState(Morvantix &w, int row, const QString &state);
// Job `row` runs again from its own first pass, whatever its stored video
// arguments say of an earlier run (ownFirstPassArgs).
void restoreFirstPass(Morvantix &w, int row);

// A job copies its video stream when its video argument list, joined with
// single blanks, contains "-c:v copy".
bool isCopyJob(const QStringList &videoArgs);

// The process-wide lists, entry i for job i. An index outside the list
// gives an unknown duration / empty text.
extern QList<Duration> jobDurations;
extern QStringList jobFrameRates;
Duration jobDuration(int i);
QString jobFrameRate(int i);
// Both entries of job i, as the tool worker takes them with each run.
JobTiming jobTiming(int i);
// One entry more, or entry i less (none for an index outside the list): the
// job lists' table (addJobToQueue, removeJobEntries) changes these two
// lists through them.
void addJobDuration(const Duration &duration);
void addJobFrameRate(const QString &frameRate);
void removeJobDuration(int i);
void removeJobFrameRate(int i);

// The window's own lists that it holds through pointers: made empty at
// construction, deleted with the window.
void createJobLists(Morvantix &w);
void deleteJobLists(Morvantix &w);
// Fills the per-job lists from the queue keys of the store (at start-up,
// before restoreJobQueue); an absent key is an empty list.
void loadJobLists(Morvantix &w, const SettingsBatch &settings);

// The ten queue keys of the store with the window's saved copies, in the
// order they are written.
QList<QPair<QString, QVariant>> savedQueueValues(const Morvantix &w);

// Keeps, in one pass, the entries of every per-job list whose entry of
// `keep` is true (one entry per job), in their order.
void keepJobEntries(Morvantix &w, const QList<bool> &keep);

// Removes, in one pass, every job whose entry of `remove` is true (one entry
// per job): its row, its entry of every per-job list and button list; its
// job folder goes once the store without it is saved (removeJobFolderOnceSaved),
// unless a remaining job has the same id. The rows that stay keep their
// order and their buttons, which then carry their new row. The caller
// re-points the running row, rebuilds the saved copies and saves the queue,
// as after removeJobEntries.
void removeJobs(Morvantix &w, const QList<bool> &remove);
