// What a job's run writes: the output and the temporary video start from
// nothing when the job starts, a failed run leaves no broken output behind,
// and a job counts as finished only once its output has been checked.
#include "queue/joboutputs.h"

#include "app/mainwindow.h"
#include "app/messagebox.h"
#include "engine/ffloader.h"
#include "engine/jobpaths.h"
#include "engine/outputcheck.h"
#include "forms/mainwindowui.h"
#include "platform/filesystem.h"
#include "platform/paths.h"
#include "queue/jobmodel.h"
#include "queue/jobrun.h"
#include "queue/queuerun.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace queuerun {

namespace {

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

QStringList namedInputFiles(const QueuedJob &job)
{
    QStringList files{job.input};
    for (const QStringList &args : {job.videoArgs, job.audioArgs}) {
        for (int i = 0; i + 1 < args.size(); ++i) {
            if (args.at(i) == QLatin1String("-i") && args.at(i + 1) != QLatin1String("-"))
                files << args.at(i + 1);
        }
    }
    return files;
}

QStringList jobInputFiles(const QueuedJob &job)
{
    QStringList files;
    for (const QString &file : namedInputFiles(job)) {
        if (files.isEmpty() || (!files.contains(file) && !platform::sameResolvedPath(file, job.temp)))
            files << file;
    }
    return files;
}

namespace {

const QString ToLogs = QStringLiteral("Click \"Open\" below to see the associated process logs.");
const QString KeptBoth = QStringLiteral("The output file and the source file were kept");
// What the user can do about a job whose output was kept after its check.
const QString KeptNextStep = QStringLiteral("play the output to check it, or reset the job "
                                            "(right-click it in the Jobs tab, Reset) to encode it "
                                            "again.");

QString nextStepSentence()
{
    return KeptNextStep.at(0).toUpper() + KeptNextStep.mid(1);
}

// A job whose output's video is shorter than the source: the output goes
// (when the job wrote it), the source stays.
void failShortOutput(Morvantix *window, const QString &problem)
{
    const QString id = window->jobRun->jobId();
    const int row = window->jobRun->row();
    const QString kept = QStringLiteral("The source file was kept.");
    notifyJobFailure(window, id);
    setProgressCell(window, row, QStringLiteral("0%"));
    window->setJobStatus(row, JobFailed);
    window->userLog(QStringLiteral("Error: Job %1 failed: its %2. %3").arg(id, problem, kept), false,
                    true);
    showFailureBox(window, id,
                   QStringLiteral("The output of job %1 is not complete: %2. %3\n").arg(id, problem, kept),
                   ToLogs, {QMessageBox::Ok, QMessageBox::Open, QMessageBox::Help});
}

// A job whose output only may be incomplete (a track short or missing, a
// video longer than the source): output and source stay, the "Progress"
// cell keeps how far the job's runs got, and the user is told what to do.
void failKeptOutput(Morvantix *window, const QString &problem)
{
    const QString id = window->jobRun->jobId();
    const int row = window->jobRun->row();
    window->jobRun->facts().ownsOutput = false;
    notifyJobFailure(window, id);
    window->setJobStatus(row, JobFailed);
    const QString failed = QStringLiteral("Job %1 failed: its %2. ").arg(id, problem) + KeptBoth;
    window->userLog(QStringLiteral("Error: ") + failed + QStringLiteral(": ") + KeptNextStep, false,
                    true);
    showFailureBox(window, id, failed + QStringLiteral(".\n"), ToLogs,
                   {QMessageBox::Ok, QMessageBox::Open, QMessageBox::Help},
                   QLatin1Char(' ') + nextStepSentence());
}

// Removes an old file at `path`; false when one is there and stays.
bool removeOld(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return true;
    return QFile::remove(path);
}

} // namespace

QString clearJobOutputs(Morvantix *window)
{
    JobRun::Facts &facts = window->jobRun->facts();
    facts.ownsOutput = false;
    const QueuedJob job = runningJob(*window);
    const QString &id = job.id;
    const QString &output = job.output;
    for (const QString &input : jobInputFiles(job)) {
        if (platform::sameResolvedPath(output, input))
            return QStringLiteral("The output file \"%1\" of job %2 is one of the job's own input "
                                  "files, so the job was not started and the file was left as it "
                                  "is. Remove the job and add it again with another output path.")
                .arg(shown(output), id);
    }
    // The stored temporary path is removed only when it is the one the job's
    // id names: a damaged or edited store could name any file.
    const QString &temp = job.temp;
    if (!temp.isEmpty() && temp != jobFilePath(JobFile::TempVideo, id))
        return QStringLiteral("The saved temporary video path \"%1\" of job %2 is not the job's "
                              "own; the saved queue may be damaged. The job was not started and "
                              "no file was deleted for it. Remove the job and add it again.")
            .arg(shown(temp), id);
    // A folder deleted or a disk unplugged since "Add job" would let the
    // whole encode run before its output cannot be written.
    if (const QString folder = QFileInfo(output).absolutePath(); !QFileInfo(folder).isDir())
        return QStringLiteral("The output folder \"%1\" of job %2 does not exist, so the job was "
                              "not started. Connect its disk or create the folder again, then "
                              "reset the job.")
            .arg(shown(folder), id);
    if (!removeOld(output))
        return QStringLiteral("The old output file \"%1\" of job %2 could not be removed, so the job "
                              "was not started and the file was left as it is. Close any program "
                              "that has it open and check that its folder can be written, then "
                              "reset the job.")
            .arg(shown(output), id);
    if (!temp.isEmpty() && !removeOld(temp))
        return QStringLiteral("The old temporary video \"%1\" of job %2 could not be removed, so "
                              "the job was not started. Check that the file is not in use, then "
                              "reset the job.")
            .arg(shown(temp), id);
    facts.ownsOutput = true;
    return QString();
}

void failJobStart(Morvantix *window, const QString &reason)
{
    const QString id = window->jobRun->jobId();
    const int row = window->jobRun->row();
    window->jobRun->facts().startFailure = reason;
    window->processLog(QStringLiteral("The job could not be started: ") + reason);
    window->userLog(QStringLiteral("Error: Job %1 failed. ").arg(id) + reason, false, true);
    window->setJobStatus(row, JobFailed);
    showFailureBox(window, id, reason, QString(), {QMessageBox::Ok, QMessageBox::Open});
}

void removeIncompleteOutput(Morvantix *window)
{
    const QueuedJob job = runningJob(*window);
    if (!window->jobRun->facts().ownsOutput || !QFileInfo::exists(job.output))
        return;
    if (QFile::remove(job.output))
        window->userLog(QStringLiteral("Removed the incomplete output file of job %1.").arg(job.id));
}

// While the output is checked no tool of the job runs: the line over the
// bar says what is being done, and Pause cannot be pressed (a job paused as
// its last run ended is running again: nothing of it is stopped).
void showOutputCheck(Morvantix *window, const QString &id)
{
    MainWindowUi *ui = window->ui;
    const int row = window->jobRun->row();
    if (window->jobStatus(row).contains(JobPaused)) {
        window->setJobStatus(row, JobActive);
        ui->JobStatusValueLabel->setText(JobActive);
        ui->PauseBttn->setText(QStringLiteral("Pause"));
    }
    ui->PauseBttn->setEnabled(false);
    ui->progressBar->setMaximum(0);
    ui->ProgressBarLabel->setText(QStringLiteral("Checking the output of job %1...").arg(id));
}

void startOutputCheck(Morvantix *window)
{
    const QueuedJob job = runningJob(*window);
    OutputCheckRequest request;
    request.output = job.output;
    request.source = job.input;
    request.expected.duration = job.duration;
    request.expected.frameRate = job.frameRate.trimmed().toDouble();
    request.expected.reportedFrames = window->jobRun->facts().videoFrames;
    // The tracks the output must hold are those the run that wrote it maps.
    request.passArguments = window->jobRun->plan().muxingPass ? job.audioArgs : job.videoArgs;
    window->jobRun->enter(JobRun::Phase::OutputCheck);
    showOutputCheck(window, job.id);
    window->loader->checkOutput(request, platform::appPath(QStringLiteral("\\lib\\ffprobe.exe")));
}

QString finishedOutputProblem(Morvantix *window)
{
    const OutputVerdict verdict = window->loader->outputVerdict();
    if (!verdict.checked) {
        window->processLog(QStringLiteral("Output check could not be made: %1. The output was not "
                                          "checked.")
                               .arg(verdict.notCheckedReason));
        return verdict.notCheckedReason;
    }
    window->processLog(verdict.problem.isEmpty()
                           ? QStringLiteral("Output check: the output is whole.")
                           : QStringLiteral("Output check failed: ") + verdict.problem + QLatin1Char('.'));
    if (verdict.problem.isEmpty() && !verdict.sourceLengthKnown)
        window->processLog(QStringLiteral("The source's length could not be found out: the output "
                                          "was held to the frames the encoder was given only."));
    return verdict.problem;
}

bool outputWasChecked(const Morvantix *window)
{
    return window->loader->outputVerdict().checked;
}

void failUncheckedOutput(Morvantix *window, const QString &reason)
{
    const QString id = window->jobRun->jobId();
    const int row = window->jobRun->row();
    // The output may well be whole: it stays, as the source does, and the
    // "Progress" cell keeps how far the job's runs got.
    window->jobRun->facts().ownsOutput = false;
    notifyJobFailure(window, id);
    window->setJobStatus(row, JobFailed);
    window->userLog(QStringLiteral("Error: Job %1 failed: its output was not checked (%2). ").arg(id, reason)
                        + KeptBoth + QStringLiteral(": ") + KeptNextStep,
                    false, true);
    showFailureBox(window, id,
                   QStringLiteral("The output of job %1 could not be checked: %2. ").arg(id, reason)
                       + KeptBoth + QStringLiteral(".\n"),
                   ToLogs, {QMessageBox::Ok, QMessageBox::Open, QMessageBox::Help},
                   QLatin1Char(' ') + nextStepSentence());
}

void failIncompleteOutput(Morvantix *window, const QString &problem)
{
    // Only a video shown shorter than the source makes the output go: an
    // audio or subtitle track that looks short or missing, or a video
    // longer than the source, is a doubt, and a doubt deletes nothing.
    if (window->loader->outputVerdict().videoShort)
        failShortOutput(window, problem);
    else
        failKeptOutput(window, problem);
}

void abandonRunningJob(Morvantix *window)
{
    FFLoader *loader = window->loader;
    loader->blockSignals(true);
    // An output whose check is under way was written whole by its run: the
    // check not being finished says nothing against it.
    if (loader->checkingOutput())
        window->jobRun->facts().ownsOutput = false;
    loader->endAllRuns();
    if (window->jobRun->underWay()) {
        const QString id = window->jobRun->jobId();
        removeIncompleteOutput(window);
        QFile::remove(jobFilePath(JobFile::TempVideo, id));
        QFile::remove(jobFilePath(JobFile::SourceIndex, id));
        removeJobPassStats(id);
        QDir(previewFolder()).removeRecursively();
        if (!outcomeTold(window->jobStatus(window->jobRun->row()))) {
            const QString line = QStringLiteral("Job %1 was left unfinished: Morvantix closed while it "
                                                "ran, and its temporary files were deleted. It runs "
                                                "again from the beginning the next time the queue "
                                                "is started.")
                                     .arg(id);
            window->userLog(line, false, false, true);
            window->processLog(line);
        }
    }
    window->saveJobStates();
}

} // namespace queuerun
