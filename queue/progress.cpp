// The running job's progress: the line over the progress bar, the bar, the
// "Progress" cell, the taskbar button and the live preview frame; and pausing
// and resuming the encoder.
#include "queuerun.h"

#include "errorscan.h"
#include "ffloader.h"
#include "jobmodel.h"
#include "jobtimes.h"
#include "mainwindow.h"
#include "mainwindowui.h"
#include "preview.h"
#include "progressparser.h"
#include "taskbar.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>

using namespace queuerun;

void Morvantix::updateProgress()
{
    ui->progressBar->setMaximum(100);
    if (vulkanAllocFailed() || vulkanQueueSubmitFailed()) {
        loader->killProcess(loader->encodeProcess);
        loader->killProcess(loader->vspipeProcess);
        return;
    }

    const int row = loader->jobRow;
    const bool knownDuration = jobDuration(row).isValid();
    const double percent = progressPercent();
    const QString percentString = percentText(percent) + QLatin1Char('%');
    const QString jobPiece =
        QStringLiteral("Job %1/%2").arg(row + 1).arg(ui->JobQueue->rowCount());
    QString label;

    if (audioPassStarted) {
        if (ui->JobsCB->isChecked())
            label += jobPiece + QStringLiteral(" - ");
        label += QStringLiteral("Audio and/or Subtitle encoding");
        if (ui->PercentageCB->isChecked())
            label += QStringLiteral(" - ") + percentString;
    } else {
        const bool fps = ui->FPSCB->isChecked();
        const bool bitrate = ui->BitrateCB->isChecked();
        const bool timeLeft = ui->TimeLeftCB->isChecked();
        const bool elapsed = ui->TimeElapsedCB->isChecked();
        const bool percentage = ui->PercentageCB->isChecked();
        if (ui->JobsCB->isChecked()) {
            const QString args = argList(jobVideoArgs, row).join(QLatin1Char(' '));
            label += jobPiece;
            if (args.contains(QStringLiteral("pass 1")) || args.contains(QStringLiteral("pass=1")))
                label += QStringLiteral(" (pass 1/2)");
            else if (args.contains(QStringLiteral("pass 2"))
                     || args.contains(QStringLiteral("pass=2")))
                label += QStringLiteral(" (pass 2/2)");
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
            const QTime left = progressTimeLeft();
            label += QStringLiteral("Time left: ")
                + (left.isValid() ? timeText(left) : QStringLiteral("> day"));
        }
        if (knownDuration) {
            if (elapsed) {
                if (timeLeft || bitrate || fps)
                    label += QStringLiteral(", ");
                const QTime spent = progressElapsed();
                label += QStringLiteral("Time elapsed: ")
                    + (spent.isValid() ? timeText(spent) : QStringLiteral("> day"));
            }
            if (percentage) {
                if (fps || bitrate || timeLeft || elapsed)
                    label += QStringLiteral(" - ");
                label += percentString;
            }
        }
        if (previewDialog && QDir(previewFolder()).exists()) {
            const QTime position = progressPosition();
            const int second = position.isValid() ? QTime(0, 0).secsTo(position) : 0;
            previewDialog->setPreviewImage(previewFrame(second));
            previewDialog->setPreviewScaled(false);
        }
    }

    if (knownDuration) {
        if (taskbar) {
            if (!jobStatus(row).contains(JobPaused))
                taskbar->setState(TaskbarProgress::Normal);
            taskbar->setValue(quint64(percent), 100);
        }
        setProgressCell(this, row, percentString);
        ui->progressBar->setValue(int(percent));
        ui->progressBar->update();
    }
    ui->ProgressBarLabel->setText(label);
}

void Morvantix::pauseClick()
{
    const int row = loader->jobRow;
    if (ui->PauseBttn->text().contains(QStringLiteral("Pause"))) {
        ui->PauseBttn->setText(QStringLiteral("Resume"));
        setJobStatus(row, JobPaused);
        ui->JobStatusValueLabel->setText(JobPaused);
        if (taskbar)
            taskbar->setState(TaskbarProgress::Paused);
        loader->pauseProcess(loader->encodeProcess, true);
        // The run's time so far, up to this moment: it is also right when
        // no progress line of this run has arrived yet.
        if (loader->elapsedOffset && loader->encodeTimer && loader->encodeTimer->isValid())
            *loader->elapsedOffset = loader->elapsedOffset->addMSecs(int(loader->encodeTimer->elapsed()));
    } else {
        ui->PauseBttn->setText(QStringLiteral("Pause"));
        setJobStatus(row, JobActive);
        ui->JobStatusValueLabel->setText(JobActive);
        if (taskbar)
            taskbar->setState(TaskbarProgress::Normal);
        loader->pauseProcess(loader->encodeProcess, false);
        if (loader->encodeTimer)
            loader->encodeTimer->restart();
    }
}
