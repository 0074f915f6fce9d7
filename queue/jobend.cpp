// The end of a job: its temporary files go, the next waiting job starts, or,
// when none is left, the queue ends with the chosen end-of-queue action.
#include "queuerun.h"

#include "ffloader.h"
#include "jobmodel.h"
#include "jobpaths.h"
#include "mainwindow.h"
#include "mainwindowui.h"
#include "messagebox.h"
#include "paths.h"
#include "system.h"
#include "taskbar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

using namespace queuerun;

void Morvantix::endJobAndStartNext()
{
    const int row = loader->jobRow;
    const QString id = jobIds->value(row);
    // A queue that ends because its last job was cancelled is not followed
    // by closing the program, signing out or shutting down.
    const bool endedByItself = !jobStatus(row).contains(JobCanceled);

    for (QLabel *label : {ui->JobStartValueLabel, ui->JobStatusValueLabel, ui->JobIDValueLabel}) {
        colorValueLabel(label);
        label->setText(QStringLiteral("?"));
    }

    QFile::remove(jobFilePath(JobFile::TempVideo, id));
    userLog(QStringLiteral("Deleting temp video file for job %1...").arg(id));

    if (taskbar) {
        taskbar->setState(TaskbarProgress::NoProgress);
        delete taskbar;
        taskbar = nullptr;
    }

    QDir(previewFolder()).removeRecursively();
    userLog(QStringLiteral("Deleting extracted preview files for job %1...").arg(id));

    QTableWidget *table = ui->JobQueue;
    int next = -1;
    for (int r = 0; r < table->rowCount(); ++r) {
        const QString status = jobStatus(r);
        if (status.contains(JobWaiting) && !status.contains(JobFailed)) {
            next = r;
            break;
        }
    }

    if (next >= 0) {
        if (ui->EnablePreviewCB->isChecked() && !isCopyJob(argList(jobVideoArgs, next))) {
            newExtract();
            userLog(QStringLiteral("Extracting frames for job %1").arg(jobIds->value(next)));
        } else {
            activateJob(next, false);
            extracterComplete();
        }
        return;
    }

    ui->PauseBttn->setEnabled(false);
    ui->CancelBttn->setEnabled(false);
    ui->StartBttn->setEnabled(true);

    const int action = ui->WhenEncCompleteDD->currentIndex();
    if (action == 0) {
        if (table->rowCount() > 0) {
            userLog(QStringLiteral("All jobs in the queue are completed."));
            showMessageBox(this, InformationBox, QStringLiteral("Done processing jobs"),
                           QStringLiteral("No more jobs to process."), QMessageBox::Ok);
        }
        return;
    }
    if (action < 1 || action > 3)
        return;
    if (!endedByItself) {
        userLog(QStringLiteral("The job queue was canceled: skipping \"%1\".")
                    .arg(ui->WhenEncCompleteDD->currentText()));
        return;
    }
    QCoreApplication::quit();
    if (action == 2)
        platform::startDetached(platform::sessionCommand(platform::SessionAction::SignOut));
    else if (action == 3)
        platform::startDetached(platform::sessionCommand(platform::SessionAction::Shutdown));
}
