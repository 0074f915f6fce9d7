// Starting the running job's encode: the source and the installation are
// checked, the job's process log is begun, and vspipe piped into ffmpeg (or
// ffmpeg alone for a job that copies its video stream) is started.
#include "queuerun.h"

#include "dialogplacement.h"
#include "errorscan.h"
#include "ffloader.h"
#include "installcheck.h"
#include "jobmodel.h"
#include "jobtimes.h"
#include "logs.h"
#include "mainwindow.h"
#include "mainwindowui.h"
#include "messagebox.h"
#include "paths.h"
#include "preview.h"
#include "taskbar.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>

using namespace queuerun;

namespace {

const QString Banner = QStringLiteral("#================================================#");

} // namespace

void Morvantix::startJobEncode()
{
    const int row = loader->jobRow;
    const QString id = jobIds->value(row);
    const QString input = jobInputs->value(row);
    const QStringList videoArgs = argList(jobVideoArgs, row);
    const QStringList audioArgs = argList(jobAudioArgs, row);
    const QStringList vsArgs = argList(jobVsArgs, row);
    const bool copyJob = isCopyJob(videoArgs);
    const QString encoder = encoderProgram();
    const QString frameServer = frameServerProgram();
    encoderWatch(this).job = EncoderRunWatch::JobFacts();

    // 1. The source must still be there.
    if (!fileExists(input)) {
        showMessageBox(this, CriticalBox, QStringLiteral("Morvantix error"),
                       QStringLiteral("The source video \"%1\" of job %2 is missing. Morvantix "
                                      "will close now; restore the file to run the job.")
                           .arg(QDir::toNativeSeparators(input), id),
                       QMessageBox::Ok);
        endApplication(1);
        return;
    }

    // 2. The installation.
    const QString missing = findMissingDependency();
    if (!missing.isEmpty()) {
        const int answer = showMessageBox(
            this, CriticalBox, QStringLiteral("Morvantix error"),
            QStringLiteral("Required dependency \"%1\" is missing in the Morvantix installation "
                           "folder. A clean reinstall should fix this.")
                .arg(missing),
            QMessageBox::Ok, QMessageBox::Help);
        if (answer == QMessageBox::Help)
            answerFailureBox(answer, id);
        endApplication(1);
        return;
    }

    // 3.
    if (!taskbar)
        taskbar = TaskbarProgress::create(winId());
    if (taskbar)
        taskbar->setState(TaskbarProgress::Indeterminate);

    // 4.
    userLog(QStringLiteral("Starting video encoding/muxing for job: %1").arg(id));

    // 5. A job run again starts a new process log.
    const QString logPath = jobProcessLogPath(id);
    if (QFile::exists(logPath))
        QFile::remove(logPath);
    processLogFile->setFileName(logPath);

    // 6.
    resetErrorFlags();
    clearErrorHits();

    // 7. The old output and temporary video go, so that every pass is
    // judged by what this run writes; but never a file the job reads, and
    // an old output that stays fails the job here.
    if (const QString problem = clearJobOutputs(this, row); !problem.isEmpty()) {
        failJobStart(this, row, problem);
        encodeFinished();
        return;
    }

    // 8. Frames were extracted: the live preview opens.
    if (QDir(previewFolder()).exists() && previewDialog)
        showBeside(previewDialog, this);

    // 9. The job folder; and the temporary folder, where the tools write the
    // source index, the pass statistics and the temporary video (a folder
    // that a fresh user profile may not have yet).
    const QString jobFolder = jobFolderPath(id);
    if (!QDir(jobFolder).exists())
        QDir().mkpath(jobFolder);
    QDir().mkpath(platform::tempFolder());

    // 10. The process log header.
    processLog(Banner);
    processLog(QStringLiteral("Morvantix process logs for job %1").arg(id));
    if (!copyJob) {
        processLog(QStringLiteral("Video encoding arguments: %1 %2 | %3 %4")
                       .arg(frameServer, vsArgs.join(QLatin1Char(' ')), encoder,
                            videoArgs.join(QLatin1Char(' '))));
        processLog(QStringLiteral("Audio encoding arguments: %1 %2")
                       .arg(encoder, audioArgs.join(QLatin1Char(' '))));
    } else {
        processLog(QStringLiteral("Video encoding arguments: %1 %2")
                       .arg(encoder, videoArgs.join(QLatin1Char(' '))));
    }
    processLog(Banner + QLatin1Char('\n'));

    // 11. The run.
    if (QFile::exists(jobScriptPath(id))) {
        loader->startEncode(videoArgs, vsArgs, encoder, frameServer, false, jobTiming(row));
        encoderWatch(this).watch(loader);
    } else if (copyJob) {
        loader->startEncode(videoArgs, QStringList(), encoder, QString(), false, jobTiming(row));
        encoderWatch(this).watch(loader);
    } else {
        showMessageBox(this, CriticalBox, QStringLiteral("Morvantix error"),
                       QStringLiteral("Could not find VapourSynth script for job id: %1\nExiting job.")
                           .arg(id),
                       QMessageBox::Ok);
        setJobStatus(row, JobFailed);
        userLog(QStringLiteral("Error: could not find VapourSynth script for job %1").arg(id), false,
                true);
        encodeFinished();
        return;
    }

    // 12. Busy until the first progress line.
    if (!copyJob) {
        ui->ProgressBarLabel->setText(
            QStringLiteral("Initializing components... (this may take some time)"));
        ui->progressBar->setMaximum(0);
    }
}
