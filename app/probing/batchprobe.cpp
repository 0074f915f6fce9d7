// Batch folders: listing a folder's files and probing them one after another;
// files that are not videos leave the batch, one description per remaining
// file is kept for batch job creation.
#include "app/mainwindow.h"
#include "app/messagebox.h"
#include "app/probing/mediainfo.h"
#include "engine/ffloader.h"
#include "engine/probeparser.h"
#include "engine/stores.h"
#include "forms/mainwindowui.h"
#include "platform/filesystem.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>

namespace {

void removeBatchEntry(int i)
{
    removeBatchCodec(i);
    removeBatchColorMatrix(i);
    removeBatchColorTransfer(i);
    removeBatchColorPrimaries(i);
    removeBatchDuration(i);
    removeBatchFrameRate(i);
    removeBatchHeight(i);
    removeBatchWidth(i);
    removeBatchChromaBitDepth(i);
    removeBatchAudioStreams(i);
}

void showNotAVideo(QWidget *window, const QString &file)
{
    showMessageBox(window, CriticalBox, QStringLiteral("Import file error"),
                   QStringLiteral("The input file (%1) is not a video. Skipping...\n").arg(file),
                   QMessageBox::Ok);
}

// The folder's files, as the batch lists them, whose names cannot be read:
// the listing leaves them out. Each as a path with U+FFFD where it was
// read, in name order.
QStringList unreadableFileNames(const QString &folder)
{
    QStringList names;
    for (const platform::UnreadableEntry &entry : platform::unreadableEntries(folder)) {
        if (entry.isFile && !entry.name.startsWith(QLatin1Char('.')))
            names << entry.name;
    }
    names.sort(Qt::CaseInsensitive);
    QStringList paths;
    for (const QString &name : names)
        paths << QDir::toNativeSeparators(QDir(folder).filePath(name));
    return paths;
}

// One box for them all, naming at most kShownNames.
constexpr int kShownNames = 20;

void showUnreadableNames(QWidget *window, const QStringList &paths)
{
    const QChar unreadable(QChar::ReplacementCharacter);
    QString text;
    if (paths.size() == 1) {
        text = QStringLiteral("The name of the file (%1) in the selected source directory cannot be "
                              "read: the characters shown as \"%2\" are bytes that are not UTF-8 "
                              "text, so Morvantix cannot open the file by its name and leaves it "
                              "out of the batch. Rename the file, then choose the folder again.")
                   .arg(paths.first(), unreadable);
    } else {
        QStringList shown = paths.mid(0, kShownNames);
        if (paths.size() > kShownNames)
            shown << QStringLiteral("... and %1 more").arg(paths.size() - kShownNames);
        text = QStringLiteral("The names of %1 files in the selected source directory cannot be "
                              "read: the characters shown as \"%2\" are bytes that are not UTF-8 "
                              "text, so Morvantix cannot open these files by their names and "
                              "leaves them out of the batch. Rename the files, then choose the "
                              "folder again.\n\n%3")
                   .arg(QString::number(paths.size()), unreadable, shown.join(QLatin1Char('\n')));
    }
    showMessageBox(window, CriticalBox, QStringLiteral("Import file error"), text, QMessageBox::Ok);
}

const QString kTooFewVideos =
    QStringLiteral("The selected source directory must have more than 1 video file.");

} // namespace

void Morvantix::refuseBatch(const QString &title, const QString &text)
{
    showMessageBox(this, CriticalBox, title, text, QMessageBox::Ok);
    ui->SelectInTxtBox->clear();
}

void Morvantix::probeBatchFileAt(int position)
{
    clearDurationLine();
    loader->probeBatchFile(
        {QStringLiteral("-hide_banner"), QStringLiteral("-i"), batchFiles->at(position)},
        probeToolPath());
}

void Morvantix::loadBatchFolder(const QString &folder, const QString &probeTool)
{
    if (!takeSourcePath(ui->SelectInTxtBox, folder, probeTool))
        return;

    disconnectAudioTrack();
    clearBatchInfo();
    resetVideoInfo();
    clearAudioStreams();
    clearSubtitleStreams();
    clearDurationLine();
    batchFiles->clear();
    batchIndex = 0;
    clearSourceSelections();
    ui->AudioTrackDD->setEnabled(false);

    // The folder's own files only: no subfolders, no hidden or system
    // entries (such as shortcuts), in name order.
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &entry : entries)
        batchFiles->append(QDir::toNativeSeparators(entry.absoluteFilePath()));
    const QStringList unreadable = unreadableFileNames(folder);

    if (batchFiles->isEmpty() && unreadable.isEmpty()) {
        refuseBatch(QStringLiteral("Input directory error"),
                    QStringLiteral("The selected source directory does not contain any files."));
        return;
    }
    if (!unreadable.isEmpty())
        showUnreadableNames(this, unreadable);
    if (batchFiles->size() <= 1) {
        refuseBatch(QStringLiteral("Input directory error"), kTooFewVideos);
        return;
    }
    // Each probe's end (batchFinished) starts the next one.
    loader->probeBatchFile({QStringLiteral("-hide_banner"), QStringLiteral("-i"), batchFiles->first()},
                           probeTool);
}

void Morvantix::batchFinished()
{
    const int i = batchIndex;
    if (i < 0 || i >= batchFiles->size())
        return; // no batch file is being probed

    // The probe read the file's audio streams into the source's store,
    // which stays empty in a batch.
    const int audioStreams = audioStreamCount();
    clearAudioStreams();

    // A file with several video streams is described by its first one, so
    // that entry k of the store keeps describing file k.
    while (batchCount() > i + 1)
        removeBatchEntry(batchCount() - 1);

    if (batchCount() != i + 1) {
        skipNonVideoBatchFile(i);
        return;
    }
    if (batchCodec(i).contains(QLatin1Char('?'))) {
        refuseUnnamedBatchVideo(i);
        return;
    }
    acceptBatchFile(i);
    addBatchAudioStreams(audioStreams);
    ++batchIndex;
    if (batchIndex < batchFiles->size())
        probeBatchFileAt(batchIndex);
    finishBatch();
}

void Morvantix::skipNonVideoBatchFile(int i)
{
    showNotAVideo(this, batchFiles->at(i));
    batchFiles->removeAt(i);
    if (i < batchFiles->size())
        probeBatchFileAt(i);
    else
        finishBatch();
}

void Morvantix::refuseUnnamedBatchVideo(int i)
{
    // The batch cannot be described: the folder has to be chosen again.
    showNotAVideo(this, batchFiles->at(i));
    batchFiles->removeAt(i);
    removeBatchEntry(i);
    ui->SelectInTxtBox->clear();
}

void Morvantix::acceptBatchFile(int i)
{
    if (!batchDuration(i).isValid()) {
        const QString file = batchFiles->at(i);
        warnUnknownDuration(file, QStringLiteral("Input error"),
                            QStringLiteral("Morvantix was unable to find the duration for the "
                                           "input (%1). As a result, some encoding progress info "
                                           "will be unavailable for the associated job.")
                                .arg(file));
    }
    adaptInterpolationToSource();
    ui->ChaptersCB->setChecked(true);
    if (i >= 1)
        fitSizeBoxesToBatchFile(i);
}

void Morvantix::fitSizeBoxesToBatchFile(int i)
{
    disconnectSizeBoxes();
    modelUpscale();
    // Along the longer side, a file larger than the one before it gives the
    // size boxes the earlier file's size.
    const int width = batchWidth(i);
    const int height = batchHeight(i);
    const int previousWidth = batchWidth(i - 1);
    const int previousHeight = batchHeight(i - 1);
    const bool larger = (width > height && width > previousWidth)
                        || (height > width && height > previousHeight);
    if (larger)
        setSizeBoxesFromSource(previousWidth, previousHeight);
    connectSizeBoxes();
}

void Morvantix::enableBatchAudio()
{
    // As a single source turns audio on: when every file has some. A file
    // without audio disables the switch and leaves its tick as it was
    // (each job copies whatever audio its file has).
    for (int i = 0; i < batchCount(); ++i) {
        if (batchAudioStreams(i) == 0) {
            ui->AudioCB->setEnabled(false);
            return;
        }
    }
    ui->AudioCB->setEnabled(true);
    ui->AudioCB->setChecked(true);
}

void Morvantix::finishBatch()
{
    if (batchIndex < batchFiles->size())
        return; // a file is still being probed
    if (batchFiles->size() < 2) {
        refuseBatch(QStringLiteral("Input error"), kTooFewVideos);
        return;
    }
    enableBatchAudio();
    if (!ui->GetVidInfoCB->isChecked())
        return;
    QLabel *const labels[] = {
        ui->VidformatValueLabel, ui->DurationValueLabel, ui->ResolutionValueLabel,
        ui->BitrateValueLabel, ui->ColorsValueLabel, ui->MatrixValueLabel,
        ui->TransferValueLabel, ui->PrimariesValueLabel, ui->FPSValueLabel,
        ui->FormatValueLabel, ui->AudioLanguageValueLabel, ui->SampleRateValueLabel,
        ui->ChannelsValueLabel};
    for (QLabel *label : labels) {
        colorValueLabel(label);
        label->setText(QStringLiteral("<batch>"));
    }
}
