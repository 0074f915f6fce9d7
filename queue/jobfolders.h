#pragma once
// A job's id and its folder in the data folder: the id names the folder, so
// a new id is one no queued job holds and no folder has; the folder is made
// with a mark of the store that is to hold the job, and goes only once no
// store can name its job any more. Every path is jobFilePath's
// (engine/jobpaths.h): empty for a text that is not a job id, so a stored
// id can never name anything outside the data folder.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantList>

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

// Deletes the job folder of `id`: the files the program made in it
// (isJobFileName), then its mark of a folder to go (an older build's), then
// the folder when nothing else is left in it. A user's file in it stays,
// and so does the folder; a folder that is a link or a mount point (not on
// the data folder's mount) is not entered, nor is a file that is a link or
// a mount point removed. An id that could name a folder outside the data
// folder deletes nothing. The folder no longer waits to go nor is listed
// to go (removeJobFoldersOnceSaved): an add the store refused takes its
// folder out this way.
void removeJobFolder(const QString &id);

// The folder of a job taken out of the queue goes only once a save of the
// store without the job succeeded: until then the store still names the job,
// and a start would bring it back without its files.
// removeJobFoldersOnceSaved notes the jobs (removeJobEntries, removeJobs and
// the restore do) and, before the save that drops them, names them in the
// list of folders to go once this store no longer names their jobs (one
// file in the data folder, "jobs.removed-" + the digits of the store's
// unsaved mark, one id a line, written whole in one step; where it cannot
// be written, as on a full disk, each folder gets an empty mark of its own,
// "<id>.removed-" and those digits, which takes no room), so that a
// program ended after that save and before the folders went leaves folders
// the next start removes (removeUnqueuedJobFolders). An id leaves that list
// only once its folder went, so a program ended in the middle of one
// folder's removal leaves it listed too. removeFoldersOfSavedRemovals, run
// after every save that succeeded (the store then holds what the window
// holds), hands the folders noted to the event loop, which removes them a
// few at a time (removeJobFolder) after the window has shown the change,
// unless a queued job (`queuedIds`) has the same id (ids saved by older
// builds may repeat): that folder stays and leaves the list.
// jobFoldersAwaitSave says whether any waits for a save;
// forgetJobFoldersAwaitingSave starts a new window with none waiting nor
// going (the list stays for the next start).
void removeJobFoldersOnceSaved(const QStringList &ids);
void removeJobFolderOnceSaved(const QString &id);
void removeFoldersOfSavedRemovals(const QStringList &queuedIds);
bool jobFoldersAwaitSave();
void forgetJobFoldersAwaitingSave();

// Makes the folder of a new job, marked with the store that is to hold the
// job (unsavedMarkPath): a program ended before the store took the job
// leaves a folder that only this store can prove is nobody's. The mark goes
// for good once the new copy of the store that holds the job is written and
// checked, before that copy replaces the store (removeMarksOfSavedJobs, run
// by Morvantix::saveJobQueue), so that no store ever holds a job whose
// folder is still marked. A folder that exists already is left as it is,
// unmarked. False when the folder cannot be made.
bool makeJobFolder(const QString &id);

// The marks of the folders this run made whose jobs are among `savedIds`
// (the ids of the new copy of the store, as stored) go, each for good.
void removeMarksOfSavedJobs(const QVariantList &savedIds);

// The leftovers of a program ended between making a job's folder and saving
// the queue: a folder that the store, read without error and naming jobs
// (`savedIds`), does not name, and that carries this store's unsaved mark
// (removed at once). And those of one ended between the save that dropped a
// job and the removal of its folder: a folder named by this store's list of
// folders to go (or carrying an older build's mark of one to go), which the
// store, read without error and holding a queue (`queueStored`: its keys
// are there, an empty queue's too), does not name; these go as after a
// save, a few at a time once the window is up. A job the store names keeps
// its folder and leaves the list (a save that dropped it never came). Only
// folders whose name is exactly a job folder's are looked at.
void removeUnqueuedJobFolders(const QStringList &savedIds, bool queueStored);
