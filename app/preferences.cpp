// Preferences: each preference control writes its key the moment it changes;
// loadSettings reads every key back once at start-up, the saved job queue
// included.
#include "app/mainwindow.h"
#include "app/messagebox.h"
#include "app/settingsstore.h"
#include "app/startupchecks.h"
#include "forms/mainwindowui.h"
#include "queue/jobfolders.h"
#include "queue/jobmodel.h"

#include <QCheckBox>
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
    const SettingsBatch settings([this](const auto &stored) { return storedJobListsEven(*this, stored); });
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
    tellStoreAtStart(this);
}
