#include "engine/audioargs.h"

#include "engine/argbuffer.h"
#include "engine/argtemplates.h"
#include "engine/audioencoders.h"
#include "engine/encoderlimits.h"
#include "engine/joboptions.h"
#include "engine/jobpaths.h"
#include "engine/stores.h"
#include "platform/filesystem.h"
#include "platform/paths.h"

namespace {

const QString audioType = QStringLiteral("a");
const QString subtitleType = QStringLiteral("s");
const QString videoType = QStringLiteral("v");

QString mainSource(const JobOptions &o, int batchFileIndex)
{
    if (o.paths.batch)
        return o.paths.batchFiles.value(batchFileIndex);
    return o.paths.input;
}

// The source files of the pass after the temporary video (or, for a
// "Muxing" job, all its inputs) and the input number of the main source.
struct PassInputs
{
    QStringList files;
    int mainInput = 1;
};

PassInputs passInputs(const JobOptions &o, int batchFileIndex)
{
    const bool muxing = isMuxing(o);
    const bool audioOn = o.tracks.audioOn;
    const bool subtitlesOn = o.tracks.subtitlesOn;
    // Batch jobs always copy the source's audio.
    const bool audioEncode = encodesAudioTracks(o) && !o.paths.batch;
    const bool subtitleEncode = encodesSubtitleTracks(o);
    const int firstNumber = muxing ? 0 : 1;
    const QString main = mainSource(o, batchFileIndex);

    PassInputs inputs;
    if (!audioEncode && !subtitleEncode) {
        inputs.files = QStringList{main};
        inputs.mainInput = firstNumber;
        return inputs;
    }
    // Track input numbers name their file's place in extraInputs.
    inputs.files = o.tracks.extraInputs;
    const bool needsMain = muxing || (audioOn && !audioEncode) || (subtitlesOn && !subtitleEncode);
    int at = -1;
    for (int i = 0; i < inputs.files.size() && at < 0; ++i) {
        if (platform::sameResolvedPath(inputs.files.at(i), main))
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
QString encodedVideoCodec(const JobOptions &o)
{
    switch (o.video.encoder) {
    case EncoderIndex::Avc:
        return QStringLiteral("h264");
    case EncoderIndex::Hevc:
        return QStringLiteral("hevc");
    default:
        return {};
    }
}

// The frame rate of the job's encoded video: the interpolation's output
// rate while it is on, else the source's probed rate.
QString encodedFrameRate(const JobOptions &o, int batchFileIndex)
{
    if (o.ai.interpolation.on)
        return templateDouble(o.ai.interpolation.outputRate);
    return o.paths.batch ? batchFrameRate(batchFileIndex) : videoFrameRate();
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

// The codec text of the pass that copies every audio stream of the source:
// with "-strict -2" when one of the probed streams needs it in the
// container. A batch file's streams are not probed one by one.
QString passthroughAudioCodec(const JobOptions &o)
{
    const QString plain = QStringLiteral("copy");
    if (o.paths.batch)
        return plain;
    for (int i = 0; i < audioStreamCount(); ++i) {
        const QString codec = copiedAudioCodec(audioStreamCodec(i), o.paths.container);
        if (codec != plain)
            return codec;
    }
    return plain;
}

// "-y", the temporary video, the sources, the video stream copied.
void addPassHead(const JobOptions &o, int batchFileIndex, const QString &tempVideoFile,
                 const QStringList &files)
{
    addOverwrite();
    addInput(tempVideoFile);
    for (const QString &file : files)
        addInput(file);
    addMapOptional(videoType, 0);
    addVideoCodec(QStringLiteral("copy"));
    addCopiedVideoOptions(encodedVideoCodec(o), o.paths.container, encodedFrameRate(o, batchFileIndex));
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

void addChaptersOff(const JobOptions &o, bool evenInBatch)
{
    if (!o.tracks.keepChapters && inputHasChapters() && (evenInBatch || !o.paths.batch))
        addNoChapters();
}

// The mapping of a queued track from input `input`, stream `stream`.
void addTrackMap(const JobOptions &o, const QString &type, const QString &input, int stream)
{
    if (!isMuxing(o)) {
        addMapInputStream(type, input.toInt(), stream);
        return;
    }
    const int extra = int(o.tracks.extraInputs.size());
    if (extra > 1)
        addMapInputStream(type, input.toInt(), stream);
    else if (extra == 1)
        addMapTypeIndex(type, stream);
}

// "-metadata:s:<type>:<row>" before a title and before a language, each when
// set; the title in the tag the container keeps it in.
void addTrackMeta(const JobOptions &o, void (*metaOpt)(int), int row, bool hasTitle, const QString &title,
                  bool hasLanguage, const QString &language)
{
    if (hasTitle) {
        metaOpt(row);
        if (trackTitleTag(o.paths.container) == TrackTitleTag::HandlerName)
            addHandlerNameMeta(title);
        else
            addTitleMeta(title);
    }
    if (hasLanguage) {
        metaOpt(row);
        addLanguageMeta(language);
    }
}

void addAudioTrack(const JobOptions &o, int row, int stream)
{
    const AudioTrackRow &t = o.tracks.audioRows.at(row);
    addTrackMap(o, audioType, t.input, stream);
    addTrackMeta(o, addAudioTrackMetaOpt, row, t.hasTitle, t.title, t.hasLanguage, t.language);
    if (!t.encode) {
        addAudioTrackCodec(copiedAudioCodec(t.sourceCodec, o.paths.container), row);
        return;
    }
    addAudioTrackCodec(t.codec, row);
    const AudioEncoder *encoder = audioEncoderOfCodec(t.codec);
    if (encoder && encoder->rate == AudioRate::Quality)
        addAudioQuality(t.quality, row);
    else
        addAudioBitrate(t.bitrate, row);
    if (!t.downmix.contains(QLatin1Char('0')))
        addAudioChannels(t.downmix, row);
    else if (encoder && encoder->layoutFilter)
        addAudioTrackFilter(encoder->layoutFilter(), row);
}

void addSubtitleTrack(const JobOptions &o, int row, int stream)
{
    const SubtitleTrackRow &t = o.tracks.subtitleRows.at(row);
    addTrackMap(o, subtitleType, t.input, stream);
    addTrackMeta(o, addSubtitleTrackMetaOpt, row, t.hasTitle, t.title, t.hasLanguage, t.language);
    addSubtitleTrackCodec(t.encode ? t.codec : QStringLiteral("copy"), row);
}

// Every stream of a source paired with the next queue row from the cursor;
// a row at or past the end of the queue is never emitted.
template<typename EmitTrack>
void walkStreams(const QList<int> &streams, int from, int &cursor, int rowCount, EmitTrack emitTrack)
{
    for (int k = from; k < streams.size(); ++k) {
        const int row = cursor + (k - from);
        if (row >= rowCount)
            break;
        emitTrack(row, streams.at(k));
    }
    cursor += int(streams.size());
}

// "-map" of the main source's own streams of one type, as the pass numbers it.
void addMainSourceMap(const JobOptions &o, const QString &type, int batchFileIndex)
{
    const PassInputs inputs = passInputs(o, batchFileIndex);
    if (!isMuxing(o))
        addMapOptional(type, inputs.mainInput);
    else if (inputs.mainInput == 0)
        addMapAllOfType(type);
    else
        addMapOptional(type, inputs.mainInput);
}

void addSubtitleStreams(const JobOptions &o, TrackCursors &cursors, int batchFileIndex)
{
    if (!o.tracks.subtitlesOn)
        return;
    const QString &container = o.paths.container;
    switch (o.tracks.subtitleMode) {
    case SubtitleMode::Passthrough:
        addMainSourceMap(o, subtitleType, batchFileIndex);
        addSubtitleCodec(QStringLiteral("copy"));
        break;
    case SubtitleMode::AutoEncode:
        addMainSourceMap(o, subtitleType, batchFileIndex);
        if (container.contains(QLatin1String(".mkv")) || container.contains(QLatin1String(".webm")))
            addSubtitleCodec(QStringLiteral("webvtt"));
        else if (container.contains(QLatin1String(".mov")) || container.contains(QLatin1String(".mp4"))
                 || container.contains(QLatin1String(".3gp")))
            addSubtitleCodec(QStringLiteral("mov_text"));
        break;
    case SubtitleMode::Encode: {
        const int rows = int(o.tracks.subtitleRows.size());
        for (const QList<int> &entry : o.tracks.subtitleSources) {
            walkStreams(entry, 0, cursors.subtitleRow, rows,
                        [&o](int row, int stream) { addSubtitleTrack(o, row, stream); });
        }
        break;
    }
    default:
        break;
    }
}

} // namespace

TrackTitleTag trackTitleTag(const QString &container)
{
    for (const char *handler : {".mp4", ".mov", ".3gp"}) {
        if (container.contains(QLatin1String(handler)))
            return TrackTitleTag::HandlerName;
    }
    for (const char *none : {".ts", ".asf", ".flv"}) {
        if (container.contains(QLatin1String(none)))
            return TrackTitleTag::None;
    }
    return TrackTitleTag::Title;
}

QStringList buildAudioEncodeArgs(const JobOptions &options, TrackCursors &cursors, int sourceNumber,
                                 int streamPosition, const QList<int> &sourceStreams,
                                 const QString &tempVideoName)
{
    const JobOptions &o = options;
    const bool muxing = isMuxing(o);
    if (sourceNumber == 1) {
        clearArgs();
        if (!muxing)
            addPassHead(o, 0, tempVideoFile(tempVideoName), passInputs(o, 0).files);
        addChaptersOff(o, true);
    }
    const int rows = int(o.tracks.audioRows.size());
    walkStreams(sourceStreams, streamPosition, cursors.audioRow, rows,
                [&o](int row, int stream) { addAudioTrack(o, row, stream); });

    const bool lastSource = sourceNumber == o.tracks.audioSources.size();
    if (lastSource && o.tracks.subtitlesOn)
        buildSubtitleArgs(o, cursors, sourceNumber, 0, tempVideoName);
    if (lastSource && !muxing) {
        addEncodingTool();
        addArg(o.paths.output + o.paths.container);
    }
    if (cursors.audioRow == rows)
        return args();
    return {};
}

QStringList buildAudioPassthroughArgs(const JobOptions &options, TrackCursors &cursors, int sourceNumber,
                                      int batchFileIndex, const QString &tempVideoName)
{
    const JobOptions &o = options;
    const bool muxing = isMuxing(o);
    clearArgs();
    if (sourceNumber == 1 && !muxing) {
        const PassInputs inputs = passInputs(o, batchFileIndex);
        addPassHead(o, batchFileIndex, tempVideoFile(tempVideoName), inputs.files);
        addMapOptional(audioType, inputs.mainInput);
    }
    if (muxing)
        addMainSourceMap(o, audioType, batchFileIndex);
    addAudioCodec(passthroughAudioCodec(o));
    if (o.tracks.subtitlesOn)
        buildSubtitleArgs(o, cursors, sourceNumber, 0, tempVideoName);
    addChaptersOff(o, true);
    if (sourceNumber == 1 && !muxing) {
        addEncodingTool();
        addArg(outputFile(o.paths, batchFileIndex));
    }
    return args();
}

QStringList buildSubtitleArgs(const JobOptions &options, TrackCursors &cursors, int sourceNumber,
                              int batchFileIndex, const QString &jobId)
{
    Q_UNUSED(sourceNumber); // the main source's input number follows from the pass's inputs
    const JobOptions &o = options;
    const bool muxing = isMuxing(o);
    const bool audioOn = o.tracks.audioOn;
    if (!audioOn) {
        clearArgs();
        cursors.subtitleRow = 0;
        if (!muxing)
            addPassHead(o, batchFileIndex, tempVideoFile(fillTemplate(QStringLiteral("%1.mkv"), {jobId})),
                        passInputs(o, batchFileIndex).files);
    }
    addSubtitleStreams(o, cursors, batchFileIndex);
    if (audioOn)
        return {};
    addChaptersOff(o, false);
    if (muxing)
        return args();
    addEncodingTool();
    addArg(outputFile(o.paths, batchFileIndex));
    return args();
}

QStringList buildMuxingArgs(const JobOptions &options, const QStringList &audioArgs,
                            const QStringList &subtitleArgs)
{
    clearArgs();
    addOverwrite();
    const PassInputs inputs = passInputs(options, 0);
    for (const QString &file : inputs.files)
        addInput(file);
    if (inputs.mainInput == 0)
        addMapTypeIndex(videoType, 0);
    else
        addMapInputStream(videoType, inputs.mainInput, 0);
    addVideoCodec(QStringLiteral("copy"));
    addCopiedVideoOptions(probedVideoCodec(), options.paths.container, videoFrameRate());
    for (const QString &arg : audioArgs)
        addArg(arg);
    for (const QString &arg : subtitleArgs)
        addArg(arg);
    addEncodingTool();
    addArg(options.paths.output + options.paths.container);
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
