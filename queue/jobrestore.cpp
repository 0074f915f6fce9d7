// The restore at start-up: the jobs of the saved queue that every list
// describes and whose files are there come back in their order, each said
// in the user log; the rest are dropped, and their folders go once the store
// without them is saved, unless the store was read with an error.
#include "app/mainwindow.h"
#include "app/settingsstore.h"
#include "engine/jobpaths.h"
#include "forms/mainwindowui.h"
#include "platform/filesystem.h"
#include "queue/jobfolders.h"
#include "queue/jobmodel.h"
#include "queue/jobtable.h"

#include <QTextCursor>
#include <QTextEdit>

namespace {

// The queue keys are always written together, but a store edited by hand
// or cut short can hold lists of different lengths. Only the jobs that every
// list describes are kept; the rest are dropped with an error line. True
// when any was dropped. From a store read with an error (`trusted` false)
// they leave the window's queue only: the store, which is not written then,
// keeps them.
bool dropIncompleteJobs(Morvantix *w, bool trusted)
{
    const auto [complete, longest] = jobListLengths(*w);
    const QStringList ids = queuedJobIds(*w);
    for (int i = complete; i < longest; ++i) {
        const QString who = i < ids.size() ? QStringLiteral("Job %1").arg(ids.at(i))
                                           : QStringLiteral("A saved job without an ID");
        const QString line = trusted ? QStringLiteral("Error: %1 automatically removed from job "
                                                      "queue because its saved data is incomplete.")
                                     : QStringLiteral("Error: %1 is not shown in the job queue "
                                                      "because its saved data could not be read "
                                                      "whole. The saved file still holds it as it "
                                                      "was.");
        w->userLog(line.arg(who), false, true, false);
    }
    keepJobEntries(*w, QList<bool>(complete, true));
    return complete < longest;
}

// An id of another form (a damaged or edited store) names no file of the
// job. A job is restored when its source is there and, unless it only copies
// streams, its script.
bool restorableJob(const QueuedJob &job)
{
    return isJobId(job.id) && platform::fileExists(job.input)
           && (platform::fileExists(jobFilePath(JobFile::Script, job.id)) || isCopyJob(job.videoArgs));
}

// The job table shows the restored jobs, each with its stored status
// ("100%" done when it is finished).
void showRestoredJobs(Morvantix *w)
{
    QList<JobRowTexts> rows;
    rows.reserve(w->jobCount());
    for (int i = 0; i < w->jobCount(); ++i) {
        const QueuedJob job = queuedJob(*w, i);
        rows.append({job.id, job.state,
                     job.state.contains(JobFinished) ? QStringLiteral("100%")
                                                     : QStringLiteral("0%")});
    }
    setJobRows(*w, rows);
}

// The error line of a job that is not restored.
void logUnrestorableJob(Morvantix *w, const QString &id)
{
    if (isJobId(id))
        w->userLog(QStringLiteral("Error: Job %1 automatically removed from job queue because "
                                  "either the source file or VapourSynth script file is missing "
                                  "or does not exist.")
                       .arg(id),
                   false, true, false);
    else
        w->userLog(QStringLiteral("Error: A saved job with the invalid ID \"%1\" was removed "
                                  "from the job queue; the saved queue may be damaged. No file "
                                  "was deleted for it.")
                       .arg(id),
                   false, true, false);
}

// Which jobs are restored, each said in the log in job order; a restored
// two-pass job comes back as its own first pass, whatever an earlier version
// stored.
QList<bool> restorableJobs(Morvantix *w)
{
    const int count = w->jobCount();
    QList<bool> keep(count);
    for (int i = 0; i < count; ++i) {
        const QueuedJob job = queuedJob(*w, i);
        keep[i] = restorableJob(job);
        if (keep.at(i)) {
            restoreFirstPass(*w, i);
            w->userLog(QStringLiteral("Loaded job %1 from backup successfully.").arg(job.id));
        } else {
            logUnrestorableJob(w, job.id);
        }
    }
    return keep;
}

// The folders of the jobs that were not restored go once the store without
// them is saved (storeRestoredQueue saves it), unless a restored job has the
// same id (ids saved by older builds may repeat): while the store takes no
// save it still names them, and the next start brings them back whole. For
// an id of another form nothing on disk is touched.
void removeDroppedJobFolders(const QStringList &ids, const QList<bool> &kept)
{
    QStringList dropped;
    for (int i = 0; i < ids.size(); ++i) {
        if (!kept.at(i))
            dropped << ids.at(i);
    }
    removeJobFoldersOnceSaved(dropped);
}

} // namespace

void Morvantix::restoreJobQueue()
{
    // A store whose lists are uneven says nothing sure of the jobs it lost,
    // and one read with an error not even that it holds what was read: then
    // no folder is taken for a leftover, nor removed with a job that is not
    // restored (the store keeps every job it holds).
    const QStringList savedIds = queuedJobIds(*this);
    const bool trusted = settingsStoreReadable();
    const bool damaged = dropIncompleteJobs(this, trusted);

    // The log lines of the restore are laid out once, at its end, and its
    // plain lines reach the pane together; the table gets the rows of the
    // restored jobs at once.
    QTextCursor logLines(ui->LogsOutRTxtBox->document());
    logLines.beginEditBlock();
    openUserLogBatch();
    const QStringList ids = queuedJobIds(*this);
    const QList<bool> keep = restorableJobs(this);
    closeUserLogBatch();
    logLines.endEditBlock();
    keepJobEntries(*this, keep);
    showRestoredJobs(this);
    if (!trusted)
        return;
    removeDroppedJobFolders(ids, keep);
    if (!damaged)
        removeUnqueuedJobFolders(savedIds, storeHoldsJobQueue());
}
