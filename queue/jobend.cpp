// The end of a job: its temporary files go, the next waiting job starts, or,
// when none is left, the queue ends with the chosen end-of-queue action.
#include "queue/queuerun.h"

#include "app/mainwindow.h"
#include "app/messagebox.h"
#include "engine/ffloader.h"
#include "engine/jobpaths.h"
#include "forms/mainwindowui.h"
#include "platform/paths.h"
#include "platform/system.h"
#include "platform/taskbar.h"
#include "platform/termination.h"
#include "queue/jobmodel.h"
#include "queue/jobrun.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

using namespace queuerun;

namespace {

// Positions in the end-of-queue list (WhenEncCompleteDD).
namespace EndOfQueue {
enum : int {
    DoNothing = 0, // only reports that every job is done
    CloseApp = 1,
    SignOut = 2,
    Shutdown = 3,
};
} // namespace EndOfQueue

// The ended job's traces: the current-job labels, its temporary video and
// two-pass statistics, the taskbar progress and the preview frames.
void clearEndedJob(Morvantix &w, const QString &id)
{
    for (QLabel *label :
         {w.ui->JobStartValueLabel, w.ui->JobStatusValueLabel, w.ui->JobIDValueLabel}) {
        w.colorValueLabel(label);
        label->setText(QStringLiteral("?"));
    }

    // The job's process log is let go (a later line opens it again).
    w.processLogFile->close();
    QFile::remove(jobFilePath(JobFile::TempVideo, id));
    removeJobPassStats(id);
    w.userLog(QStringLiteral("Deleting temp video file for job %1...").arg(id));

    if (w.taskbar) {
        w.taskbar->setState(TaskbarProgress::NoProgress);
        delete w.taskbar;
        w.taskbar = nullptr;
    }

    QDir(previewFolder()).removeRecursively();
    w.userLog(QStringLiteral("Deleting extracted preview files for job %1...").arg(id));
}

// The first row that waits to run, -1 when there is none.
int nextWaitingRow(const Morvantix &w)
{
    for (int r = 0; r < w.ui->JobQueue->rowCount(); ++r) {
        if (waitsToRun(w.jobStatus(r)))
            return r;
    }
    return -1;
}

// No job is left: the run buttons go back, and the end-of-queue choice is
// carried out. A queue that ends because its last job was cancelled is not
// followed by closing the program, signing out or shutting down.
void endQueue(Morvantix &w, bool endedByItself)
{
    w.ui->PauseBttn->setEnabled(false);
    w.ui->CancelBttn->setEnabled(false);
    w.ui->StartBttn->setEnabled(true);

    const int action = w.ui->WhenEncCompleteDD->currentIndex();
    if (action == EndOfQueue::DoNothing) {
        if (w.ui->JobQueue->rowCount() > 0) {
            w.userLog(QStringLiteral("All jobs in the queue are completed."));
            showMessageBox(&w, InformationBox, QStringLiteral("Done processing jobs"),
                           QStringLiteral("No more jobs to process."), QMessageBox::Ok);
        }
        return;
    }
    if (action < EndOfQueue::CloseApp || action > EndOfQueue::Shutdown)
        return;
    if (!endedByItself) {
        w.userLog(QStringLiteral("The job queue was canceled: skipping \"%1\".")
                      .arg(w.ui->WhenEncCompleteDD->currentText()));
        return;
    }
    QCoreApplication::quit();
    if (action == EndOfQueue::SignOut)
        platform::startDetached(platform::sessionCommand(platform::SessionAction::SignOut));
    else if (action == EndOfQueue::Shutdown)
        platform::startDetached(platform::sessionCommand(platform::SessionAction::Shutdown));
}

} // namespace

void Morvantix::endJobAndStartNext()
{
    // The job that ran, by its id: its row may have moved during its run.
    const QString id = jobRun->jobId();
    const bool endedByItself = !jobStatus(jobRun->row()).contains(JobCanceled);
    jobRun->enter(JobRun::Phase::Ended);
    clearEndedJob(*this, id);

    // The system asked the program to end (a box of this job was open
    // then, whose end led here): no job starts, no end-of-queue action
    // runs, the program exits.
    if (platform::terminationRequested())
        return;
    const int next = nextWaitingRow(*this);
    if (next < 0) {
        endQueue(*this, endedByItself);
        return;
    }
    if (const QueuedJob job = queuedJob(*this, next);
        ui->EnablePreviewCB->isChecked() && !isCopyJob(job.videoArgs)) {
        userLog(QStringLiteral("Extracting frames for job %1").arg(job.id));
        newExtract();
    } else {
        activateJob(next, false);
        extracterComplete();
    }
}
