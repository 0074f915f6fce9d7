// Preferences: each preference control writes its key the moment it changes;
// loadSettings reads every key back once at start-up, the saved job queue
// included.
#include "app/mainwindow.h"
#include "app/messagebox.h"
#include "app/settingsstore.h"
#include "forms/mainwindowui.h"
#include "platform/filesystem.h"
#include "queue/jobfolders.h"
#include "queue/jobmodel.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>

void Morvantix::nextJob()
{
    writeSetting(QStringLiteral("nextjob"), ui->NotificationCB->isChecked());
}

void Morvantix::updateOpt()
{
    writeSetting(QStringLiteral("updateopt"), ui->UpdateOptCB->isChecked());
}

void Morvantix::errorMsg()
{
    writeSetting(QStringLiteral("errormsg"), ui->ErrorMessageCB->isChecked());
}

void Morvantix::delSource()
{
    if (ui->AutoDelSourceCB->isChecked()) {
        const QMessageBox::StandardButton answer = showMessageBoxDefaulting(
            this, WarningBox, QStringLiteral("Warning"),
            QStringLiteral("This option is destructive as it deletes the source video after a "
                           "successful encode. It will stay enabled until you disable it, even "
                           "if you close and reopen Morvantix. Would you still like to enable "
                           "this option anyway?\n\nRemember: the Morvantix developers are never "
                           "held reponsible for the loss of information due to distructive "
                           "behaviors in Morvantix."),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        // Only Yes turns it on: a box that ended without an answer keeps it
        // off. Unchecking runs this slot again, which stores false.
        if (answer != QMessageBox::Yes)
            ui->AutoDelSourceCB->setChecked(false);
    }
    writeSetting(QStringLiteral("delsource"), ui->AutoDelSourceCB->isChecked());
}

void Morvantix::enablePreview()
{
    ui->PreviewBttn->setEnabled(ui->EnablePreviewCB->isChecked());
    writeSetting(QStringLiteral("preview"), ui->EnablePreviewCB->isChecked());
}

void Morvantix::jobsCB()
{
    writeSetting(QStringLiteral("jobs"), ui->JobsCB->isChecked());
}

void Morvantix::fpsCB()
{
    writeSetting(QStringLiteral("fps"), ui->FPSCB->isChecked());
}

void Morvantix::bitrateCB()
{
    writeSetting(QStringLiteral("bitrate"), ui->BitrateCB->isChecked());
}

void Morvantix::timeLeftCB()
{
    writeSetting(QStringLiteral("timeleft"), ui->TimeLeftCB->isChecked());
}

void Morvantix::timerCB()
{
    writeSetting(QStringLiteral("timer"), ui->TimeElapsedCB->isChecked());
}

void Morvantix::percentCB()
{
    writeSetting(QStringLiteral("percent"), ui->PercentageCB->isChecked());
}

void Morvantix::dualGPU()
{
    writeSetting(QStringLiteral("dgpu"), ui->MultiGPUGB->isChecked());
}

void Morvantix::cpuThread()
{
    writeSetting(QStringLiteral("threads"), ui->LimitThreadsCB->isChecked());
    ui->LimitThreadsNUD->setEnabled(ui->LimitThreadsCB->isChecked());
}

void Morvantix::gpu1()
{
    writeSetting(QStringLiteral("gpu1"), ui->GPU1IDNUD->value());
}

void Morvantix::gpu2()
{
    writeSetting(QStringLiteral("gpu2"), ui->GPU2IDNUD->value());
}

namespace {
// The store could not be read without an error: the user is told which file,
// that it stays as it is, and what to do.
void tellStoreUnreadable(Morvantix *w)
{
    showMessageBox(w, WarningBox, QStringLiteral("Morvantix warning"),
                   QStringLiteral("Morvantix could not read its saved settings and job queue "
                                  "from \"%1\": the file is damaged or cannot be opened. It was "
                                  "left as it is, and Morvantix will not save anything to it "
                                  "while it runs, so jobs and settings you change now are not "
                                  "kept.\n\nClose Morvantix, mend the file or move it "
                                  "elsewhere, then start Morvantix again.")
                       .arg(QDir::toNativeSeparators(settingsStorePath())),
                   QMessageBox::Ok);
}

// The store is a file that may not be written (read-only, on a read-only
// file system, or in a folder Morvantix may not write in): the user is told
// at the start, once, which file it is, why, and that nothing is kept until
// it may be written again.
void tellStoreUnwritable(Morvantix *w, SettingsStoreBlock block)
{
    const QString store = settingsStorePath();
    const QString folder = QDir::toNativeSeparators(QFileInfo(platform::linkedFile(store)).absolutePath());
    QString why = QStringLiteral("the file is read-only");
    QString savedOnce = QStringLiteral("the file may be written again");
    QString wayOut = QStringLiteral("make the file writable");
    if (block == SettingsStoreBlock::ReadOnlyFileSystem) {
        why = QStringLiteral("the file system it is on is read-only");
        wayOut = QStringLiteral("mount that file system writable again");
    } else if (block == SettingsStoreBlock::FolderNotWritable) {
        why = QStringLiteral("Morvantix has no permission to write in its folder \"%1\"").arg(folder);
        savedOnce = QStringLiteral("Morvantix may write in that folder");
        wayOut = QStringLiteral("give Morvantix permission to write in that folder");
    }
    showMessageBox(w, WarningBox, QStringLiteral("Morvantix warning"),
                   QStringLiteral("Morvantix cannot save its settings and job queue to \"%1\": "
                                  "%2. It is left as it is, and jobs and settings you change now "
                                  "are saved only once %3.\n\nTo keep them, %4.")
                       .arg(QDir::toNativeSeparators(store), why, savedOnce, wayOut),
                   QMessageBox::Ok);
}

// The reports of the store: a save that fails is said once in the user log,
// and so is a save that the store's own encoding did not get right; after
// every save that succeeded the folders of the jobs it no longer holds go.
void connectStoreReports(Morvantix *w)
{
    QPointer<Morvantix> window(w);
    setSettingsFailureReport([window](const QString &text) {
        if (window)
            window->userLog(text, false, true, false);
    });
    setSettingsNoticeReport([window](const QString &text) {
        if (window)
            window->userLog(text, false, false, true);
    });
    setSettingsSavedReport([window] {
        if (window)
            removeFoldersOfSavedRemovals(queuedJobIds(*window));
    });
}
} // namespace

void Morvantix::loadSettings()
{
    connectStoreReports(this);
    removeLeftoverStoreCopies();
    // Every preference control is connected by now: a loaded value that
    // differs from the control's state runs its slot, which stores it again,
    // into this batch: the store is written once, when it closes.
    const SettingsBatch settings;
    ui->AutoDelSourceCB->setChecked(settings.value(QStringLiteral("delsource"), false).toBool());
    ui->ErrorMessageCB->setChecked(settings.value(QStringLiteral("errormsg"), true).toBool());
    ui->UpdateOptCB->setChecked(settings.value(QStringLiteral("updateopt"), true).toBool());
    ui->GenerateOutCB->setChecked(settings.value(QStringLiteral("genout"), false).toBool());
    ui->NotificationCB->setChecked(settings.value(QStringLiteral("nextjob"), true).toBool());
    ui->JobsCB->setChecked(settings.value(QStringLiteral("jobs"), true).toBool());
    ui->FPSCB->setChecked(settings.value(QStringLiteral("fps"), true).toBool());
    ui->BitrateCB->setChecked(settings.value(QStringLiteral("bitrate"), true).toBool());
    ui->TimeLeftCB->setChecked(settings.value(QStringLiteral("timeleft"), true).toBool());
    ui->TimeElapsedCB->setChecked(settings.value(QStringLiteral("timer"), true).toBool());
    ui->PercentageCB->setChecked(settings.value(QStringLiteral("percent"), true).toBool());
    ui->MultiGPUGB->setChecked(settings.value(QStringLiteral("dgpu"), false).toBool());
    ui->GPU1IDNUD->setValue(settings.value(QStringLiteral("gpu1"), 0).toInt());
    ui->GPU2IDNUD->setValue(settings.value(QStringLiteral("gpu2"), 1).toInt());
    ui->LimitThreadsCB->setChecked(settings.value(QStringLiteral("threads"), false).toBool());
    ui->EnablePreviewCB->setChecked(settings.value(QStringLiteral("preview"), true).toBool());
    loadJobLists(*this, settings);
    if (!settingsStoreReadable())
        tellStoreUnreadable(this);
    else if (const SettingsStoreBlock block = settingsStoreBlock(); block != SettingsStoreBlock::None)
        tellStoreUnwritable(this, block);
}
