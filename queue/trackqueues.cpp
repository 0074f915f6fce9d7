// The audio and subtitle track queues: the tracks chosen for the jobs still
// to be added, one row of AudioQueue or SubtitleQueue each.
//
// Every row keeps its own source file and stream number (audioTrackFiles,
// audioTrackStreams and the subtitle twins). The per-source stream lists the
// argument builders walk (audioSourceFiles / audioSourceStreams) are made
// from the rows after every change: one entry per run of consecutive rows
// taken from the same file, so walking them visits the streams in row order
// and the k-th stream is always row k's, however the user interleaves source
// files. Input numbers are computed from the rows' files, never shifted in
// place, so they always name the file's position in extraInputs.
#include "app/mainwindow.h"
#include "app/messagebox.h"
#include "engine/audioencoders.h"
#include "engine/encoderlimits.h"
#include "engine/joboptions.h"
#include "engine/stores.h"
#include "forms/mainwindowui.h"
#include "forms/trackcodec.h"
#include "platform/filesystem.h"
#include "queue/jobmodel.h"
#include "queue/tablemenu.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTableWidget>

namespace {

constexpr int MaxTracks = 8;

// What the audio and the subtitle queue have in common.
struct TrackQueue
{
    QTableWidget *table;
    QLineEdit *sourceBox;
    QComboBox *selector;
    QCheckBox *languageCB;
    QComboBox *languageDD;
    QGroupBox *encodingGB;
    QComboBox *encoderDD;
    QCheckBox *titleCB;
    QLineEdit *titleBox;
    QStringList *inputs;
    QStringList *titles;
    QList<bool> *hasTitle;
    QStringList *languages;
    QList<bool> *hasLanguage;
    QList<bool> *encode;
    QStringList *codecs;
    QStringList *files;
    QList<int> *streams;
    QStringList *sourceFiles;
    QVariantList *sourceStreams;
    int (*streamCount)();
    QString (*streamLanguage)(int);
    QString (*streamCodec)(int);
    QString noSourceText;
    QString fullText;
    QString missingText;
    QString noStreamText;
};

TrackQueue audioQueue(Morvantix *w)
{
    MainWindowUi *ui = w->ui;
    return {ui->AudioQueue,
            ui->AudioSourceTxtBox,
            ui->SelectedAudioDD,
            ui->LangAudioCB,
            ui->LangAudioDD,
            ui->EncodingAudioGB,
            ui->AudioEncoderDD,
            ui->AudioTitleCB,
            ui->AudioTitleTxtBox,
            w->audioTrackInputs,
            w->audioTrackTitles,
            w->audioTrackHasTitle,
            w->audioTrackLanguages,
            w->audioTrackHasLanguage,
            w->audioTrackEncode,
            w->audioTrackCodecs,
            &w->audioTrackFiles,
            &w->audioTrackStreams,
            w->audioSourceFiles,
            &w->audioSourceStreams,
            &audioStreamCount,
            &audioStreamLanguage,
            &audioStreamCodec,
            QStringLiteral("No audio input is selected."),
            QStringLiteral("Only up to 8 audio output streams are supported for custom audio "
                           "configurations."),
            QStringLiteral("The selected audio source file is missing or does not exist."),
            QStringLiteral("No audio stream is selected. Choose one of the source's audio "
                           "streams first.")};
}

TrackQueue subtitleQueue(Morvantix *w)
{
    MainWindowUi *ui = w->ui;
    return {ui->SubtitleQueue,
            ui->SubSourceTxtBox,
            ui->SelectedSubtitleDD,
            ui->SubtitleLangCB,
            ui->SubtitleLangDD,
            ui->SubtitleEncodingGB,
            ui->SubtitleEncoderDD,
            ui->SubtitleTitleCB,
            ui->SubtitleTitleTxtBox,
            w->subtitleTrackInputs,
            w->subtitleTrackTitles,
            w->subtitleTrackHasTitle,
            w->subtitleTrackLanguages,
            w->subtitleTrackHasLanguage,
            w->subtitleTrackEncode,
            w->subtitleTrackCodecs,
            &w->subtitleTrackFiles,
            &w->subtitleTrackStreams,
            w->subtitleSourceFiles,
            &w->subtitleSourceStreams,
            &subtitleStreamCount,
            &subtitleStreamLanguage,
            &subtitleStreamCodec,
            QStringLiteral("No subtitle input is selected."),
            QStringLiteral("Only up to 8 subtitle output streams are supported for custom "
                           "subtitle configurations."),
            QStringLiteral("The selected subtitle source file is missing or does not exist."),
            QStringLiteral("No subtitle stream is selected. Choose one of the source's subtitle "
                           "streams first.")};
}

QTableWidgetItem *trackItem(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    item->setTextAlignment(Qt::AlignCenter);
    return item;
}

// Remakes sourceFiles / sourceStreams from the rows: one entry per run of
// consecutive rows from the same file, holding the rows' stream numbers.
void rebuildSources(const TrackQueue &q)
{
    q.sourceFiles->clear();
    q.sourceStreams->clear();
    QStringList run;
    for (int row = 0; row < q.files->size(); ++row) {
        const QString &file = q.files->at(row);
        if (q.sourceFiles->isEmpty() || q.sourceFiles->last() != file) {
            if (!q.sourceFiles->isEmpty())
                q.sourceStreams->append(run);
            q.sourceFiles->append(file);
            run.clear();
        }
        run << QString::number(q.streams->at(row));
    }
    if (!q.sourceFiles->isEmpty())
        q.sourceStreams->append(run);
}

// The checks of an add, in order; shows the first failure and returns false.
bool acceptTrack(Morvantix *w, const TrackQueue &q)
{
    const QString src = q.sourceBox->text();
    const int stream = q.selector->currentIndex();
    QString failure;
    if (src.isEmpty())
        failure = q.noSourceText;
    else if (q.table->rowCount() >= MaxTracks)
        failure = q.fullText;
    else if (!platform::fileExists(src))
        failure = q.missingText;
    else if (stream < 0 || stream >= q.streamCount())
        failure = q.noStreamText;
    if (failure.isEmpty())
        return true;
    showMessageBox(w, CriticalBox, QStringLiteral("Morvantix error"), failure, QMessageBox::Ok);
    return false;
}

// The part of an add that both kinds share: the row, the source bookkeeping,
// input number, title, language and the encode flag with the codec text.
void appendTrack(Morvantix *w, const TrackQueue &q, const QString &codecWhenEncoded)
{
    const QString src = q.sourceBox->text();
    const int stream = q.selector->currentIndex();

    const QString language = q.languageCB->isChecked()
                                 ? q.languageDD->currentText()
                                 : QString(q.streamLanguage(stream)).replace(QLatin1Char('?'), QLatin1String("UND"));
    const QString codec = q.encodingGB->isChecked() ? q.encoderDD->currentText()
                                                    : q.streamCodec(stream);
    const int row = q.table->rowCount();
    q.table->insertRow(row);
    q.table->setItem(row, 0,
                     trackItem(QStringLiteral("Track %1 - %2 - %3")
                                   .arg(QString::number(row + 1), language, codec)));
    q.table->item(row, 0)->setData(TrackCodecRole, codec);

    // A file joins extraInputs the first time this kind of track uses it.
    if (!q.files->contains(src)) {
        w->extraInputs->append(src);
    }
    q.files->append(src);
    q.streams->append(stream);
    rebuildSources(q);
    q.inputs->append(QString());
    w->numberTrackInputs(false);

    const bool titled = q.titleCB->isChecked();
    q.titles->append(titled ? q.titleBox->text() : QString());
    q.hasTitle->append(titled);

    const bool languageSet = q.languageCB->isChecked();
    QString code;
    if (languageSet) {
        static const QRegularExpression upToParen(QStringLiteral("[^\\(]*\\("));
        code = q.languageDD->currentText();
        const QRegularExpressionMatch match = upToParen.match(code);
        if (match.hasMatch())
            code.remove(match.capturedStart(), match.capturedLength());
        code.remove(QLatin1Char(')'));
    }
    q.languages->append(code);
    q.hasLanguage->append(languageSet);

    const bool encoded = q.encodingGB->isChecked();
    q.encode->append(encoded);
    q.codecs->append(encoded ? codecWhenEncoded : QStringLiteral("copy"));
}

// The stream removal of one row; the row's other lists are the caller's.
void removeSourceStream(const TrackQueue &q, int row)
{
    if (row < 0 || row >= q.files->size())
        return;
    q.files->removeAt(row);
    q.streams->removeAt(row);
    rebuildSources(q);
}

// Removes row `row` of a queue with every list entry of it, drops its file
// from extraInputs when nothing needs it any more, and renumbers the rest.
void removeTrack(Morvantix *w, const TrackQueue &q, int row)
{
    const QString file = q.files->at(row);
    removeSourceStream(q, row);
    q.table->removeRow(row);
    q.titles->removeAt(row);
    q.hasTitle->removeAt(row);
    q.languages->removeAt(row);
    q.hasLanguage->removeAt(row);
    q.encode->removeAt(row);
    q.codecs->removeAt(row);
    q.inputs->removeAt(row);

    // The file stays an input while a track of either kind still uses it,
    // while it is the main input (a muxing job takes its video from there)
    // and while the video is only copied.
    const bool stillUsed = w->audioTrackFiles.contains(file)
                           || w->subtitleTrackFiles.contains(file)
                           || w->ui->SelectInTxtBox->text().contains(file)
                           || w->ui->VideoEncDD->currentIndex() == EncoderIndex::Muxing;
    if (!stillUsed)
        w->extraInputs->removeAll(file);
    w->numberTrackInputs(false);

    static const QRegularExpression trackNumber(QStringLiteral("[1-8]"));
    for (int t = 0; t < q.table->rowCount(); ++t) {
        QTableWidgetItem *old = q.table->item(t, 0);
        QString text = old ? old->text() : QString();
        const QRegularExpressionMatch match = trackNumber.match(text);
        if (match.hasMatch())
            text.replace(match.capturedStart(), match.capturedLength(), QString::number(t + 1));
        q.table->setItem(t, 0, trackItem(text));
    }
}

void clearTracks(const TrackQueue &q)
{
    q.table->setRowCount(0);
    for (QStringList *list : {q.inputs, q.titles, q.languages, q.codecs, q.files})
        list->clear();
    for (QList<bool> *list : {q.hasTitle, q.hasLanguage, q.encode})
        list->clear();
    q.streams->clear();
    q.sourceFiles->clear();
    q.sourceStreams->clear();
}

// ffmpeg's DTS encoder opens only within a bit-rate range that depends on
// the channels it codes and the sample rate; a queued rate outside it is
// moved to the nearer end of the range, with a warning. `stream` is the
// track's stream of the probed audio source.
int dtsTrackBitrate(Morvantix *w, int track, int stream, const QString &downmix, int kbps)
{
    const DtsLayout layout = dtsEncoderLayout(audioStreamChannels(stream), downmix);
    const int sampleRate = dtsEncoderSampleRate(audioStreamSampleRate(stream));
    const BitrateRange range = dtsBitrateRange(layout, sampleRate);
    const int chosen = range.nearest(kbps);
    if (chosen != kbps)
        w->userLog(QStringLiteral("Warning: audio track %1 is encoded to DTS at %2 kbit/s instead of "
                                  "%3 kbit/s: the DTS encoder takes %4 to %5 kbit/s for %6 audio "
                                  "at %7 Hz.")
                       .arg(track)
                       .arg(chosen)
                       .arg(kbps)
                       .arg(range.minKbps)
                       .arg(range.maxKbps)
                       .arg(dtsLayoutName(layout))
                       .arg(sampleRate),
                   false, false, true);
    return chosen;
}

// A downmix must have a layout the encoder opens with; otherwise the job
// would fail in its muxing pass, after the whole video encode.
bool downmixTaken(Morvantix *w, const AudioEncoder &encoder, const QString &downmix)
{
    const int channels = downmix.toInt();
    if (channels <= 0 || encoder.takesChannels(channels))
        return true;
    showMessageBox(w, CriticalBox, QStringLiteral("Morvantix error"),
                   QStringLiteral("The %1 audio encoder takes only %2 audio, so it cannot downmix "
                                  "to %3. Choose a downmix that it takes, switch the downmix off, or "
                                  "encode the track to another codec.")
                       .arg(QLatin1String(encoder.item), encoder.layoutsText(),
                            w->ui->DownmixDD->currentText()),
                   QMessageBox::Ok);
    return false;
}

bool validRow(const TrackQueue &q, int row)
{
    return row >= 0 && row < q.table->rowCount() && row < q.files->size()
           && row < q.inputs->size();
}

} // namespace

// ---- adding ----

void Morvantix::addAudioJob()
{
    const TrackQueue q = audioQueue(this);
    if (!acceptTrack(this, q))
        return;
    const AudioEncoder *encoder = audioEncoderOfItem(ui->AudioEncoderDD->currentText());
    const int stream = q.selector->currentIndex();
    const bool encoded = ui->EncodingAudioGB->isChecked();
    if (encoded && !encoder)
        return; // every item of the list has its row (tst_audioencoders)
    const QString downmix = encoded && ui->DownmixCB->isChecked()
                                ? ui->DownmixDD->currentText()
                                      .replace(QLatin1String("Stereo"), QLatin1String("2"))
                                      .replace(QLatin1String("Mono"), QLatin1String("1"))
                                      .replace(QLatin1String("5.1"), QLatin1String("6"))
                                : QStringLiteral("0");
    if (encoded && !downmixTaken(this, *encoder, downmix))
        return;
    appendTrack(this, q, encoded ? encoder->codecText() : QString());
    if (encoded) {
        int bitrate = ui->AudioBitrateNUD->value();
        if (encoder->dtsBitrates)
            bitrate = dtsTrackBitrate(this, ui->AudioQueue->rowCount(), stream, downmix, bitrate);
        audioTrackBitrates->append(bitrate);
        audioTrackQualities->append(ui->AudioQualityNUD->value());
        audioTrackDownmix->append(downmix);
    } else {
        audioTrackBitrates->append(0);
        audioTrackQualities->append(0);
        audioTrackDownmix->append(QStringLiteral("0"));
    }
}

void Morvantix::addSubtitleJob()
{
    const TrackQueue q = subtitleQueue(this);
    if (!acceptTrack(this, q))
        return;
    appendTrack(this, q,
                ui->SubtitleEncoderDD->currentText().toLower().replace(QLatin1String("txtt"),
                                                                       QLatin1String("mov_text")));
}

// ---- menus ----

void Morvantix::audioContext(const QPoint &pos)
{
    int row = audioMenuRow;
    QMenu *menu = popupTableMenu(ui->AudioQueue, this, pos, {QStringLiteral("Remove")}, &row);
    if (!menu)
        return;
    audioMenuRow = row;
    connect(menu->actions().first(), &QAction::triggered, this, &Morvantix::removeAudioClick);
    connect(menu, &QMenu::aboutToHide, this, &Morvantix::audioMenuHidden);
}

void Morvantix::subtitleContext(const QPoint &pos)
{
    int row = subtitleMenuRow;
    QMenu *menu = popupTableMenu(ui->SubtitleQueue, this, pos, {QStringLiteral("Remove")}, &row);
    if (!menu)
        return;
    subtitleMenuRow = row;
    connect(menu->actions().first(), &QAction::triggered, this, &Morvantix::removeSubtitleClick);
    connect(menu, &QMenu::aboutToHide, this, &Morvantix::subtitleMenuHidden);
}

void Morvantix::audioMenuHidden()
{
    closeTableMenu(ui->AudioQueue, qobject_cast<QMenu *>(sender()));
}

void Morvantix::subtitleMenuHidden()
{
    closeTableMenu(ui->SubtitleQueue, qobject_cast<QMenu *>(sender()));
}

// ---- removing and clearing ----

void Morvantix::removeAudioClick()
{
    const TrackQueue q = audioQueue(this);
    if (validRow(q, audioMenuRow)) {
        audioTrackDownmix->removeAt(audioMenuRow);
        audioTrackQualities->removeAt(audioMenuRow);
        audioTrackBitrates->removeAt(audioMenuRow);
        removeTrack(this, q, audioMenuRow);
    }
    if (QObject *action = sender())
        action->deleteLater();
}

void Morvantix::removeSubtitleClick()
{
    const TrackQueue q = subtitleQueue(this);
    if (validRow(q, subtitleMenuRow)) {
        removeTrack(this, q, subtitleMenuRow);
    }
    if (QObject *action = sender())
        action->deleteLater();
}

// The two removal slots drop a row's stream through removeTrack, which does
// it for either kind; these members are kept for a caller that drops only
// the stream of one kind's row, without its row, and are not called now.
void Morvantix::removeAudioSourceStream(int row)
{
    removeSourceStream(audioQueue(this), row);
}

void Morvantix::removeSubtitleSourceStream(int row)
{
    removeSourceStream(subtitleQueue(this), row);
}

void Morvantix::clearAudioJobs()
{
    clearTracks(audioQueue(this));
    audioTrackBitrates->clear();
    audioTrackQualities->clear();
    audioTrackDownmix->clear();
}

void Morvantix::clearSubtitleJobs()
{
    clearTracks(subtitleQueue(this));
}

// ---- input numbers ----

int Morvantix::trackInputNumber(const QString &file, bool muxingJob) const
{
    const int position = int(extraInputs->indexOf(file));
    if (position < 0)
        return -1;
    return muxingJob ? position : position + 1;
}

void Morvantix::numberTrackInputs(bool muxingJob)
{
    for (const TrackQueue &q : {audioQueue(this), subtitleQueue(this)}) {
        for (int row = 0; row < q.files->size() && row < q.inputs->size(); ++row) {
            const QString &file = q.files->at(row);
            // A queued track's file is always an input of the job.
            if (!extraInputs->contains(file))
                extraInputs->append(file);
            (*q.inputs)[row] = QString::number(trackInputNumber(file, muxingJob));
        }
    }
}
