#include "audioargs.h"

#include "argbuffer.h"
#include "argtemplates.h"
#include "encoderlimits.h"
#include "jobpaths.h"
#include "mainwindow.h"
#include "mainwindowui.h"
#include "paths.h"
#include "stores.h"

#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QTableWidget>

namespace {

const QString audioType = QStringLiteral("a");
const QString subtitleType = QStringLiteral("s");
const QString videoType = QStringLiteral("v");

bool isMuxing(const MainWindowUi *ui)
{
    return ui->VideoEncDD->currentIndex() == 6;
}

bool samePath(const QString &a, const QString &b)
{
#ifdef Q_OS_WIN
    const Qt::CaseSensitivity cs = Qt::CaseInsensitive;
#else
    const Qt::CaseSensitivity cs = Qt::CaseSensitive;
#endif
    return QDir::cleanPath(QDir::fromNativeSeparators(a))
               .compare(QDir::cleanPath(QDir::fromNativeSeparators(b)), cs) == 0;
}

QString mainSource(Morvantix *window, int batchFileIndex)
{
    if (window->ui->BatchCB->isChecked())
        return window->batchFiles->value(batchFileIndex);
    return window->ui->SelectInTxtBox->text();
}

// The source files of the pass after the temporary video (or, for a
// "Muxing" job, all its inputs) and the input number of the main source.
struct PassInputs
{
    QStringList files;
    int mainInput = 1;
};

PassInputs passInputs(Morvantix *window, int batchFileIndex)
{
    const MainWindowUi *ui = window->ui;
    const bool muxing = isMuxing(ui);
    const bool audioOn = ui->AudioCB->isChecked();
    const bool subtitlesOn = ui->SubtitlesCB->isChecked();
    // Batch jobs always copy the source's audio.
    const bool audioEncode = audioOn && ui->AudioDD->currentIndex() == 1 && !ui->BatchCB->isChecked();
    const bool subtitleEncode = subtitlesOn && ui->SubtitlesDD->currentIndex() == 2;
    const int firstNumber = muxing ? 0 : 1;
    const QString main = mainSource(window, batchFileIndex);

    PassInputs inputs;
    if (!audioEncode && !subtitleEncode) {
        inputs.files = QStringList{main};
        inputs.mainInput = firstNumber;
        return inputs;
    }
    // Track input numbers name their file's place in extraInputs.
    inputs.files = *window->extraInputs;
    const bool needsMain = muxing || (audioOn && !audioEncode) || (subtitlesOn && !subtitleEncode);
    int at = -1;
    for (int i = 0; i < inputs.files.size() && at < 0; ++i) {
        if (samePath(inputs.files.at(i), main))
            at = i;
    }
    if (at < 0 && needsMain) {
        inputs.files.append(main);
        at = inputs.files.size() - 1;
    }
    inputs.mainInput = firstNumber + qMax(at, 0);
    return inputs;
}

// What a copied video stream of `codec` ("h264", "hevc", ...) at the rate
// `rateText` needs to enter the output container.
void addCopiedVideoOptions(const QString &codec, const QString &container, const QString &rateText)
{
    const QString filter = annexBFilter(codec, container);
    if (!filter.isEmpty())
        addVideoBitstreamFilter(filter);
    const QString rate = exactFrameRate(rateText);
    if (copiedVideoNeedsFrameRate(container) && !rate.isEmpty())
        addFrameRate(rate);
}

// The stream the job's video encode writes to the temporary video.
QString encodedVideoCodec(const MainWindowUi *ui)
{
    switch (ui->VideoEncDD->currentIndex()) {
    case 0:
        return QStringLiteral("h264");
    case 1:
        return QStringLiteral("hevc");
    default:
        return {};
    }
}

// The frame rate of the job's encoded video: the interpolation's output
// rate while it is on, else the source's probed rate.
QString encodedFrameRate(Morvantix *window, int batchFileIndex)
{
    const MainWindowUi *ui = window->ui;
    if (ui->InterpolationCB->isChecked())
        return templateDouble(ui->OutputFPSNUD->value());
    return ui->BatchCB->isChecked() ? batchFrameRate(batchFileIndex) : videoFrameRate();
}

// The probed codec of the main input as ffmpeg names it, for the two that
// need a bitstream filter in some containers.
QString probedVideoCodec()
{
    const QString codec = videoCodec();
    if (codec.contains(QLatin1String("AVC")))
        return QStringLiteral("h264");
    if (codec.contains(QLatin1String("HEVC")))
        return QStringLiteral("hevc");
    return {};
}

// "-y", the temporary video, the sources, the video stream copied.
void addPassHead(Morvantix *window, int batchFileIndex, const QString &tempVideoFile,
                 const QStringList &files, const QString &extension)
{
    addOverwrite();
    addInput(tempVideoFile);
    for (const QString &file : files)
        addInput(file);
    addMapOptional(videoType, 0);
    addVideoCodec(QStringLiteral("copy"));
    addCopiedVideoOptions(encodedVideoCodec(window->ui), extension,
                          encodedFrameRate(window, batchFileIndex));
}

QString tempVideoFile(const QString &tempVideoName)
{
    return platform::joinPath(platform::tempFolder(), "\\" + tempVideoName);
}

void addEncodingTool()
{
    addGlobalMetaOpt();
    addEncodingToolMeta(encodingToolName());
}

QString outputPath(Morvantix *window, int batchFileIndex, const QString &extension)
{
    const QString out = window->ui->SaveOutTxtBox->text();
    if (window->ui->BatchCB->isChecked()) {
        const QString name = QFileInfo(window->batchFiles->value(batchFileIndex)).fileName();
        return platform::joinPath(out, "\\batch_" + name) + extension;
    }
    return out + extension;
}

void addChaptersOff(const MainWindowUi *ui, bool evenInBatch)
{
    if (!ui->ChaptersCB->isChecked() && inputHasChapters() && (evenInBatch || !ui->BatchCB->isChecked()))
        addNoChapters();
}

// The mapping of a queued track from input `input`, stream `stream`.
void addTrackMap(Morvantix *window, const QString &type, const QString &input, int stream)
{
    if (!isMuxing(window->ui)) {
        addMapInputStream(type, input.toInt(), stream);
        return;
    }
    const int extra = window->extraInputs->size();
    if (extra > 1)
        addMapInputStream(type, input.toInt(), stream);
    else if (extra == 1)
        addMapTypeIndex(type, stream);
}

// "-metadata:s:<type>:<row>" before a title and before a language, each when set.
void addTrackMeta(void (*metaOpt)(int), int row, bool hasTitle, const QString &title, bool hasLanguage,
                  const QString &language)
{
    if (hasTitle) {
        metaOpt(row);
        addTitleMeta(title);
    }
    if (hasLanguage) {
        metaOpt(row);
        addLanguageMeta(language);
    }
}

void addAudioTrack(Morvantix *window, int row, int stream)
{
    addTrackMap(window, audioType, window->audioTrackInputs->value(row), stream);
    addTrackMeta(addAudioTrackMetaOpt, row, window->audioTrackHasTitle->value(row),
                 window->audioTrackTitles->value(row), window->audioTrackHasLanguage->value(row),
                 window->audioTrackLanguages->value(row));
    if (!window->audioTrackEncode->value(row)) {
        addAudioTrackCodec(QStringLiteral("copy"), row);
        return;
    }
    const QString codec = window->audioTrackCodecs->value(row);
    addAudioTrackCodec(codec, row);
    if (codec.contains(QLatin1String("libvorbis")))
        addAudioQuality(window->audioTrackQualities->value(row), row);
    else
        addAudioBitrate(window->audioTrackBitrates->value(row), row);
    const QString downmix = window->audioTrackDownmix->value(row);
    if (!downmix.contains(QLatin1Char('0')))
        addAudioChannels(downmix, row);
    else if (codec.contains(QLatin1String("libopus")))
        addAudioTrackFilter(opusLayoutFilter(), row);
}

void addSubtitleTrack(Morvantix *window, int row, int stream)
{
    addTrackMap(window, subtitleType, window->subtitleTrackInputs->value(row), stream);
    addTrackMeta(addSubtitleTrackMetaOpt, row, window->subtitleTrackHasTitle->value(row),
                 window->subtitleTrackTitles->value(row), window->subtitleTrackHasLanguage->value(row),
                 window->subtitleTrackLanguages->value(row));
    addSubtitleTrackCodec(window->subtitleTrackEncode->value(row) ? window->subtitleTrackCodecs->value(row)
                                                                   : QStringLiteral("copy"),
                          row);
}

// Every stream of a source paired with the next queue row from the cursor;
// a row at or past the end of the queue is never emitted.
template <typename EmitTrack>
void walkStreams(const QVariantList &streams, int from, int &cursor, int rowCount, EmitTrack emitTrack)
{
    for (int k = from; k < streams.size(); ++k) {
        const int row = cursor + (k - from);
        if (row >= rowCount)
            break;
        emitTrack(row, streams.at(k).toString().toInt());
    }
    cursor += streams.size();
}

// "-map" of the main source's own streams of one type, as the pass numbers it.
void addMainSourceMap(Morvantix *window, const QString &type, int batchFileIndex)
{
    const PassInputs inputs = passInputs(window, batchFileIndex);
    if (!isMuxing(window->ui))
        addMapOptional(type, inputs.mainInput);
    else if (inputs.mainInput == 0)
        addMapAllOfType(type);
    else
        addMapOptional(type, inputs.mainInput);
}

void addSubtitleStreams(Morvantix *window, int batchFileIndex, const QString &extension)
{
    const MainWindowUi *ui = window->ui;
    if (!ui->SubtitlesCB->isChecked())
        return;
    switch (ui->SubtitlesDD->currentIndex()) {
    case 0:
        addMainSourceMap(window, subtitleType, batchFileIndex);
        addSubtitleCodec(QStringLiteral("copy"));
        break;
    case 1:
        addMainSourceMap(window, subtitleType, batchFileIndex);
        if (extension.contains(QLatin1String(".mkv")) || extension.contains(QLatin1String(".webm")))
            addSubtitleCodec(QStringLiteral("webvtt"));
        else if (extension.contains(QLatin1String(".mov")) || extension.contains(QLatin1String(".mp4"))
                 || extension.contains(QLatin1String(".3gp")))
            addSubtitleCodec(QStringLiteral("mov_text"));
        break;
    case 2: {
        const int rows = ui->SubtitleQueue->rowCount();
        for (const QVariant &entry : window->subtitleSourceStreams) {
            walkStreams(entry.toList(), 0, window->subtitleTrackCursor, rows,
                        [window](int row, int stream) { addSubtitleTrack(window, row, stream); });
        }
        break;
    }
    default:
        break;
    }
}

} // namespace

QStringList buildAudioEncodeArgs(Morvantix *window, int sourceNumber, int streamPosition,
                                 const QVariantList &sourceStreams, const QString &tempVideoName,
                                 const QString &extension)
{
    const MainWindowUi *ui = window->ui;
    const bool muxing = isMuxing(ui);
    if (sourceNumber == 1) {
        clearArgs();
        if (!muxing)
            addPassHead(window, 0, tempVideoFile(tempVideoName), passInputs(window, 0).files,
                        extension);
        addChaptersOff(ui, true);
    }
    walkStreams(sourceStreams, streamPosition, window->audioTrackCursor, ui->AudioQueue->rowCount(),
                [window](int row, int stream) { addAudioTrack(window, row, stream); });

    const bool lastSource = sourceNumber == window->audioSourceStreams.size();
    if (lastSource && ui->SubtitlesCB->isChecked())
        buildSubtitleArgs(window, sourceNumber, 0, extension, tempVideoName);
    if (lastSource && !muxing) {
        addEncodingTool();
        addArg(ui->SaveOutTxtBox->text() + extension);
    }
    if (window->audioTrackCursor == ui->AudioQueue->rowCount())
        return args();
    return {};
}

QStringList buildAudioPassthroughArgs(Morvantix *window, int sourceNumber, int batchFileIndex,
                                      const QString &tempVideoName, const QString &extension)
{
    const MainWindowUi *ui = window->ui;
    const bool muxing = isMuxing(ui);
    clearArgs();
    if (sourceNumber == 1 && !muxing) {
        const PassInputs inputs = passInputs(window, batchFileIndex);
        addPassHead(window, batchFileIndex, tempVideoFile(tempVideoName), inputs.files, extension);
        addMapOptional(audioType, inputs.mainInput);
    }
    if (muxing)
        addMainSourceMap(window, audioType, batchFileIndex);
    addAudioCodec(QStringLiteral("copy"));
    if (ui->SubtitlesCB->isChecked())
        buildSubtitleArgs(window, sourceNumber, 0, extension, tempVideoName);
    addChaptersOff(ui, true);
    if (sourceNumber == 1 && !muxing) {
        addEncodingTool();
        addArg(outputPath(window, batchFileIndex, extension));
    }
    return args();
}

QStringList buildSubtitleArgs(Morvantix *window, int sourceNumber, int batchFileIndex,
                              const QString &extension, const QString &jobId)
{
    Q_UNUSED(sourceNumber); // the main source's input number follows from the pass's inputs
    const MainWindowUi *ui = window->ui;
    const bool muxing = isMuxing(ui);
    const bool audioOn = ui->AudioCB->isChecked();
    if (!audioOn) {
        clearArgs();
        window->subtitleTrackCursor = 0;
        if (!muxing)
            addPassHead(window, batchFileIndex,
                        tempVideoFile(fillTemplate(QStringLiteral("%1.mkv"), {jobId})),
                        passInputs(window, batchFileIndex).files, extension);
    }
    addSubtitleStreams(window, batchFileIndex, extension);
    if (audioOn)
        return {};
    addChaptersOff(ui, false);
    if (muxing)
        return args();
    addEncodingTool();
    addArg(outputPath(window, batchFileIndex, extension));
    return args();
}

QStringList buildMuxingArgs(Morvantix *window, const QString &extension, const QStringList &audioArgs,
                            const QStringList &subtitleArgs)
{
    const MainWindowUi *ui = window->ui;
    clearArgs();
    addOverwrite();
    const PassInputs inputs = passInputs(window, 0);
    for (const QString &file : inputs.files)
        addInput(file);
    if (inputs.mainInput == 0)
        addMapTypeIndex(videoType, 0);
    else
        addMapInputStream(videoType, inputs.mainInput, 0);
    addVideoCodec(QStringLiteral("copy"));
    addCopiedVideoOptions(probedVideoCodec(), extension, videoFrameRate());
    for (const QString &arg : audioArgs)
        addArg(arg);
    for (const QString &arg : subtitleArgs)
        addArg(arg);
    addEncodingTool();
    addArg(ui->SaveOutTxtBox->text() + extension);
    return args();
}

QStringList buildVspipeArgs(const QString &jobId)
{
    clearArgs();
    addY4mOutput();
    addArg(jobFilePath(JobFile::Script, jobId));
    addArg(QStringLiteral("-"));
    return args();
}
