// Starting the running job's encode: the source and the installation are
// checked, the job's process log is begun, and vspipe piped into ffmpeg (or
// ffmpeg alone for a job that copies its video stream) is started.
#include "queue/queuerun.h"

#include "app/dialogplacement.h"
#include "app/mainwindow.h"
#include "app/messagebox.h"
#include "app/preview.h"
#include "engine/errorscan.h"
#include "engine/ffloader.h"
#include "engine/installcheck.h"
#include "engine/videoargs.h"
#include "forms/mainwindowui.h"
#include "platform/filesystem.h"
#include "platform/paths.h"
#include "platform/taskbar.h"
#include "queue/jobmodel.h"
#include "queue/joboutputs.h"
#include "queue/jobrun.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>

using namespace queuerun;

namespace {

const QString Banner = QStringLiteral("#================================================#");

// What the steps of a job's encode start read of the running job: its
// record, with the video arguments of its own first pass (a two-pass job
// always starts from there).
struct JobStart : QueuedJob
{
    explicit JobStart(const Morvantix &w)
        : QueuedJob(runningJob(w))
        , run(*w.jobRun)
    {
        videoArgs = ownFirstPassArgs(videoArgs, id);
        copyJob = isCopyJob(videoArgs);
    }
    // The running job's row when a step needs it (a box of an earlier step
    // may have been open meanwhile).
    int row() const { return run.row(); }
    const JobRun &run;
    bool copyJob = false;
};

// The source must still be there; without it the program ends.
bool sourcePresent(Morvantix &w, const JobStart &job)
{
    if (platform::fileExists(job.input))
        return true;
    showMessageBox(&w, CriticalBox, QStringLiteral("Morvantix error"),
                   QStringLiteral("The source video \"%1\" of job %2 is missing. Morvantix "
                                  "will close now; restore the file to run the job.")
                       .arg(QDir::toNativeSeparators(job.input), job.id),
                   QMessageBox::Ok);
    w.endApplication(1);
    return false;
}

// The installation; a file missing from it ends the program.
bool installationComplete(Morvantix &w, const JobStart &job)
{
    const QString missing = findMissingDependency();
    if (missing.isEmpty())
        return true;
    const int answer = showMessageBox(
        &w, CriticalBox, QStringLiteral("Morvantix error"),
        QStringLiteral("Required dependency \"%1\" is missing in the Morvantix installation "
                       "folder. A clean reinstall should fix this.")
            .arg(missing),
        QMessageBox::Ok, QMessageBox::Help);
    if (answer == QMessageBox::Help)
        answerFailureBox(answer, job.id);
    w.endApplication(1);
    return false;
}

// The taskbar button is busy until the first progress line.
void showTaskbarBusy(Morvantix &w)
{
    if (!w.taskbar)
        w.taskbar = TaskbarProgress::create(w.winId());
    if (w.taskbar)
        w.taskbar->setState(TaskbarProgress::Indeterminate);
}

// A job run again starts a new process log, which has lost no line yet.
void beginProcessLog(Morvantix &w, const QString &id)
{
    const QString logPath = jobFilePath(JobFile::ProcessLog, id);
    w.processLogFile->close();
    if (QFile::exists(logPath))
        QFile::remove(logPath);
    w.processLogFile->setFileName(logPath);
    w.processLogLoss.clear();
}

// The job folder; and the temporary folder, where the tools write the
// source index, the pass statistics and the temporary video (a folder that
// a fresh user profile may not have yet).
void makeJobFolders(const QString &id)
{
    const QString jobFolder = jobFilePath(JobFile::Folder, id);
    if (!QDir(jobFolder).exists())
        QDir().mkpath(jobFolder);
    QDir().mkpath(platform::tempFolder());
}

// An empty preview folder for the frames the video run writes: frames an
// earlier session left there belong to no job.
void makePreviewFolder()
{
    QDir(previewFolder()).removeRecursively();
    QDir().mkpath(previewFolder());
}

// The process log header, with the command of the video run as it was
// started (`ffmpegArgs`: the job's list and what the run added to it).
void writeProcessLogHeader(Morvantix &w, const JobStart &job, const QStringList &ffmpegArgs)
{
    const QString encoder = encoderProgram();
    w.processLog(Banner);
    w.processLog(QStringLiteral("Morvantix process logs for job %1").arg(job.id));
    if (!job.copyJob) {
        w.processLog(QStringLiteral("Video encoding arguments: %1 %2 | %3 %4")
                         .arg(frameServerProgram(), job.vsArgs.toStringList().join(QLatin1Char(' ')), encoder,
                              ffmpegArgs.join(QLatin1Char(' '))));
        w.processLog(QStringLiteral("Audio encoding arguments: %1 %2")
                         .arg(encoder, job.audioArgs.join(QLatin1Char(' '))));
    } else {
        w.processLog(QStringLiteral("Video encoding arguments: %1 %2")
                         .arg(encoder, ffmpegArgs.join(QLatin1Char(' '))));
    }
    w.processLog(Banner + QLatin1Char('\n'));
}

// The video run: vspipe renders the script (when the job's folder has one)
// into ffmpeg, or ffmpeg runs alone for a job that copies its video. Returns
// the arguments ffmpeg was started with.
QStringList startVideoRun(Morvantix &w, const JobStart &job, bool script)
{
    return w.jobRun->startEncoderRun(JobRun::Phase::VideoPass, job.videoArgs,
                                     script ? job.vsArgs.toStringList() : QStringList());
}

// The script of a job that re-encodes is missing: the job has failed, with
// its box and red line.
void failWithoutScript(Morvantix &w, const JobStart &job)
{
    showMessageBox(&w, CriticalBox, QStringLiteral("Morvantix error"),
                   QStringLiteral("Could not find VapourSynth script for job id: %1\nExiting job.")
                       .arg(job.id),
                   QMessageBox::Ok);
    w.setJobStatus(job.row(), JobFailed);
    w.userLog(QStringLiteral("Error: could not find VapourSynth script for job %1").arg(job.id),
              false, true);
}

// Busy until the first progress line.
void showBusy(Morvantix &w, const JobStart &job)
{
    if (job.copyJob)
        return;
    w.ui->ProgressBarLabel->setText(
        QStringLiteral("Initializing components... (this may take some time)"));
    w.ui->progressBar->setMaximum(0);
}

} // namespace

void Morvantix::startJobEncode()
{
    const JobStart job(*this);
    JobRun::Plan plan = JobRun::planOf(job.videoArgs, job.audioArgs);
    plan.previewFrames = ui->EnablePreviewCB->isChecked() && !plan.copiesVideo;
    jobRun->beginEncode(plan);
    if (!sourcePresent(*this, job) || !installationComplete(*this, job))
        return;
    showTaskbarBusy(*this);
    userLog(QStringLiteral("Starting video encoding/muxing for job: %1").arg(job.id));
    // The job's folder first: its process log goes there, a failed start's
    // reason too.
    makeJobFolders(job.id);
    beginProcessLog(*this, job.id);
    resetErrorFlags();
    clearErrorHits();
    // The old output and temporary video go, so that every pass is judged
    // by what this run writes; but never a file the job reads, and an old
    // output that stays fails the job here.
    if (const QString problem = clearJobOutputs(this); !problem.isEmpty()) {
        failJobStart(this, problem);
        encodeFinished();
        return;
    }
    // Frames were extracted: the live preview opens.
    if (jobRun->framesExtracted() && previewDialog)
        showBeside(previewDialog, this);
    if (plan.previewFrames)
        makePreviewFolder();
    // A job that re-encodes needs its script for vspipe; one that copies its
    // video runs ffmpeg alone without one.
    const bool script = QFile::exists(jobFilePath(JobFile::Script, job.id));
    if (!job.copyJob && !script) {
        writeProcessLogHeader(*this, job, job.videoArgs);
        failWithoutScript(*this, job);
        encodeFinished();
        return;
    }
    // The header follows the start, which has added what the run writes
    // beside the job's own output; the run's lines come later, from the
    // event loop.
    writeProcessLogHeader(*this, job, startVideoRun(*this, job, script));
    showBusy(*this, job);
}
