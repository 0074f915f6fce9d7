// The end of an encoder run of the running job: recognised tool failures are
// reported, the second pass or the audio and subtitle muxing pass is started
// when one is due, or the job is judged "Finished" or "Failed"; then the job
// ends and the queue goes on.
#include "queue/queuerun.h"

#include "app/links.h"
#include "app/mainwindow.h"
#include "app/messagebox.h"
#include "app/notifier.h"
#include "app/preview.h"
#include "engine/argtemplates.h"
#include "engine/errorscan.h"
#include "engine/ffloader.h"
#include "engine/jobpaths.h"
#include "engine/videoargs.h"
#include "forms/mainwindowui.h"
#include "platform/paths.h"
#include "platform/taskbar.h"
#include "queue/jobmodel.h"
#include "queue/joboutputs.h"
#include "queue/jobrun.h"
#include "queue/sourcedeletion.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QProgressBar>

using namespace queuerun;

namespace {

const QString ErrorTitle = QStringLiteral("Morvantix error");
const QString Banner = QStringLiteral("#================================================#");

// The report of a recognised failure: the red line of the user log and the
// text of the box. A null text is made by reportLogLine or reportBoxText.
struct FailureReport
{
    constexpr FailureReport(ErrorFlag flag, const char *logLine, const char *boxText)
        : flag(flag)
        , logLine(logLine)
        , boxText(boxText)
    {
    }
    ErrorFlag flag;
    const char *logLine; // %1: the job id
    const char *boxText;
};

// The reports of the fatal failures of engine/errorscan.cpp, one for each
// flag, in the order they are reported.
constexpr FailureReport failureReports[] = {
    {&ErrorState::cudaRuntimeError,
     "Error: Job %1 failed due to the CUDA runtime failing to load. Try updating the selected GPU "
     "drivers. Else, the selected GPU is not supported. See the associated process logs for more "
     "details.",
     "CUDA runtime failed to load.\nTry updating the selected GPU drivers. If this error still "
     "occurs then the selected GPU isn't supported."},
    {&ErrorState::nvencDriversMissing,
     "Error: Job %1 failed due to the NVENC drivers missing. Try to reinstall the selected Nvidia "
     "GPU drivers. Else, the selected Nvidia GPU doesn't support NVENC. See the associated process "
     "logs for more details.",
     "Could not find the required NVENC drivers.\nTry updating the selected Nvidia GPU drivers. If "
     "this error still occurs then the selected Nvidia GPU doesn't support NVENC."},
    {&ErrorState::quickSyncDriversMissing,
     "Error: Job %1 failed due to the QuickSync drivers missing. Try to reinstall the selected "
     "Intel GPU drivers. Else, the selected Intel GPU doesn't support QuickSync. See the associated "
     "process logs for more details.",
     "Could not find the required QuickSync drivers.\nTry updating the selected Intel GPU drivers. "
     "If this error still occurs then the selected Intel GPU doesn't support QuickSync."},
    {&ErrorState::amfDriversMissing,
     "Error: Job %1 failed due to the AMF drivers missing. Try to reinstall the selected AMD GPU "
     "drivers. Else, the selected AMD GPU doesn't support AMF. See the associated process logs for "
     "more details.",
     "Could not find the required AMF drivers.\nTry updating the selected AMD GPU drivers. If this "
     "error still occurs then the selected AMD GPU doesn't support AMF."},
    {&ErrorState::gpuThreadsOutOfRange,
     "Error: Job %1 failed due to too many GPU threads being utilized. See the associated process "
     "logs for more details.",
     nullptr}, // the box names the allowed range
    {&ErrorState::vulkanAllocFailed,
     "Error: Job %1 failed due to NCNN being unable to allocate memory for its process. See the "
     "associated process logs for more details.",
     "Failed to allocate memory for the NCNN process (vkAllocateMemory failed). Try decreasing the "
     "number of GPU threads for the NCNN process."},
    {&ErrorState::vulkanQueueSubmitFailed, nullptr, nullptr}, // both texts quote the support page
    {&ErrorState::ncnnLoadFailed,
     "Error: Job %1 failed due to the NCNN process not starting. Either the selected GPU drivers "
     "are out of date or the selected GPU isn't supported. See the associated process logs for "
     "more details.",
     "Failed to start the NCNN process.\nEnsure the selected GPU supports Vulkan and that the "
     "drivers are updated. If you still get this error, then the selected GPU isn't supported."},
    {&ErrorState::nvencBitDepthUnsupported,
     "Error: Job %1 failed. Only 8-bit videos are supported for NVENC in AVC. Use NVENC in HEVC "
     "for higher bit depth videos.",
     "Only 8-bit videos are supported for NVENC in AVC. Use NVENC in HEVC for higher bit depth "
     "videos."},
    {&ErrorState::pagingFileTooSmall,
     "Error: Job %1 failed. Paging file for CUDA is too small. Ensure that there are no duplicate "
     "instances of Morvantix running in the background.",
     "Paging file for CUDA is too small. Ensure that there are no duplicate instances of Morvantix "
     "running in the background."},
    {&ErrorState::planeAllocFailed, "Error: Job %1 failed. Failed to allocate memory for CUDA process.",
     "Failed to allocate memory for CUDA process. The selected Nvidia GPU does not have enough "
     "free VRAM to perform the operation."},
    {&ErrorState::gpuInstanceFailed, "Error: Job %1 failed. Failed to create GPU instance in the NCNN process.",
     "Failed to create GPU instance in the NCNN process. The selected GPU may not be supported."},
    {&ErrorState::indexCreationFailed, "Error: Job %1 failed. Failed to create index file for the source video.",
     "Failed to create the index file for the source video. You may not have permissions to "
     "access the source video or the codec is not supported."},
    {&ErrorState::cudaDeviceOrdinalInvalid,
     "Error: Job %1 failed. Invalid GPU device ordinal for the CUDA interpolation process.",
     "Invalid GPU device ordinal for the CUDA interpolation process. The selected GPU may not be "
     "supported."},
    {&ErrorState::gpuIdInvalid, "Error: Job %1 failed. Invalid GPU index for the NCNN process.",
     "Invalid GPU index for the NCNN process. The selected GPU may not be supported."},
    {&ErrorState::cudaOutOfMemory, "Error: Job %1 failed. Failed to allocate memory for CUDA process.",
     "Failed to allocate memory for CUDA process. The selected Nvidia GPU does not have enough "
     "free VRAM to perform the operation."},
    {&ErrorState::noSpaceLeft,
     "Error: Job %1 failed. No space left on device: the disk of the output file, of the "
     "temporary folder or of the data folder is full.",
     "No space left on device.\nThe disk of the output file, of the temporary folder or of the "
     "data folder is full. Free some space on it, then reset the job (right-click it in the Jobs "
     "tab, Reset)."},
};

// Whether a report is given: its failure was found; a failed Vulkan queue
// submit beside a failed Vulkan allocation is told by the allocation's alone.
bool reported(const FailureReport &report, const ErrorState &state)
{
    if (report.flag == &ErrorState::vulkanQueueSubmitFailed && state.vulkanAllocFailed)
        return false;
    return state.*report.flag;
}

QString reportLogLine(const FailureReport &report, const QString &id)
{
    if (report.flag == &ErrorState::vulkanQueueSubmitFailed)
        return QStringLiteral("Error: Job %1 failed due to Vulkan queue submit failure. Follow the "
                              "directions on ")
                   .arg(id)
               + supportPageUrl()
               + QStringLiteral(" to fix. See the associated process logs for more details.");
    return QString::fromLatin1(report.logLine).arg(id);
}

QString reportBoxText(const FailureReport &report)
{
    if (report.flag == &ErrorState::vulkanQueueSubmitFailed)
        return QStringLiteral("Failed to queue the NCNN process (vkQueueSubmit failed). Add "
                              "registry keys to delay the Vulkan queue submit timeout (see ")
               + supportPageUrl() + QStringLiteral(" for more details).");
    if (report.flag == &ErrorState::gpuThreadsOutOfRange)
        return QStringLiteral("GPU thread count for the NCNN process is too high. Threads must be "
                              "between %1 and %2")
            .arg(gpuThreadsMin())
            .arg(gpuThreadsMax());
    return QString::fromLatin1(report.boxText);
}

// The red line and the box text of a recognised failure.
struct ReportTexts
{
    QString logLine;
    QString boxText;
};

// The places of a job where its tools write, as the no-space report names
// them: the output, the temporary folder and the data folder (the job
// folder with its statistics and process log, the live preview's frames).
QList<JobPlace> jobPlaces(const QString &output)
{
    return {{QStringLiteral("the output file"), output},
            {QStringLiteral("the temporary folder"), platform::tempFolder()},
            {QStringLiteral("the data folder"), platform::dataFolder()}};
}

// The no-space report names only the disks of the job that are full, each
// with what of the job lies on it. None found full (room was made since, or
// the file was a device): the report says where the job writes.
void nameFullDisks(ReportTexts &texts, const QString &id, const QList<FullDisk> &disks)
{
    if (disks.isEmpty())
        return;
    QStringList which;
    QStringList named;
    for (const FullDisk &disk : disks) {
        which << disk.places.join(QStringLiteral(" and "));
        named << QStringLiteral("%1, which holds %2").arg(disk.root, which.constLast());
    }
    const bool one = disks.size() == 1;
    const QString full = one ? QStringLiteral("disk of %1 is full (%2)").arg(which.constFirst(), disks.constFirst().root)
                             : QStringLiteral("disks of %1 are full (%2)")
                                   .arg(which.join(QStringLiteral(" and of ")), named.join(QStringLiteral("; ")));
    texts.logLine = QStringLiteral("Error: Job %1 failed. No space left on device: the %2.").arg(id, full);
    texts.boxText = QStringLiteral("No space left on device.\nThe %1. Free some space on %2, then reset "
                                   "the job (right-click it in the Jobs tab, Reset).")
                        .arg(full, one ? QStringLiteral("it") : QStringLiteral("them"));
}

ReportTexts reportTexts(const FailureReport &report, const QString &id, const QList<FullDisk> &disks)
{
    ReportTexts texts{reportLogLine(report, id), reportBoxText(report)};
    if (report.flag == &ErrorState::noSpaceLeft)
        nameFullDisks(texts, id, disks);
    return texts;
}

// The job's full disks after a run that failed for want of room or with a
// write failure, looked for before anything of the run is removed; a write
// failure then counts as one for want of room. Empty after any other run.
QList<FullDisk> fullDisksAfterFailedWrite(const QString &output)
{
    if (!noSpaceLeft() && !writeFailed())
        return {};
    const QList<FullDisk> disks = fullDisksOf(jobPlaces(output));
    if (!disks.isEmpty())
        takeWriteFailureAsNoSpace();
    return disks;
}

// One end of an encoder run of the running job: what the run left, what
// follows from it, and the steps of each case.
class RunEnd
{
public:
    // What the end of the run leads to, in the order the cases are tested.
    enum class Next {
        RecognisedFailure, // a tool message made the run fatal
        PipeFailure,       // ffmpeg received invalid data from the frame server
        FailedBefore,      // the job was failed before its run ended
        Canceled,          // the job was cancelled: no further pass
        RunFailed,         // the video run left nothing for the pass that follows
        SecondPass,        // the first of two passes ended
        MuxingPass,        // the video is in the temporary file: the muxing pass
        Outcome,           // the output is judged
    };

    // The end of the running job's run: that job, by its id, wherever its
    // row stands now.
    explicit RunEnd(Morvantix &window)
        : w(window)
        , run(*window.jobRun)
        , job(runningJob(window))
        , status(window.jobStatus(run.row()))
        , clean(run.watch().endedCleanly())
    {
        const JobRun::Phase phase = run.phase();
        if (phase == JobRun::Phase::VideoPass || phase == JobRun::Phase::SecondPass)
            run.facts().videoFrames = run.watch().reportedFrames();
    }

    // Before next(): the job's full disks after a failed write, while
    // everything the run wrote is still there.
    void findFullDisks() { fullDisks = fullDisksAfterFailedWrite(job.output); }
    Next next() const;
    void clearRunDisplay();
    void reportRecognisedFailure();
    void reportPipeFailure();
    void reportFailedBefore();
    void failRun();
    void startSecondPass();
    void startMuxingPass();
    bool judgeOutput();
    void takeCheckVerdict();
    void endJob(bool saveStates);

private:
    void taskbarError();
    void unknownFailure();
    void logRunFailure();
    void failOutput();
    void markFinished();

    // The running job's row at this moment (rows above it may go while a
    // box of its end is open); -1 once it is gone, which changes no row.
    int row() const { return run.row(); }

    Morvantix &w;
    JobRun &run;
    const QueuedJob job;
    const QString status;
    const bool clean;
    QList<FullDisk> fullDisks;
};

RunEnd::Next RunEnd::next() const
{
    if (fatalErrorFound())
        return Next::RecognisedFailure;
    if (invalidPipeData())
        return Next::PipeFailure;
    if (status.contains(JobFailed))
        return Next::FailedBefore;
    if (status.contains(JobCanceled))
        return Next::Canceled;
    const JobRun::Phase phase = run.phase();
    if (phase == JobRun::Phase::VideoPass && run.plan().twoPasses)
        return clean ? Next::SecondPass : Next::RunFailed;
    if (run.plan().muxingPass && phase != JobRun::Phase::MuxingPass)
        return clean && QFile::exists(job.temp) ? Next::MuxingPass : Next::RunFailed;
    return Next::Outcome;
}

// On every end of a run: the source index goes, the preview shows its
// placeholder, the bar and its label are reset.
void RunEnd::clearRunDisplay()
{
    QFile::remove(jobFilePath(JobFile::SourceIndex, job.id));
    if (w.previewDialog) {
        w.previewDialog->setPreviewImage(QStringLiteral(":/Morvantix/Preview.png"));
        w.previewDialog->setPreviewScaled(true);
    }
    resetProgressBar(&w);
}

void RunEnd::taskbarError()
{
    if (w.taskbar) {
        w.taskbar->setState(TaskbarProgress::Error);
        w.taskbar->setValue(100, 100);
    }
}

// The report of a failure that no tool message explains.
void RunEnd::unknownFailure()
{
    taskbarError();
    notifyJobFailure(&w, job.id);
    w.userLog(QStringLiteral("Error: Job %1 failed due to an unknown process error. See the "
                             "associated process logs for more details.")
                  .arg(job.id),
              false, true);
    showFailureBox(&w, job.id, QStringLiteral("An unknown error occured with the current process. "),
                   QStringLiteral("Click \"Open\" below to open the current job's logs."),
                   {QMessageBox::Ok, QMessageBox::Open, QMessageBox::Help});
    setStoredState(w, row(), JobFailed);
}

void RunEnd::logRunFailure()
{
    if (!clean && !run.watch().failure().isEmpty())
        w.processLog(QStringLiteral("The run did not end cleanly: %1.").arg(run.watch().failure()));
}

// Each recognised failure: its red line and, while error boxes are on, its box.
void RunEnd::reportRecognisedFailure()
{
    w.setJobStatus(row(), JobFailed);
    setStoredState(w, row(), JobFailed);
    taskbarError();
    notifyJobFailure(&w, job.id);
    int lastAnswer = QMessageBox::NoButton;
    const ErrorState state = errorStateSnapshot();
    for (const FailureReport &report : failureReports) {
        if (!reported(report, state))
            continue;
        const ReportTexts texts = reportTexts(report, job.id, fullDisks);
        w.userLog(texts.logLine, false, true);
        if (w.ui->ErrorMessageCB->isChecked())
            lastAnswer = showMessageBox(&w, CriticalBox, ErrorTitle, texts.boxText,
                                        QMessageBox::Ok, QMessageBox::Help);
    }
    if (lastAnswer == QMessageBox::Help)
        answerFailureBox(lastAnswer, job.id);
}

void RunEnd::reportPipeFailure()
{
    taskbarError();
    notifyJobFailure(&w, job.id);
    w.setJobStatus(row(), JobFailed);
    setStoredState(w, row(), JobFailed);
    if (!w.ui->ErrorMessageCB->isChecked())
        return;
    showFailureBox(&w, job.id,
                   QStringLiteral("The process failed due to FFmpeg receiving invalid data from "
                                  "VSPipe. The most common reason for this error is that your GPU's "
                                  "drivers are out of date or your GPU is not supported for a "
                                  "particular filter.\n"),
                   QStringLiteral("Click \"Open\" below to see the associate process logs for more "
                                  "details."),
                   {QMessageBox::Ok, QMessageBox::Help, QMessageBox::Open});
}

// A job failed at its start has had its own report.
void RunEnd::reportFailedBefore()
{
    if (run.facts().startFailure.isEmpty())
        unknownFailure();
    else
        setStoredState(w, row(), JobFailed);
}

// A first pass that failed leaves nothing for a second pass, a video run
// without a usable temporary video nothing to mux.
void RunEnd::failRun()
{
    logRunFailure();
    w.setJobStatus(row(), JobFailed);
    unknownFailure();
}

// The first pass ended: the second pass renders the script again.
void RunEnd::startSecondPass()
{
    if (w.taskbar)
        w.taskbar->setState(TaskbarProgress::Indeterminate);
    if (w.ui->NotificationCB->isChecked())
        showTrayNotification(&w, QStringLiteral("Job manager"),
                             QStringLiteral("Encoding pass 2 started for job %1.").arg(job.id));
    w.processLog(QLatin1Char('\n') + Banner);
    w.processLog(QStringLiteral("Begin pass 2 video encoding..."));
    // Without a muxing pass to follow, the second pass writes the output.
    // It is made from the first pass of this run and never stored: the
    // job's list stays its first pass, so that a reset, a restore or a run
    // after a crash starts again from the first pass.
    const QStringList second =
        secondPassArgs(run.plan().videoArgs, run.plan().muxingPass ? job.temp : job.output);
    const QStringList vsArgs = job.vsArgs.toStringList();
    const QStringList started = run.startEncoderRun(JobRun::Phase::SecondPass, second, vsArgs);
    w.processLog(QStringLiteral("Pass 2 video encoding arguments: %1 %2 | %3 %4")
                     .arg(frameServerProgram(), vsArgs.join(QLatin1Char(' ')), encoderProgram(),
                          started.join(QLatin1Char(' '))));
    w.processLog(Banner + QLatin1Char('\n'));
    w.ui->progressBar->setMaximum(0);
    w.ui->ProgressBarLabel->setText(QStringLiteral("Waiting for 2nd pass start..."));
}

void RunEnd::startMuxingPass()
{
    w.processLog(QLatin1Char('\n') + Banner);
    w.processLog(QStringLiteral("Begin audio encoding"));
    w.processLog(Banner + QLatin1Char('\n'));
    w.userLog(QStringLiteral("Starting audio/subtitle encoding for job: %1").arg(job.id));
    run.startEncoderRun(JobRun::Phase::MuxingPass, job.audioArgs, QStringList());
}

// The last run ended: an output that is not there fails the job at once
// (false); otherwise its check starts (true) and takeCheckVerdict follows.
bool RunEnd::judgeOutput()
{
    if (!clean || !QFile::exists(job.output)) {
        failOutput();
        return false;
    }
    startOutputCheck(&w);
    return true;
}

// The output check ended: the output is whole, or the job failed. A job
// cancelled while its output was checked stays "Canceled".
void RunEnd::takeCheckVerdict()
{
    if (status.contains(JobCanceled))
        return;
    const QString problem = finishedOutputProblem(&w);
    if (!outputWasChecked(&w)) {
        failUncheckedOutput(&w, problem);
        setStoredState(w, row(), JobFailed);
        return;
    }
    if (!problem.isEmpty()) {
        failIncompleteOutput(&w, problem);
        setStoredState(w, row(), JobFailed);
        return;
    }
    markFinished();
}

void RunEnd::failOutput()
{
    logRunFailure();
    notifyJobFailure(&w, job.id);
    setProgressCell(&w, row(), QStringLiteral("0%"));
    w.setJobStatus(row(), JobFailed);
    // Without a muxing pass the run that failed was the video encode.
    const QString failed = run.plan().muxingPass || run.plan().copiesVideo
                               ? QStringLiteral("Audio/subtitle encoding/muxing failed.")
                               : QStringLiteral("Video encoding failed.");
    showFailureBox(&w, job.id, failed + QLatin1Char(' '),
                   QStringLiteral("Click \"Open\" below to see the associated process logs."),
                   {QMessageBox::Ok, QMessageBox::Open, QMessageBox::Help});
    setStoredState(w, row(), JobFailed);
}

void RunEnd::markFinished()
{
    if (w.ui->NotificationCB->isChecked())
        showTrayNotification(&w, QStringLiteral("Job finished"),
                             QStringLiteral("Encoding job %1 finished successfully without "
                                            "error(s).")
                                 .arg(job.id));
    setProgressCell(&w, row(), QStringLiteral("100%"));
    w.setJobStatus(row(), JobFinished);
    // The output is the finished file now: nothing of the run removes it.
    run.facts().ownsOutput = false;
    if (w.ui->AutoDelSourceCB->isChecked())
        deleteFinishedSources(&w);
    w.userLog(QStringLiteral("Job %1 complete! Checking to see if there are any other jobs...")
                  .arg(job.id));
    setStoredState(w, row(), JobFinished);
}

// The common end of every job: a failed job leaves no broken output, the
// states are saved (a cancelled job's were saved by the cancel), the logs
// are closed.
void RunEnd::endJob(bool saveStates)
{
    if (w.jobStatus(row()).contains(JobFailed))
        removeIncompleteOutput(&w);
    if (saveStates)
        w.saveJobStates();
    w.loader->releaseElapsedOffset();
    w.processLog(QLatin1Char('\n') + Banner);
    w.processLog(QStringLiteral("End of ffmpeg/vs logs"));
    w.processLog(Banner);
    w.userLog(QStringLiteral("Finished writing logs for job %1").arg(job.id));
}

} // namespace

QList<ErrorFlag> queuerun::reportedFailures()
{
    QList<ErrorFlag> flags;
    for (const FailureReport &report : failureReports)
        flags << report.flag;
    return flags;
}

void Morvantix::encodeFinished()
{
    reportDroppedPreview(this);
    RunEnd end(*this);
    end.findFullDisks();
    end.clearRunDisplay();
    const RunEnd::Next next = end.next();
    switch (next) {
    case RunEnd::Next::RecognisedFailure:
        end.reportRecognisedFailure();
        break;
    case RunEnd::Next::PipeFailure:
        end.reportPipeFailure();
        break;
    case RunEnd::Next::FailedBefore:
        end.reportFailedBefore();
        break;
    case RunEnd::Next::Canceled:
        break;
    case RunEnd::Next::RunFailed:
        end.failRun();
        break;
    case RunEnd::Next::SecondPass:
        end.startSecondPass();
        return;
    case RunEnd::Next::MuxingPass:
        end.startMuxingPass();
        return;
    case RunEnd::Next::Outcome:
        if (end.judgeOutput())
            return; // outputChecked ends the job
        break;
    }
    end.endJob(next != RunEnd::Next::Canceled);
    endJobAndStartNext();
}

void Morvantix::outputChecked()
{
    // A verdict belongs to the check of the job under way, and to no job
    // when none is checked.
    if (jobRun->phase() != JobRun::Phase::OutputCheck)
        return;
    RunEnd end(*this);
    resetProgressBar(this);
    const bool canceled = jobStatus(jobRun->row()).contains(JobCanceled);
    end.takeCheckVerdict();
    end.endJob(!canceled);
    endJobAndStartNext();
}
