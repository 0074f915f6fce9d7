// The main source: the input button, loading and probing a source file, and
// validating the probe and adapting the form to the source when it ends.
#include "app/links.h"
#include "app/mainwindow.h"
#include "app/messagebox.h"
#include "app/probing/mediainfo.h"
#include "engine/ffloader.h"
#include "engine/joboptions.h"
#include "engine/probeparser.h"
#include "engine/stores.h"
#include "forms/mainwindowui.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>

void Morvantix::inputBttn()
{
    const QString probeTool = probeToolPath();
    const QString current = ui->SelectInTxtBox->text();
    // A cancelled dialog loads the current input line again.
    if (ui->BatchCB->isChecked()) {
        QString folder = QFileDialog::getExistingDirectory(this, QStringLiteral("Select input"),
                                                           current, QFileDialog::ShowDirsOnly);
        if (folder.isEmpty())
            folder = current;
        loadBatchFolder(QDir::toNativeSeparators(folder), probeTool);
        return;
    }
    QString file = current; // the sample clip's path while the sample option is on
    if (!ui->SampleVidCB->isChecked()) {
        file = QFileDialog::getOpenFileName(this, QStringLiteral("Select input"), current,
                                            allFilesFilter());
        if (file.isEmpty())
            file = current;
    }
    loadInputFile(QDir::toNativeSeparators(file), probeTool);
}

void Morvantix::loadInputFile(const QString &path, const QString &probeTool)
{
    if (!takeSourcePath(ui->SelectInTxtBox, path, probeTool))
        return;

    // Nothing of the previous source survives. The selector is unhooked
    // before it is cleared, so clearing shows no stream that has gone.
    disconnectAudioTrack();
    resetVideoInfo();
    clearAudioStreams();
    clearSubtitleStreams();
    clearDurationLine();
    extraInputs->clear();
    clearSourceSelections();

    if (nameCannotBeRead(path)) {
        refuseUnreadableName(path);
        return;
    }
    // Asynchronous: the end of the probe arrives as regexFinished.
    loader->probeInput({QStringLiteral("-hide_banner"), QStringLiteral("-i"), path}, probeTool);

    if (ui->GenerateOutCB->isChecked())
        ui->SaveOutTxtBox->setText(generatedOutputName(ui->SelectInTxtBox->text()));
}

void Morvantix::refuseUnreadableName(const QString &path)
{
    showMessageBox(this, CriticalBox, QStringLiteral("Import file error"),
                   QStringLiteral("The name of the input file (%1) cannot be read: the characters "
                                  "shown as \"%2\" are bytes that are not UTF-8 text, so Morvantix "
                                  "cannot open the file by its name. Rename the file, then choose "
                                  "it again.")
                       .arg(path, QChar(QChar::ReplacementCharacter)),
                   QMessageBox::Ok);
    ui->SelectInTxtBox->clear();
}

void Morvantix::regexFinished()
{
    if (!acceptProbedSource())
        return;
    adaptInterpolationToSource();
    enableSourceTracks();
    fitSizeBoxesToSource();
    listSourceStreams();
}

bool Morvantix::acceptProbedSource()
{
    // An unreadable file, a file that is not media at all and a file without
    // a video stream all leave the codec unknown.
    if (videoCodec().contains(QLatin1Char('?'))) {
        showMessageBox(this, CriticalBox, QStringLiteral("Import file error"),
                       QStringLiteral("The selected input file is not a video. Only choose video "
                                      "files as the input.\n"),
                       QMessageBox::Ok);
        ui->SelectInTxtBox->clear();
        return false;
    }
    if (videoDurationText().contains(QLatin1Char('?'))) {
        warnUnknownDuration(ui->SelectInTxtBox->text(), QStringLiteral("Input Error"),
                            QStringLiteral("Morvantix was unable to find the duration of the "
                                           "selected file. As a result, encoding progress info "
                                           "for this source will be limited."));
    }
    return true;
}

void Morvantix::enableSourceTracks()
{
    // Options that the source cannot serve are left as they are.
    if (audioStreamCount() > 0) {
        ui->AudioCB->setEnabled(true);
        ui->AudioCB->setChecked(true);
    }
    if (subtitleStreamCount() > 0) {
        ui->SubtitlesCB->setEnabled(true);
        ui->SubtitlesCB->setChecked(true);
    }
    const bool chapters = inputHasChapters();
    ui->ChaptersCB->setEnabled(chapters);
    ui->ChaptersLabel->setEnabled(chapters);
    ui->ChaptersCB->setChecked(chapters);
}

void Morvantix::fitSizeBoxesToSource()
{
    // The limits follow the source without running the aspect-ratio slots;
    // the cap of the upscaled size runs them again.
    disconnectSizeBoxes();
    modelUpscale();
    setSizeBoxesFromSource(videoWidth(), videoHeight());
    // "DeNoise Only" keeps the new source's size, as choosing it does.
    if (ui->ToolUpscaleDD->currentIndex() == UpscalingTool::Waifu2x
        && ui->ModelUpscaleDD->currentIndex() == Waifu2xModel::DenoiseOnly)
        modelUpScaleGB();
    connectSizeBoxes();
    capUpscaledSize();
}

void Morvantix::listSourceStreams()
{
    fillAudioTracks();
    setSubtitleInfo();
    // By default the tracks come from the main source.
    if (audioStreamCount() > 0)
        ui->AudioSourceTxtBox->setText(ui->SelectInTxtBox->text());
    if (subtitleStreamCount() > 0)
        ui->SubSourceTxtBox->setText(ui->SelectInTxtBox->text());

    if (ui->GetVidInfoCB->isChecked()) {
        showMediaInfo();
        connectAudioTrack();
    }
}
