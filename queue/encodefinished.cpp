// The end of an encoder run of the running job: recognised tool failures are
// reported, the second pass or the audio and subtitle muxing pass is started
// when one is due, or the job is judged "Finished" or "Failed"; then the job
// ends and the queue goes on.
#include "queuerun.h"

#include "argtemplates.h"
#include "errorscan.h"
#include "ffloader.h"
#include "jobmodel.h"
#include "jobtimes.h"
#include "jobpaths.h"
#include "links.h"
#include "logs.h"
#include "mainwindow.h"
#include "mainwindowui.h"
#include "messagebox.h"
#include "notifier.h"
#include "paths.h"
#include "preview.h"
#include "taskbar.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QProgressBar>

using namespace queuerun;

namespace {

const QString ErrorTitle = QStringLiteral("Morvantix error");
const QString Banner = QStringLiteral("#================================================#");

struct FailureReport
{
    bool (*flag)();
    const char *logLine; // %1: the job id
    const char *boxText;
};

bool vulkanQueueSubmitOnly()
{
    return vulkanQueueSubmitFailed() && !vulkanAllocFailed();
}

// The recognised failures, in the order they are reported.
const FailureReport failureReports[] = {
    {cudaRuntimeError,
     "Error: Job %1 failed due to the CUDA runtime failing to load. Try updating the selected GPU "
     "drivers. Else, the selected GPU is not supported. See the associated process logs for more "
     "details.",
     "CUDA runtime failed to load.\nTry updating the selected GPU drivers. If this error still "
     "occurs then the selected GPU isn't supported."},
    {nvencDriversMissing,
     "Error: Job %1 failed due to the NVENC drivers missing. Try to reinstall the selected Nvidia "
     "GPU drivers. Else, the selected Nvidia GPU doesn't support NVENC. See the associated process "
     "logs for more details.",
     "Could not find the required NVENC drivers.\nTry updating the selected Nvidia GPU drivers. If "
     "this error still occurs then the selected Nvidia GPU doesn't support NVENC."},
    {quickSyncDriversMissing,
     "Error: Job %1 failed due to the QuickSync drivers missing. Try to reinstall the selected "
     "Intel GPU drivers. Else, the selected Intel GPU doesn't support QuickSync. See the associated "
     "process logs for more details.",
     "Could not find the required QuickSync drivers.\nTry updating the selected Intel GPU drivers. "
     "If this error still occurs then the selected Intel GPU doesn't support QuickSync."},
    {amfDriversMissing,
     "Error: Job %1 failed due to the AMF drivers missing. Try to reinstall the selected AMD GPU "
     "drivers. Else, the selected AMD GPU doesn't support AMF. See the associated process logs for "
     "more details.",
     "Could not find the required AMF drivers.\nTry updating the selected AMD GPU drivers. If this "
     "error still occurs then the selected AMD GPU doesn't support AMF."},
    {gpuThreadsOutOfRange,
     "Error: Job %1 failed due to too many GPU threads being utilized. See the associated process "
     "logs for more details.",
     nullptr}, // the box names the allowed range
    {vulkanAllocFailed,
     "Error: Job %1 failed due to NCNN being unable to allocate memory for its process. See the "
     "associated process logs for more details.",
     "Failed to allocate memory for the NCNN process (vkAllocateMemory failed). Try decreasing the "
     "number of GPU threads for the NCNN process."},
    {vulkanQueueSubmitOnly, nullptr, nullptr}, // both texts quote the support page
    {ncnnLoadFailed,
     "Error: Job %1 failed due to the NCNN process not starting. Either the selected GPU drivers "
     "are out of date or the selected GPU isn't supported. See the associated process logs for "
     "more details.",
     "Failed to start the NCNN process.\nEnsure the selected GPU supports Vulkan and that the "
     "drivers are updated. If you still get this error, then the selected GPU isn't supported."},
    {nvencBitDepthUnsupported,
     "Error: Job %1 failed. Only 8-bit videos are supported for NVENC in AVC. Use NVENC in HEVC "
     "for higher bit depth videos.",
     "Only 8-bit videos are supported for NVENC in AVC. Use NVENC in HEVC for higher bit depth "
     "videos."},
    {pagingFileTooSmall,
     "Error: Job %1 failed. Paging file for CUDA is too small. Ensure that there are no duplicate "
     "instances of Morvantix running in the background.",
     "Paging file for CUDA is too small. Ensure that there are no duplicate instances of Morvantix "
     "running in the background."},
    {planeAllocFailed, "Error: Job %1 failed. Failed to allocate memory for CUDA process.",
     "Failed to allocate memory for CUDA process. The selected Nvidia GPU does not have enough "
     "free VRAM to perform the operation."},
    {gpuInstanceFailed, "Error: Job %1 failed. Failed to create GPU instance in the NCNN process.",
     "Failed to create GPU instance in the NCNN process. The selected GPU may not be supported."},
    {indexCreationFailed, "Error: Job %1 failed. Failed to create index file for the source video.",
     "Failed to create the index file for the source video. You may not have permissions to "
     "access the source video or the codec is not supported."},
    {cudaDeviceOrdinalInvalid,
     "Error: Job %1 failed. Invalid GPU device ordinal for the CUDA interpolation process.",
     "Invalid GPU device ordinal for the CUDA interpolation process. The selected GPU may not be "
     "supported."},
    {gpuIdInvalid, "Error: Job %1 failed. Invalid GPU index for the NCNN process.",
     "Invalid GPU index for the NCNN process. The selected GPU may not be supported."},
    {cudaOutOfMemory, "Error: Job %1 failed. Failed to allocate memory for CUDA process.",
     "Failed to allocate memory for CUDA process. The selected Nvidia GPU does not have enough "
     "free VRAM to perform the operation."},
};

QString reportLogLine(const FailureReport &report, const QString &id)
{
    if (report.flag == vulkanQueueSubmitOnly)
        return QStringLiteral("Error: Job %1 failed due to Vulkan queue submit failure. Follow the "
                              "directions on ")
                   .arg(id)
            + supportPageUrl()
            + QStringLiteral(" to fix. See the associated process logs for more details.");
    return QString::fromLatin1(report.logLine).arg(id);
}

QString reportBoxText(const FailureReport &report)
{
    if (report.flag == vulkanQueueSubmitOnly)
        return QStringLiteral("Failed to queue the NCNN process (vkQueueSubmit failed). Add "
                              "registry keys to delay the Vulkan queue submit timeout (see ")
            + supportPageUrl() + QStringLiteral(" for more details).");
    if (report.flag == gpuThreadsOutOfRange)
        return QStringLiteral("GPU thread count for the NCNN process is too high. Threads must be "
                              "between %1 and %2")
            .arg(gpuThreadsMin())
            .arg(gpuThreadsMax());
    return QString::fromLatin1(report.boxText);
}

} // namespace

void Morvantix::encodeFinished()
{
    const int row = loader->jobRow;
    const QString id = jobIds->value(row);
    const QString output = jobOutputs->value(row);
    const QString temp = jobTemps->value(row);
    const QStringList videoArgs = argList(jobVideoArgs, row);
    const QStringList audioArgs = argList(jobAudioArgs, row);
    const QString joinedVideo = videoArgs.join(QLatin1Char(' '));
    const bool copyJob = isCopyJob(videoArgs);
    // A job with neither audio nor subtitles has no muxing pass: its video
    // run writes the output itself.
    const bool muxingPass = !copyJob && !audioArgs.contains(QStringLiteral("-an"));
    const QString status = jobStatus(row);
    const bool clean = encoderWatch(this).endedCleanly();
    if (!audioPassStarted)
        encoderWatch(this).job.videoFrames = encoderWatch(this).reportedFrames();

    QFile::remove(jobFilePath(JobFile::SourceIndex, id));
    if (previewDialog) {
        previewDialog->setPreviewImage(QStringLiteral(":/Morvantix/Preview.png"));
        previewDialog->setPreviewScaled(true);
    }
    ui->progressBar->setMaximum(100);
    ui->progressBar->setValue(0);
    ui->ProgressBarLabel->setText(QString());

    auto storeState = [&](const QString &state) {
        if (row >= 0 && row < jobStates->size())
            (*jobStates)[row] = state;
    };
    auto taskbarError = [&] {
        if (taskbar) {
            taskbar->setState(TaskbarProgress::Error);
            taskbar->setValue(100, 100);
        }
    };
    auto notifyFailure = [&] {
        if (ui->NotificationCB->isChecked())
            showTrayNotification(this, QStringLiteral("Job %1 failed").arg(id),
                                 QStringLiteral("See the process logs for this job for full details."));
    };
    // The report of a failure that no tool message explains.
    auto unknownFailure = [&] {
        taskbarError();
        notifyFailure();
        userLog(QStringLiteral("Error: Job %1 failed due to an unknown process error. See the "
                               "associated process logs for more details.")
                    .arg(id),
                false, true);
        answerFailureBox(showMessageBox(this, CriticalBox, ErrorTitle,
                                        QStringLiteral("An unknown error occured with the current "
                                                       "process. Click \"Open\" below to open the "
                                                       "current job's logs."),
                                        QMessageBox::Ok, QMessageBox::Open, QMessageBox::Help),
                         id);
        storeState(JobFailed);
    };
    auto startRun = [&](const QStringList &ffmpegArgs, const QStringList &vspipeArgs) {
        loader->startEncode(ffmpegArgs, vspipeArgs, encoderProgram(),
                            vspipeArgs.isEmpty() ? QString() : frameServerProgram(), false,
                            jobTiming(row));
        encoderWatch(this).watch(loader);
    };
    auto logRunFailure = [&] {
        if (!clean && !encoderWatch(this).failure().isEmpty())
            processLog(QStringLiteral("The run did not end cleanly: %1.")
                           .arg(encoderWatch(this).failure()));
    };

    bool tail = true;
    if (fatalErrorFound()) {
        setJobStatus(row, JobFailed);
        storeState(JobFailed);
        taskbarError();
        notifyFailure();
        int lastAnswer = QMessageBox::NoButton;
        for (const FailureReport &report : failureReports) {
            if (!report.flag())
                continue;
            userLog(reportLogLine(report, id), false, true);
            if (ui->ErrorMessageCB->isChecked())
                lastAnswer = showMessageBox(this, CriticalBox, ErrorTitle, reportBoxText(report),
                                            QMessageBox::Ok, QMessageBox::Help);
        }
        if (lastAnswer == QMessageBox::Help)
            answerFailureBox(lastAnswer, id);
    } else if (invalidPipeData()) {
        taskbarError();
        notifyFailure();
        setJobStatus(row, JobFailed);
        storeState(JobFailed);
        if (ui->ErrorMessageCB->isChecked()) {
            answerFailureBox(
                showMessageBox(this, CriticalBox, ErrorTitle,
                               QStringLiteral("The process failed due to FFmpeg receiving invalid "
                                              "data from VSPipe. The most common reason for this "
                                              "error is that your GPU's drivers are out of date or "
                                              "your GPU is not supported for a particular "
                                              "filter.\nClick \"Open\" below to see the associate "
                                              "process logs for more details."),
                               QMessageBox::Ok, QMessageBox::Help, QMessageBox::Open),
                id);
        }
    } else if (status.contains(JobFailed)) {
        // A job failed at its start has had its own report.
        if (encoderWatch(this).job.startFailure.isEmpty())
            unknownFailure();
        else
            storeState(JobFailed);
    } else if (status.contains(JobCanceled)) {
        tail = false;
    } else if (joinedVideo.contains(QStringLiteral("-f NULL")) && !clean) {
        // A first pass that failed leaves nothing for a second pass.
        logRunFailure();
        setJobStatus(row, JobFailed);
        unknownFailure();
    } else if (joinedVideo.contains(QStringLiteral("-f NULL"))) {
        // The first pass ended: the second pass renders the script again.
        if (taskbar)
            taskbar->setState(TaskbarProgress::Indeterminate);
        if (ui->NotificationCB->isChecked())
            showTrayNotification(this, QStringLiteral("Job manager"),
                                 QStringLiteral("Encoding pass 2 started for job %1.").arg(id));
        processLog(QLatin1Char('\n') + Banner);
        processLog(QStringLiteral("Begin pass 2 video encoding..."));
        QStringList second = videoArgs.mid(0, qMax(0, videoArgs.size() - 3));
        const QString joined = second.join(QLatin1Char(' '));
        if (joined.contains(QStringLiteral("pass 1"))) {
            const int pass = int(second.indexOf(QStringLiteral("-pass")));
            if (pass >= 0 && pass + 1 < second.size())
                second[pass + 1] = QStringLiteral("2");
        }
        if (joined.contains(QStringLiteral("pass=1"))) {
            const QString firstStats = x265StatsParam(1, platform::tempFolder());
            const QString secondStats = x265StatsParam(2, platform::tempFolder());
            for (QString &arg : second)
                arg.replace(firstStats, secondStats);
        }
        // Without a muxing pass to follow, the second pass writes the output.
        second << (muxingPass ? temp : output);
        jobVideoArgs[row] = second;
        const QStringList vsArgs = argList(jobVsArgs, row);
        startRun(second, vsArgs);
        processLog(QStringLiteral("Pass 2 video encoding arguments: %1 %2 | %3 %4")
                       .arg(frameServerProgram(), vsArgs.join(QLatin1Char(' ')), encoderProgram(),
                            second.join(QLatin1Char(' '))));
        processLog(Banner + QLatin1Char('\n'));
        ui->progressBar->setMaximum(0);
        ui->ProgressBarLabel->setText(QStringLiteral("Waiting for 2nd pass start..."));
        return;
    } else if (muxingPass && !audioPassStarted && (!clean || !QFile::exists(temp))) {
        // The video run wrote no usable temporary video.
        logRunFailure();
        setJobStatus(row, JobFailed);
        unknownFailure();
    } else if (muxingPass && !audioPassStarted) {
        processLog(QLatin1Char('\n') + Banner);
        processLog(QStringLiteral("Begin audio encoding"));
        processLog(Banner + QLatin1Char('\n'));
        userLog(QStringLiteral("Starting audio/subtitle encoding for job: %1").arg(id));
        startRun(audioArgs, QStringList());
        audioPassStarted = true;
        return;
    } else if (!clean || !QFile::exists(output)) {
        logRunFailure();
        notifyFailure();
        setProgressCell(this, row, QStringLiteral("0%"));
        setJobStatus(row, JobFailed);
        // Without a muxing pass the run that failed was the video encode.
        const QString failed = muxingPass || copyJob
            ? QStringLiteral("Audio/subtitle encoding/muxing failed.")
            : QStringLiteral("Video encoding failed.");
        answerFailureBox(showMessageBox(this, CriticalBox, ErrorTitle,
                                        failed
                                            + QStringLiteral(" Click \"Open\" below to see the "
                                                             "associated process logs."),
                                        QMessageBox::Ok, QMessageBox::Open, QMessageBox::Help),
                         id);
        storeState(JobFailed);
    } else if (const QString problem = finishedOutputProblem(this, row); !problem.isEmpty()) {
        failIncompleteOutput(this, row, problem);
        storeState(JobFailed);
    } else {
        if (ui->NotificationCB->isChecked())
            showTrayNotification(this, QStringLiteral("Job finished"),
                                 QStringLiteral("Encoding job %1 finished successfully without "
                                                "error(s).")
                                     .arg(id));
        setProgressCell(this, row, QStringLiteral("100%"));
        setJobStatus(row, JobFinished);
        if (ui->AutoDelSourceCB->isChecked()) {
            const QString source = jobInputs->value(row);
            if (source.contains(sampleClipPath())) {
                userLog(QStringLiteral("Aborting source file deletion for job %1 since the source "
                                       "video is the sample video.")
                            .arg(id));
            } else {
                QFile::remove(source);
                userLog(QStringLiteral("Deleting source file for job %1").arg(id));
            }
        }
        userLog(QStringLiteral("Job %1 complete! Checking to see if there are any other jobs...")
                    .arg(id));
        storeState(JobFinished);
    }

    if (jobStatus(row).contains(JobFailed))
        removeIncompleteOutput(this, row);
    if (tail)
        saveJobStates();

    // The common end of every job.
    audioPassStarted = false;
    loader->releaseElapsedOffset();
    processLog(QLatin1Char('\n') + Banner);
    processLog(QStringLiteral("End of ffmpeg/vs logs"));
    processLog(Banner);
    userLog(QStringLiteral("Finished writing logs for job %1").arg(id));
    endJobAndStartNext();
}
