#pragma once
// The job model: a job is one index across the window's per-job lists, the
// process-wide duration and frame-rate lists and the same row of the job
// table. The lists are named in one place, the table of jobmodel.cpp, with
// their saved copies, their store keys and the field of QueuedJob each
// holds (and, for a process-wide list, the functions it changes through);
// the routines here and the window's own (addJobToQueue, removeJobEntries,
// saveJobQueue, ...) go through it, and the rest of the program reads a job
// as a QueuedJob (queuedJob). The job table's rows are queue/jobtable.cpp's,
// the restore at start-up queue/jobrestore.cpp's, a job's id and folder
// queue/jobfolders.h's.
#include "engine/jobpaths.h"
#include "engine/jobtiming.h"

#include <QList>
#include <QMap>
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

class Morvantix;
class SettingsBatch;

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
// job lists' table names them with their lists, and every change of these
// two lists goes through them (addJobToQueue, removeJobEntries, a batch's
// removal, the restore's load and drop).
void addJobDuration(const Duration &duration);
void addJobFrameRate(const QString &frameRate);
void removeJobDuration(int i);
void removeJobFrameRate(int i);

// The window's own lists that it holds through pointers: made empty at
// construction, deleted with the window.
void createJobLists(Morvantix &w);
void deleteJobLists(Morvantix &w);
// Fills the per-job lists from the queue keys of the store (at start-up,
// before restoreJobQueue). An absent key is an empty list, but for a list
// added later: a store written without it gives every job the list's entry
// for one (as many as the longest list holds).
void loadJobLists(Morvantix &w, const SettingsBatch &settings);

// The queue keys of the store with the window's saved copies, in the order
// they are written.
QList<QPair<QString, QVariant>> savedQueueValues(const Morvantix &w);
// The queue keys of a store that holds `jobs`, in the order they are
// written, each as the program writes it.
QList<QPair<QString, QVariant>> storedJobLists(const QList<QueuedJob> &jobs);
// Whether the store holds a saved queue, an empty one too: every queue key
// is there, but for those of lists added later.
bool storeHoldsJobQueue();
// Every text of the job's entries that the store holds (its paths and
// argument lists among them), in the order they are written.
QStringList textsOfJob(const QueuedJob &job);

// Keeps the entries of every per-job list whose entry of `keep` is true (one
// entry per job), in their order; the entries past the end of `keep` go.
void keepJobEntries(Morvantix &w, const QList<bool> &keep);

// The lists of a store edited by hand or cut short may differ in length:
// how many jobs every list describes, and the length of the longest.
struct JobListLengths
{
    int complete;
    int longest;
};
JobListLengths jobListLengths(const Morvantix &w);
// Whether the queue lists of `stored` (a read of the store) are of one length;
// a list added later that `stored` lacks counts as long as the others.
bool storedJobListsEven(const Morvantix &w, const QMap<QString, QVariant> &stored);

// Removes, in one pass, every job whose entry of `remove` is true (one entry
// per job): its row, its entry of every per-job list and button list; its
// job folder goes once the store without it is saved (removeJobFolderOnceSaved),
// unless a remaining job has the same id. The rows that stay keep their
// order and their buttons, which then carry their new row. The caller
// re-points the running row, rebuilds the saved copies and saves the queue,
// as after removeJobEntries.
void removeJobs(Morvantix &w, const QList<bool> &remove);
