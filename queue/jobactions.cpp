// What the user does to queued jobs: the job table's context menu, cancelling
// (the chosen job, the running job, all jobs), removing, resetting, clearing,
// and opening a job's files and folders.
#include "app/desktop.h"
#include "app/mainwindow.h"
#include "app/messagebox.h"
#include "app/settingsstore.h"
#include "engine/argtemplates.h"
#include "engine/ffloader.h"
#include "forms/mainwindowui.h"
#include "platform/filesystem.h"
#include "platform/paths.h"
#include "queue/jobcreation.h"
#include "queue/jobmodel.h"
#include "queue/jobrun.h"
#include "queue/queuerun.h"
#include "queue/sourcedeletion.h"
#include "queue/tablemenu.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QProgressBar>
#include <QTableWidget>
#include <QUrl>

namespace {

const QString ErrorTitle = QStringLiteral("Morvantix error");
const QString CancelTitle = QStringLiteral("Cancel confirmation");

// Whether job `row` is under way: the run's answer, in every phase of its
// run (also while its output is checked and in the moments between its
// tools), whatever its cell says.
bool underWay(const Morvantix &w, int row)
{
    return w.jobRun->runsRow(row);
}

// Whether job `row` can still be cancelled: it is under way, and its end has
// not told its outcome yet (a box of that end may be open: the job is
// "Failed" or "Finished" then, and nothing of it is left to cancel).
bool cancellable(const Morvantix &w, int row)
{
    return underWay(w, row) && !queuerun::outcomeTold(w.jobStatus(row));
}

// The job a job menu was opened on: its id, and the row it stood at then.
// The menu stays open while the queue runs on (rows may move meanwhile), so
// each entry acts on that job, wherever it stands when the entry is chosen.
struct MenuJob
{
    QString id;
    int row = -1;
};

// The job the menu was opened on (jobMenuId, seen at jobMenuRow), for the
// entries' slots called without the menu; without a menu opened, the job of
// jobMenuRow (none when that row is outside the queue).
MenuJob jobAtMenuRow(const Morvantix &w)
{
    const int row = w.jobMenuRow;
    if (!w.jobMenuId.isEmpty())
        return MenuJob{w.jobMenuId, row};
    const QStringList ids = queuedJobIds(w);
    return row >= 0 && row < ids.size() ? MenuJob{ids.at(row), row} : MenuJob{};
}

// Where the chosen job stands at this moment; -1 once it has gone.
int rowNow(const Morvantix &w, const MenuJob &job)
{
    return JobRun::rowOf(queuedJobIds(w), job.id, job.row);
}

void refuse(Morvantix *w, const QString &text)
{
    showMessageBox(w, CriticalBox, ErrorTitle, text, QMessageBox::Ok);
}

void openLocal(const QString &path)
{
    if (path.isEmpty())
        return;
    openDesktopUrl(QUrl::fromLocalFile(QDir::toNativeSeparators(path)));
}

void openContainingFolder(const QString &file)
{
    openLocal(QFileInfo(file).absolutePath());
}

// Jobs were taken out of the queue, but the store could not be saved without
// them: their folders stay until a save succeeds. The store still names them
// where the copy saved before is there; where it is not (deleted, a folder in
// its place), nothing names them. `who`: "Job 1200001 was", "The finished
// jobs were"; `jobs`: how many.
void tellRemovalUnsaved(Morvantix *w, const QString &who, qsizetype jobs)
{
    const SettingsSaveFailure failure = lastSettingsSaveFailure();
    const bool one = jobs == 1;
    const QString held = failure.kept
                             ? QStringLiteral("the saved queue still holds %1 (%2)")
                                   .arg(one ? QStringLiteral("it") : QStringLiteral("them"), failure.why)
                             : QStringLiteral("the queue could not be saved without %1 (%2), and the copy "
                                              "saved before is not there")
                                   .arg(one ? QStringLiteral("it") : QStringLiteral("them"), failure.why);
    w->userLog(QStringLiteral("%1 taken out of the job queue, but %2, and %3 kept until Morvantix can "
                              "save the queue again; changes are not saved %4.")
                   .arg(who, held, one ? QStringLiteral("its folder is") : QStringLiteral("their folders are"),
                        failure.until),
               false, false, true);
}

// "Clear" took the inactive jobs out of the queue, but the store could not
// be saved without them: nothing of the saved data was cleared.
void tellClearUnsaved(Morvantix *w)
{
    const SettingsSaveFailure failure = lastSettingsSaveFailure();
    const QString held = failure.kept ? QStringLiteral("the saved data still holds them and their folders are kept")
                                      : QStringLiteral("the copy saved before is not there, and their folders "
                                                       "are kept");
    showMessageBox(w, WarningBox, QStringLiteral("Morvantix warning"),
                   QStringLiteral("The saved data was not cleared: the job queue could not be "
                                  "saved to \"%1\" (%2). The inactive jobs were taken out of the "
                                  "queue, but %3; changes are not saved %4.")
                       .arg(QDir::toNativeSeparators(settingsStorePath()), failure.why, held, failure.until),
                   QMessageBox::Ok);
}

} // namespace

// ---- what the job menu's entries do to their job ----

namespace {

// Cancels the chosen job once the user says so, as it stands at the answer:
// it may have ended, or gone, while the menu or the question was open. A
// paused job is cancelled as a running one is.
void cancelChosenJob(Morvantix &w, const MenuJob &chosen)
{
    if (showMessageBoxDefaulting(
            &w, QuestionBox, CancelTitle,
            QStringLiteral("Are you sure you want to cancel the selected job? All "
                           "progress will be lost."),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        != QMessageBox::Yes)
        return;
    const int row = rowNow(w, chosen);
    if (!cancellable(w, row)) {
        refuse(&w, QStringLiteral("A job must be running to cancel it."));
        return;
    }
    w.setJobStatus(row, JobCanceled);
    w.userLog(QStringLiteral("Job %1 canceled by user").arg(chosen.id));
    w.closeRunningJobProcesses();
    // Closing its tools may have ended it and started the next job: its
    // row is found again.
    setStoredState(w, rowNow(w, chosen), JobCanceled);
    w.saveJobStates();
}

// The job under way goes only once it has ended, in every phase of its run;
// a job that has gone meanwhile is not there to remove.
void removeChosenJob(Morvantix &w, const MenuJob &chosen)
{
    const int row = rowNow(w, chosen);
    if (underWay(w, row)) {
        refuse(&w, QStringLiteral("Please cancel the current job before removing it from the "
                                  "queue."));
        return;
    }
    if (row < 0)
        return;
    QList<bool> removed(w.jobCount());
    removed[row] = true;
    w.jobRun->followRemoval(removed);
    w.removeJobEntries(row);
    w.adjustJobColumnWidths();
    w.rebuildJobRowButtons();
    w.syncSavedJobLists();
    if (!w.saveJobQueue())
        tellRemovalUnsaved(&w, QStringLiteral("Job %1 was").arg(chosen.id), 1);
}

// Only a job that is not running can start again from the beginning, and
// only one that is still there.
void resetChosenJob(Morvantix &w, const MenuJob &chosen)
{
    const int row = rowNow(w, chosen);
    if (underWay(w, row)) {
        refuse(&w, QStringLiteral("Please cancel the current job before resetting it."));
        return;
    }
    if (row < 0)
        return;
    const QueuedJob job = queuedJob(w, row);
    // Every file it reads must be there for it to run again: a source
    // deleted after a successful encode, or by another hand, is not.
    if (const QString missing = queuerun::missingInputReason(&w, job); !missing.isEmpty()) {
        refuse(&w, missing);
        return;
    }
    // A failed or cancelled job gave up its output path, which another job
    // may have taken since: two jobs never write one file.
    if (const int other = queuedJobWithOutput(&w, job.output, row); other >= 0) {
        showMessageBox(&w, CriticalBox, ErrorTitle,
                       QStringLiteral("Job %1 cannot be reset: its output file \"%2\" is now the "
                                      "output of job %3 in the queue. Remove one of the two jobs "
                                      "first.")
                           .arg(job.id, QDir::toNativeSeparators(job.output), queuedJob(w, other).id),
                       QMessageBox::Ok);
        return;
    }
    w.setJobStatus(row, JobWaiting);
    setStoredState(w, row, JobWaiting);
    restoreFirstPass(w, row);
    w.userLog(QStringLiteral("Job %1 has been reset.").arg(job.id));
    w.saveJobStates();
}

// A job that has gone since its menu was opened has no folders to open.
void openInputFolder(Morvantix &w, const MenuJob &chosen)
{
    if (const int row = rowNow(w, chosen); row >= 0)
        openContainingFolder(queuedJob(w, row).input);
}

void openOutputFolder(Morvantix &w, const MenuJob &chosen)
{
    if (const int row = rowNow(w, chosen); row >= 0)
        openContainingFolder(queuedJobOutput(w, row));
}

void openJobFolder(Morvantix &w, const MenuJob &chosen)
{
    if (rowNow(w, chosen) >= 0)
        openLocal(jobFilePath(JobFile::Folder, chosen.id));
}

void pauseChosenJob(Morvantix &w, const MenuJob &chosen)
{
    queuerun::pauseOrResume(&w, rowNow(w, chosen));
}

bool always(const Morvantix &, int)
{
    return true;
}

// While the output is checked no tool of the job runs: "Pause / Resume"
// cannot be chosen, as the Pause button cannot be pressed.
bool pausable(const Morvantix &w, int row)
{
    return cancellable(w, row) && w.jobRun->phase() != JobRun::Phase::OutputCheck;
}

bool notUnderWay(const Morvantix &w, int row)
{
    return !underWay(w, row);
}

// One entry of the job menu: its text, what it does to its job (judged as
// the job stands when the entry is chosen) and whether it can be chosen
// (judged as the job is when the menu opens).
struct MenuEntry
{
    const char *text;
    void (*act)(Morvantix &, const MenuJob &);
    bool (*enabled)(const Morvantix &, int row);
};

const MenuEntry jobMenuEntries[] = {
    {"Open input directory", openInputFolder, always},
    {"Open output directory", openOutputFolder, always},
    {"Pause / Resume", pauseChosenJob, pausable},
    {"Cancel", cancelChosenJob, cancellable},
    {"Remove", removeChosenJob, notUnderWay},
    {"Reset", resetChosenJob, notUnderWay},
};

} // namespace

// ---- context menu ----

void Morvantix::jobContext(const QPoint &pos)
{
    QStringList labels;
    for (const MenuEntry &entry : jobMenuEntries)
        labels << QString::fromLatin1(entry.text);
    int row = jobMenuRow;
    QMenu *menu = popupTableMenu(ui->JobQueue, this, pos, labels, &row);
    if (!menu)
        return;
    jobMenuRow = row;
    jobMenuId = queuedJobIds(*this).value(row);
    // The menu may stay open while the queue runs on: each entry acts on
    // this job, by its id. It acts once the menu has handled the click and
    // gone: a box it shows runs an event loop of its own, which must not run
    // inside the menu's handling of the click.
    const MenuJob job{jobMenuId, row};
    const QList<QAction *> actions = menu->actions();
    for (qsizetype i = 0; i < actions.size(); ++i) {
        const MenuEntry &entry = jobMenuEntries[i];
        actions.at(i)->setEnabled(entry.enabled(*this, row));
        connect(
            actions.at(i), &QAction::triggered, this, [this, job, act = entry.act] { act(*this, job); },
            Qt::QueuedConnection);
    }
    connect(menu, &QMenu::aboutToHide, this, &Morvantix::jobMenuHidden);
}

void Morvantix::jobMenuHidden()
{
    closeTableMenu(ui->JobQueue, qobject_cast<QMenu *>(sender()));
}

// ---- cancelling ----

void Morvantix::closeRunningJobProcesses()
{
    // A paused encoder is resumed first, so that it really ends (a suspended
    // process is not left behind stopped) and the next job starts unpaused.
    if (ui->PauseBttn->text().contains(QStringLiteral("Resume"))) {
        loader->pauseProcess(loader->encodeProcess, false);
        ui->PauseBttn->setText(QStringLiteral("Pause"));
    }
    // Closing the encoder ends its run at once: the end of the encode and
    // perhaps the start of the next job run inside this call, so nothing of
    // the worker's processes is used after it.
    if (loader->vspipeProcess)
        loader->closeProcess(loader->vspipeProcess);
    if (loader->encodeProcess)
        loader->closeProcess(loader->encodeProcess);
    // A check of the finished output that is still reading ends too: the
    // check then counts as not made, and the canceled job deletes nothing.
    if (loader->checkProcess)
        loader->killProcess(loader->checkProcess);
}

void Morvantix::cancelClick()
{
    cancelChosenJob(*this, jobAtMenuRow(*this));
}

void Morvantix::cancelMain()
{
    // The question is about the job running now. The queue goes on while it
    // is open: that job may end and the next one start before the answer.
    const QString askedId = jobRun->jobId();
    const bool askedRunning = cancellable(*this, jobRun->row());
    if (showMessageBoxDefaulting(
            this, QuestionBox, CancelTitle,
            QStringLiteral("Are you sure you want to cancel the currently running "
                           "job? All current progress will be lost."),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        != QMessageBox::Yes)
        return;
    const int row = jobRun->row();
    const bool stillRunning = cancellable(*this, row) && jobRun->jobId() == askedId;
    if (askedRunning && !stillRunning) {
        showMessageBox(this, WarningBox, QStringLiteral("Morvantix warning"),
                       QStringLiteral("Job %1 ended before it could be canceled, so no job was "
                                      "canceled.")
                           .arg(askedId),
                       QMessageBox::Ok);
        return;
    }
    if (!stillRunning) {
        showMessageBox(this, CriticalBox, ErrorTitle,
                       QStringLiteral("A job must be running to cancel it"), QMessageBox::Ok);
        return;
    }
    setJobStatus(row, JobCanceled);
    setStoredState(*this, row, JobCanceled);
    userLog(QStringLiteral("Job %1 canceled by user").arg(askedId));
    closeRunningJobProcesses();
    saveJobStates();
}

void Morvantix::cancelAllClick()
{
    if (ui->JobQueue->rowCount() == 0)
        return;
    if (showMessageBoxDefaulting(
            this, QuestionBox, CancelTitle,
            QStringLiteral("Are you sure you want to cancel ALL jobs? All curent "
                           "progress will be lost."),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        != QMessageBox::Yes)
        return;
    for (int row = 0; row < ui->JobQueue->rowCount(); ++row) {
        if (!underWay(*this, row)) {
            setJobStatus(row, JobCanceled);
            setStoredState(*this, row, JobCanceled);
        }
    }
    // The running job ends as Cancel ends it, paused or not (a paused
    // encoder is resumed so that it really ends), in whatever phase of its
    // run it is, also while its output is being checked.
    const int running = jobRun->row();
    if (cancellable(*this, running)) {
        setJobStatus(running, JobCanceled);
        setStoredState(*this, running, JobCanceled);
        closeRunningJobProcesses();
    }
    ui->ProgressBarLabel->clear();
    ui->progressBar->setValue(0);
    userLog(QStringLiteral("All jobs in the queue have been canceled."));
    saveJobStates();
}

// ---- removing, resetting, clearing ----

void Morvantix::removeJob()
{
    removeChosenJob(*this, jobAtMenuRow(*this));
}

void Morvantix::resetJob()
{
    resetChosenJob(*this, jobAtMenuRow(*this));
}

void Morvantix::clearFinished()
{
    // The job under way stays until its run has ended, whatever its cell
    // says.
    QList<bool> finished(jobCount());
    for (int i = 0; i < jobCount(); ++i)
        finished[i] = jobStatus(i).contains(JobFinished) && !jobRun->runsRow(i);
    jobRun->followRemoval(finished);
    removeJobs(*this, finished);
    adjustJobColumnWidths();
    rebuildJobRowButtons();
    syncSavedJobLists();
    if (const qsizetype cleared = finished.count(true); !saveJobQueue() && cleared > 0)
        tellRemovalUnsaved(this,
                           cleared == 1 ? QStringLiteral("The finished job was")
                                        : QStringLiteral("The finished jobs were"),
                           cleared);
}

void Morvantix::clearBttn()
{
    if (showMessageBoxDefaulting(
            this, WarningBox, QStringLiteral("Warning"),
            QStringLiteral("Clearing the saved data will remove ALL inactive jobs in "
                           "the queue. Continue?"),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        != QMessageBox::Yes)
        return;
    QList<bool> inactive(jobCount());
    for (int i = 0; i < jobCount(); ++i)
        inactive[i] = !underWay(*this, i);
    jobRun->followRemoval(inactive);
    removeJobs(*this, inactive);
    rebuildJobRowButtons();
    syncSavedJobLists();
    if (!saveJobQueue()) {
        tellClearUnsaved(this);
        return;
    }
    showMessageBox(this, InformationBox, QStringLiteral("Saved data deleted"),
                   QStringLiteral("Save data was cleared successfully."), QMessageBox::Ok);
}

// ---- folders and paths ----

void Morvantix::inputClick()
{
    openInputFolder(*this, jobAtMenuRow(*this));
}

void Morvantix::outputClick()
{
    openOutputFolder(*this, jobAtMenuRow(*this));
}

void Morvantix::openOutput()
{
    openOutputFolder(*this, jobAtMenuRow(*this));
}

void Morvantix::openJobLogs()
{
    openJobFolder(*this, jobAtMenuRow(*this));
}

namespace {
// The job row a row button belongs to, or -1.
int buttonRow(const QObject *sender, int jobCount)
{
    if (!sender)
        return -1;
    bool ok = false;
    const int row = sender->property("row").toInt(&ok);
    return ok && row >= 0 && row < jobCount ? row : -1;
}
} // namespace

void Morvantix::logsClick()
{
    const int row = buttonRow(sender(), jobCount());
    if (row >= 0)
        openLocal(jobFilePath(JobFile::Folder, queuedJob(*this, row).id));
}

void Morvantix::jobBttn()
{
    const int row = buttonRow(sender(), jobCount());
    if (row < 0)
        return;
    const QueuedJob job = queuedJob(*this, row);
    if (showMessageBox(this, InformationBox, QStringLiteral("Job %1 input").arg(job.id),
                       QStringLiteral("Path: \"%1\"").arg(job.input), QMessageBox::Open,
                       QMessageBox::Ok)
        == QMessageBox::Open)
        openLocal(job.input);
}

void Morvantix::jobBttn2()
{
    const int row = buttonRow(sender(), jobCount());
    if (row < 0)
        return;
    const QueuedJob job = queuedJob(*this, row);
    const auto openable = [this](int at) {
        const QueuedJob now = queuedJob(*this, at);
        return at >= 0 && platform::fileExists(now.output) && now.state.contains(JobFinished);
    };
    if (showMessageBox(this, InformationBox, QStringLiteral("Job %1 output").arg(job.id),
                       QStringLiteral("Path: \"%1\"").arg(job.output),
                       openable(row) ? QMessageBox::Open : QMessageBox::NoButton, QMessageBox::Ok)
        != QMessageBox::Open)
        return;
    // Open is judged when it is chosen: the job may have been reset and its
    // output be written again, or the job be gone, while the box was open.
    if (openable(JobRun::rowOf(queuedJobIds(*this), job.id, row)))
        openLocal(job.output);
}
