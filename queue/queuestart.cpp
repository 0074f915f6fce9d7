// Starting the queue: the first waiting job becomes the running one and is
// handed over to the start of its encode; with the live preview on, the
// encode of its video also writes its preview frames.
#include "queue/queuerun.h"

#include "app/mainwindow.h"
#include "app/messagebox.h"
#include "engine/ffloader.h"
#include "engine/progressparser.h"
#include "forms/mainwindowui.h"
#include "platform/paths.h"
#include "platform/taskbar.h"
#include "platform/termination.h"
#include "queue/jobmodel.h"
#include "queue/jobrun.h"

#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>

using namespace queuerun;

void Morvantix::activateJob(int row, bool reminderFullStop)
{
    // From here until its end the job is under way: no action removes or
    // resets it, and its end is its own whatever rows move meanwhile.
    jobRun->setRow(row);
    jobRun->enter(JobRun::Phase::Starting);
    setJobStatus(row, JobActive);
    // A job starts unpaused, and can be paused again (the button was
    // disabled while the output of the job before it was checked).
    ui->PauseBttn->setText(QStringLiteral("Pause"));
    ui->PauseBttn->setEnabled(true);
    if (ui->AutoDelSourceCB->isChecked()) {
        userLog(QStringLiteral("WARNING: Auto delete source is enabled in preferences. Disable it "
                               "before the encoding process ends if you do not want the source "
                               "video to be deleted")
                    + (reminderFullStop ? QStringLiteral(".") : QString()),
                false, false, true);
    }
    const QTableWidgetItem *idItem = ui->JobQueue->item(row, 0);
    const struct
    {
        QLabel *label;
        QString text;
    } labels[] = {{ui->JobStartValueLabel, QDateTime::currentDateTime().toString(Qt::TextDate)},
                  {ui->JobStatusValueLabel, JobActive},
                  {ui->JobIDValueLabel, idItem ? idItem->text() : QString()}};
    for (const auto &l : labels) {
        colorValueLabel(l.label);
        l.label->setText(l.text);
    }
}

void Morvantix::start()
{
    // A program that is ending starts no job.
    if (platform::terminationRequested())
        return;
    // No job of an earlier run is in a phase any more.
    jobRun->enter(JobRun::Phase::Ended);
    QTableWidget *table = ui->JobQueue;
    if (table->rowCount() > 0)
        userLog(QStringLiteral("Attempting to start the job queue..."));
    int row = -1;
    for (int r = 0; r < table->rowCount(); ++r) {
        if (jobStatus(r).contains(JobWaiting)) {
            row = r;
            break;
        }
    }
    if (row < 0) {
        showMessageBox(this, CriticalBox, QStringLiteral("Morvantix error"),
                       QStringLiteral("There are no waiting jobs in the queue."), QMessageBox::Ok);
        return;
    }
    ui->PauseBttn->setEnabled(true);
    ui->CancelBttn->setEnabled(true);
    ui->StartBttn->setEnabled(false);
    if (const QueuedJob job = queuedJob(*this, row);
        ui->EnablePreviewCB->isChecked() && !isCopyJob(job.videoArgs)) {
        userLog(QStringLiteral("Extracting frames for job %1").arg(job.id));
        newExtract();
    } else {
        activateJob(row);
        extracterComplete();
    }
}

void Morvantix::newExtract()
{
    int row = -1;
    for (int r = 0; r < jobCount(); ++r) {
        if (jobStatus(r).contains(JobWaiting)) {
            row = r;
            break;
        }
    }
    if (row < 0)
        return;
    jobRun->setRow(row);

    delete taskbar;
    taskbar = TaskbarProgress::create(winId());
    if (taskbar)
        taskbar->setState(TaskbarProgress::Normal);

    // The frames are not decoded in a pass of their own: the encoder run
    // that decodes the job's video writes them as it goes (the run object
    // adds that output), so the encode starts at once.
    activateJob(row);
    extracterComplete();
}

void Morvantix::extracterInfo()
{
    const int row = jobRun->row();
    const bool known = jobDuration(row).isValid();
    const double percent = progressPercent();
    if (known) {
        if (taskbar) {
            if (!jobStatus(row).contains(JobPaused))
                taskbar->setState(TaskbarProgress::Normal);
            taskbar->setValue(quint64(percent), 100);
        }
        ui->progressBar->setValue(int(percent));
    }
    QString label = QStringLiteral("Extracting");
    if (ui->PercentageCB->isChecked() && known)
        label += QStringLiteral(" - ") + percentText(percent) + QLatin1Char('%');
    setProgressCell(this, row, percentText(percent) + QLatin1Char('%'));
    ui->ProgressBarLabel->setText(label);
}

void Morvantix::extracterComplete()
{
    ui->progressBar->setMaximum(100);
    ui->progressBar->setValue(0);
    ui->ProgressBarLabel->setText(QString());
    if (jobStatus(jobRun->row()).contains(JobCanceled))
        endJobAndStartNext();
    else
        startJobEncode();
}
