// The running job's progress: the line over the progress bar, the bar, the
// "Progress" cell, the taskbar button and the live preview frame; and pausing
// and resuming the encoder.
#include "queue/queuerun.h"

#include "app/mainwindow.h"
#include "app/messagebox.h"
#include "app/preview.h"
#include "engine/errorscan.h"
#include "engine/ffloader.h"
#include "engine/progressparser.h"
#include "forms/mainwindowui.h"
#include "platform/taskbar.h"
#include "queue/jobmodel.h"
#include "queue/jobrun.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>

using namespace queuerun;

namespace {

// A Vulkan memory or queue failure of the GPU filters stops both tools at
// once; the end of the run reports it.
bool stopOnVulkanFailure(Morvantix &w)
{
    if (!vulkanAllocFailed() && !vulkanQueueSubmitFailed())
        return false;
    w.loader->killProcess(w.loader->encodeProcess);
    w.loader->killProcess(w.loader->vspipeProcess);
    return true;
}

QString jobPiece(const Morvantix &w, int row)
{
    return QStringLiteral("Job %1/%2").arg(row + 1).arg(w.ui->JobQueue->rowCount());
}

// The label of the muxing pass.
QString muxingPassLabel(const Morvantix &w, int row, const QString &percentString)
{
    QString label;
    if (w.ui->JobsCB->isChecked())
        label += jobPiece(w, row) + QStringLiteral(" - ");
    label += QStringLiteral("Audio and/or Subtitle encoding");
    if (w.ui->PercentageCB->isChecked())
        label += QStringLiteral(" - ") + percentString;
    return label;
}

// A time of the label: a day or more, or none known, reads "> day".
QString labelTime(const Duration &time)
{
    constexpr qint64 DayMs = 24LL * 3600 * 1000;
    return time.isValid() && time.msecs() < DayMs ? timeText(time) : QStringLiteral("> day");
}

// The label of a video run, by the display preferences.
QString videoRunLabel(const Morvantix &w, int row, bool knownDuration,
                      const QString &percentString)
{
    const bool fps = w.ui->FPSCB->isChecked();
    const bool bitrate = w.ui->BitrateCB->isChecked();
    const bool timeLeft = w.ui->TimeLeftCB->isChecked();
    const bool elapsed = w.ui->TimeElapsedCB->isChecked();
    const bool percentage = w.ui->PercentageCB->isChecked();
    QString label;
    if (w.ui->JobsCB->isChecked()) {
        label += jobPiece(w, row);
        if (const int pass = w.jobRun->passNumber())
            label += QStringLiteral(" (pass %1/2)").arg(pass);
        if (fps || bitrate || timeLeft || elapsed || percentage)
            label += QStringLiteral(" - ");
    }
    if (fps)
        label += QStringLiteral("FPS: ") + progressFps();
    if (bitrate) {
        if (fps)
            label += QStringLiteral(", ");
        label += QStringLiteral("Bitrate: %1kbits/s").arg(progressBitrate());
    }
    if (timeLeft) {
        if (bitrate || fps)
            label += QStringLiteral(", ");
        label += QStringLiteral("Time left: ") + labelTime(progressTimeLeft());
    }
    if (knownDuration) {
        if (elapsed) {
            if (timeLeft || bitrate || fps)
                label += QStringLiteral(", ");
            label += QStringLiteral("Time elapsed: ") + labelTime(progressElapsed());
        }
        if (percentage) {
            if (fps || bitrate || timeLeft || elapsed)
                label += QStringLiteral(" - ");
            label += percentString;
        }
    }
    return label;
}

// How many seconds the preview frames may lag behind the progress line: the
// encoder's one-frame-per-second filter gives out a second's frame only once
// it has seen the next second's first frame.
constexpr int PreviewFrameLag = 2;

// The frame of the current second, when the job's frames are extracted. The
// encoder writes them as it goes: while the current second's frame is not
// written yet, the newest of the seconds just before it is shown; with none
// of them written, the picture shown before stays.
void showPreviewFrame(Morvantix &w)
{
    if (w.previewDialog && w.jobRun->framesExtracted()) {
        const Duration position = progressPosition();
        const int second = int(qMin<qint64>(position.seconds(), INT_MAX));
        for (int s = second; s >= qMax(0, second - PreviewFrameLag); --s) {
            if (w.previewDialog->showEncodeFrame(previewFrame(s)))
                break;
        }
        w.previewDialog->setPreviewScaled(false);
    }
}

// The taskbar button, the "Progress" cell and the bar follow the percent.
void showPercent(Morvantix &w, int row, double percent, const QString &percentString)
{
    if (w.taskbar) {
        if (!w.jobStatus(row).contains(JobPaused))
            w.taskbar->setState(TaskbarProgress::Normal);
        w.taskbar->setValue(quint64(percent), 100);
    }
    setProgressCell(&w, row, percentString);
    w.ui->progressBar->setValue(int(percent));
    w.ui->progressBar->update();
}

// Why the preview frames cannot be written to `folder`, as the user log
// says it.
QString previewDropReason(const QString &folder)
{
    const QFileInfo info(folder);
    if (info.exists() && !info.isDir())
        return QStringLiteral("a file stands in the folder's place");
    if (!fullDisksOf({{QString(), folder}}).isEmpty())
        return QStringLiteral("its disk is full");
    return QStringLiteral("the folder cannot be written");
}

// Why job `row` cannot be paused or resumed now, empty when it can: it
// must be the job under way, and one of its tools must run. While its
// output is checked, or before its first tool has started, nothing of it
// runs that a pause could stop (the Pause button is disabled then).
QString pauseRefusal(const Morvantix &w, int row)
{
    if (!w.jobRun->runsRow(row))
        return QStringLiteral("A job must be running to pause it.");
    const QString id = w.jobRun->jobId();
    switch (w.jobRun->phase()) {
    case JobRun::Phase::OutputCheck:
        return QStringLiteral("Job %1 cannot be paused: its output is being checked, and no tool "
                              "of the job runs that a pause could stop.")
            .arg(id);
    case JobRun::Phase::Starting:
        return QStringLiteral("Job %1 cannot be paused yet: none of its tools has started.").arg(id);
    default:
        return QString();
    }
}

} // namespace

void queuerun::reportDroppedPreview(Morvantix *window)
{
    JobRun::Facts &facts = window->jobRun->facts();
    if (!previewOutputDropped() || facts.previewDropReported)
        return;
    facts.previewDropReported = true;
    const QString folder = previewFolder();
    window->userLog(QStringLiteral("The live preview frames of job %1 cannot be written to \"%2\" "
                                   "(%3): the encode goes on without preview frames.")
                        .arg(window->jobRun->jobId(),
                             QDir::toNativeSeparators(folder), previewDropReason(folder)),
                    false, false, true);
}

void Morvantix::updateProgress()
{
    ui->progressBar->setMaximum(100);
    if (stopOnVulkanFailure(*this))
        return;
    reportDroppedPreview(this);

    const int row = jobRun->row();
    const bool knownDuration = jobDuration(row).isValid();
    const double percent = progressPercent();
    const QString percentString = percentText(percent) + QLatin1Char('%');
    QString label;
    if (jobRun->phase() == JobRun::Phase::MuxingPass) {
        label = muxingPassLabel(*this, row, percentString);
    } else {
        label = videoRunLabel(*this, row, knownDuration, percentString);
        showPreviewFrame(*this);
    }
    if (knownDuration)
        showPercent(*this, row, percent, percentString);
    ui->ProgressBarLabel->setText(label);
}

void Morvantix::pauseClick()
{
    pauseOrResume(this, jobRun->row());
}

void queuerun::pauseOrResume(Morvantix *window, int row)
{
    Morvantix &w = *window;
    if (const QString refusal = pauseRefusal(w, row); !refusal.isEmpty()) {
        showMessageBox(window, CriticalBox, QStringLiteral("Morvantix error"), refusal, QMessageBox::Ok);
        return;
    }
    MainWindowUi *ui = w.ui;
    FFLoader *loader = w.loader;
    if (ui->PauseBttn->text().contains(QStringLiteral("Pause"))) {
        ui->PauseBttn->setText(QStringLiteral("Resume"));
        w.setJobStatus(row, JobPaused);
        ui->JobStatusValueLabel->setText(JobPaused);
        if (w.taskbar)
            w.taskbar->setState(TaskbarProgress::Paused);
        // A tool started a moment ago (the next pass) is paused once it
        // runs: the worker stops only a running process.
        if (QProcess *encoder = loader->encodeProcess; encoder && encoder->state() == QProcess::Starting)
            encoder->waitForStarted(3000);
        loader->pauseProcess(loader->encodeProcess, true);
        // The run's time so far, up to this moment: it is also right when
        // no progress line of this run has arrived yet.
        if (loader->elapsedOffset && loader->encodeTimer && loader->encodeTimer->isValid())
            *loader->elapsedOffset = Duration::fromMSecs(loader->elapsedOffset->msecs()
                                                         + loader->encodeTimer->elapsed());
    } else {
        ui->PauseBttn->setText(QStringLiteral("Pause"));
        w.setJobStatus(row, JobActive);
        ui->JobStatusValueLabel->setText(JobActive);
        if (w.taskbar)
            w.taskbar->setState(TaskbarProgress::Normal);
        loader->pauseProcess(loader->encodeProcess, false);
        if (loader->encodeTimer)
            loader->encodeTimer->restart();
    }
}
