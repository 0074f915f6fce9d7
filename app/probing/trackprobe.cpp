// Audio and subtitle sources: choosing and probing a file for its audio or
// subtitle streams, the stream selectors that the track queues read, the
// "Audio Info" box and the "View subtitle info" button.
#include "app/mainwindow.h"
#include "app/messagebox.h"
#include "app/probing/mediainfo.h"
#include "engine/ffloader.h"
#include "engine/stores.h"
#include "forms/mainwindowui.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>

namespace {

// "T<n> - (<language>)", numbered from 1; an unknown language reads "UND".
QString streamItem(int index, const QString &language)
{
    // Index 0 with language "eng" reads "T1 - (eng)", and with "?" it reads "T1 - (UND)".
    return QStringLiteral("T%1 - (%2)")
        .arg(index + 1)
        .arg(language.contains(QLatin1Char('?')) ? QStringLiteral("UND") : language);
}

// The same arguments that loadInputFile passes for the main source.
QStringList probeArguments(const QString &path)
{
    return {QStringLiteral("-hide_banner"), QStringLiteral("-i"), path};
}

// The outcome of a source probe: success, or the refusal, which empties the
// source line.
void reportSource(QWidget *window, bool found, const QString &success, const QString &refusal,
                  QLineEdit *sourceLine)
{
    // The caller decides what counts as found; here both callers pass whether the stream count is
    // above zero.
    if (found) {
        showMessageBox(window, InformationBox, QStringLiteral("Extracted info"), success,
                       QMessageBox::Ok);
        return;
    }
    showMessageBox(window, CriticalBox, QStringLiteral("Morvantix error"), refusal, QMessageBox::Ok);
    sourceLine->clear();
}

} // namespace

// A cancelled dialog gives an empty name and leaves the loaded audio source alone, whereas
// inputBttn loads its current line again.
void Morvantix::audioSelectClick()
{
    const QString probeTool = probeToolPath();
    const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Select audio input"),
                                                      ui->AudioSourceTxtBox->text(),
                                                      allFilesFilter());
    if (!file.isEmpty())
        loadAudioSource(QDir::toNativeSeparators(file), probeTool);
}

void Morvantix::subtitleSelectClick()
{
    const QString probeTool = probeToolPath();
    const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Select subtitle input"),
                                                      ui->SubSourceTxtBox->text(),
                                                      allFilesFilter());
    if (!file.isEmpty())
        loadSubtitleSource(QDir::toNativeSeparators(file), probeTool);
}

// Empties what audioFinished will fill, then starts the probe. The slot stays disconnected in
// between and comes back at the end of audioFinished.
void Morvantix::loadAudioSource(const QString &path, const QString &probeTool)
{
    if (!takeSourcePath(ui->AudioSourceTxtBox, path, probeTool))
        return;
    // The main input's video and subtitle descriptions stay.
    disconnectAudioTrack();
    clearAudioStreams();
    // fillAudioTracks appends to both selectors, so tracks left here would appear beside those of
    // the new source, with positions that no longer match the stored streams.
    ui->AudioTrackDD->clear();
    ui->SelectedAudioDD->clear();
    loader->probeAudio(probeArguments(path), probeTool);
}

void Morvantix::loadSubtitleSource(const QString &path, const QString &probeTool)
{
    if (!takeSourcePath(ui->SubSourceTxtBox, path, probeTool))
        return;
    // Whether the main input has chapters is kept.
    clearSubtitleStreamLists();
    // setSubtitleInfo appends as well, so the old entries must be gone before the probe ends.
    ui->SelectedSubtitleDD->clear();
    loader->probeSubtitles(probeArguments(path), probeTool);
}

// The selectors are filled while the slot is disconnected; fillAudioTracks writes the labels of
// the first track itself, so nothing is lost by that.
void Morvantix::audioFinished()
{
    fillAudioTracks();
    reportSource(this, audioStreamCount() > 0,
                 QStringLiteral("Successfully loaded the audio from source."),
                 QStringLiteral("The selected source does not contain any audio files."),
                 ui->AudioSourceTxtBox);
    // Made even without streams: an empty selector emits nothing.
    connectAudioTrack();
}

// The selector is filled from the same stream count that decides the message, so a refusal always
// goes with no added entries.
void Morvantix::subtitleFinished()
{
    setSubtitleInfo();
    reportSource(this, subtitleStreamCount() > 0,
                 QStringLiteral("Successfully loaded the subtitles from source."),
                 QStringLiteral("The selected source does not contain any subtitles."),
                 ui->SubSourceTxtBox);
}

// Expects empty selectors and a disconnected track slot. Without streams it disables the track
// selector and shows "?" in the labels; otherwise it lists the streams and describes the first
// one.
void Morvantix::fillAudioTracks()
{
    QLabel *const labels[] = {ui->FormatValueLabel, ui->AudioLanguageValueLabel,
                              ui->SampleRateValueLabel, ui->ChannelsValueLabel};
    const int count = audioStreamCount();
    if (count == 0) {
        ui->AudioTrackDD->setEnabled(false);
        // Outside batch mode the audio option is left as it is, even when the source has no audio.
        if (ui->BatchCB->isChecked())
            ui->AudioCB->setEnabled(false);
        for (QLabel *label : labels) {
            colorValueLabel(label);
            label->setText(QStringLiteral("?"));
        }
        return;
    }
    ui->AudioTrackDD->setEnabled(true);
    for (int i = 0; i < count; ++i) {
        // Both selectors get their entries in stream order, so position i stands for stream i
        // although the text shows i + 1. audioTrack depends on this.
        ui->AudioTrackDD->addItem(QString::number(i + 1));
        ui->SelectedAudioDD->addItem(streamItem(i, audioStreamLanguage(i)));
    }
    // Stream 0 exists because a count of zero has already returned. The order must follow
    // `labels`: format, language, sample rate, channels.
    const QString first[] = {audioStreamCodec(0), audioStreamLanguage(0),
                             audioStreamSampleRate(0), audioStreamChannels(0)};
    // The 4 is the length of both arrays; a new label needs an entry in each and a higher bound
    // here.
    for (int k = 0; k < 4; ++k) {
        colorValueLabel(labels[k]);
        labels[k]->setText(first[k]);
    }
}

void Morvantix::audioTrack()
{
    const int i = ui->AudioTrackDD->currentIndex();
    // The index is -1 when the selector is empty, and it could also exceed the streams if they
    // were cleared first. In both cases the labels keep their text.
    if (i < 0 || i >= audioStreamCount())
        return;
    ui->FormatValueLabel->setText(audioStreamCodec(i));
    ui->AudioLanguageValueLabel->setText(audioStreamLanguage(i));
    ui->SampleRateValueLabel->setText(audioStreamSampleRate(i));
    ui->ChannelsValueLabel->setText(audioStreamChannels(i));
}

// Entries follow stream order, which lets subtitleClick use the selector's position as the stream
// index. With no streams it adds nothing.
void Morvantix::setSubtitleInfo()
{
    const int count = subtitleStreamCount();
    for (int i = 0; i < count; ++i)
        ui->SelectedSubtitleDD->addItem(streamItem(i, subtitleStreamLanguage(i)));
}

void Morvantix::subtitleClick()
{
    const int i = ui->SelectedSubtitleDD->currentIndex();
    // With three streams the accepted positions are 0 to 2. The check against the stored count
    // keeps an entry that outlived its streams from being looked up.
    if (ui->SelectedSubtitleDD->currentText().isEmpty() || i < 0 || i >= subtitleStreamCount()) {
        showMessageBox(this, CriticalBox, QStringLiteral("Morvantix error"),
                       QStringLiteral("Please import a subtitle stream first."), QMessageBox::Ok);
        return;
    }
    // The number shown comes from subtitleStreamIndex, not from the "T" number in the selector.
    // Passing the three texts to one arg() call inserts them in a single pass, so a percent sign
    // in one cannot disturb the others.
    showMessageBox(this, InformationBox, QStringLiteral("Subtitle info"),
                   QStringLiteral("Subtitle info from stream %1\nCodec: %2\nLanguage: %3")
                       .arg(subtitleStreamIndex(i), subtitleStreamCodec(i),
                            subtitleStreamLanguage(i)),
                   QMessageBox::Ok);
}
