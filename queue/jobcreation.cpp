// "Add job": the checks that a job must pass before anything is created, in
// their fixed order, and the hand-over of an accepted source to the single
// job assembly or to the batch.
//
// Every refusal is one critical box and nothing else: no row, no list entry,
// no file and no saved key is touched before the last check has passed.
#include "queue/jobcreation.h"

#include "app/desktop.h"
#include "app/links.h"
#include "app/mainwindow.h"
#include "app/messagebox.h"
#include "engine/ffloader.h"
#include "engine/joboptions.h"
#include "engine/stores.h"
#include "forms/outputcontainer.h"
#include "platform/filesystem.h"
#include "platform/paths.h"
#include "queue/compat.h"
#include "queue/encoderchecks.h"

#include <QDir>
#include <QUrl>

#include <algorithm>
#include <iterator>

namespace {

const QString InputErrorTitle = QStringLiteral("Morvantix Error");
const QString ErrorTitle = QStringLiteral("Morvantix error");
const QString SameAsSourceText =
    QStringLiteral("The output destination path cannot be equivalent to the source file path.");
const QString OverwriteText =
    QStringLiteral("The output file already exists. Creating and starting this job will "
                   "automatically overwrite that output file. Continue?");

bool odd(int value)
{
    return (value & 1) != 0;
}

bool intelWithoutArc(const QString &adapter)
{
    return adapter.contains(QLatin1String("Intel")) && !adapter.contains(QLatin1String("Arc"));
}

// The probe's name of the subtitle format a queued track is encoded to.
QString subtitleFormatName(const QString &encoderName)
{
    if (encoderName == QLatin1String("srt"))
        return QStringLiteral("SRT");
    if (encoderName == QLatin1String("webvtt"))
        return QStringLiteral("WebVTT");
    if (encoderName == QLatin1String("ass"))
        return QStringLiteral("ASS");
    if (encoderName == QLatin1String("mov_text"))
        return QStringLiteral("TXTT");
    return encoderName;
}

// Shows one refusal; with a Help button, pressing it opens the support page.
// Always false, so that a check can return it.
bool refuse(Morvantix *w, const QString &title, const QString &text, bool withHelp = false)
{
    const QMessageBox::StandardButton answer =
        showMessageBox(w, CriticalBox, title, text, QMessageBox::Ok,
                       withHelp ? QMessageBox::Help : QMessageBox::NoButton);
    if (withHelp && answer == QMessageBox::Help)
        openDesktopUrl(QUrl(supportPageUrl()));
    return false;
}

// The output files the job or jobs would write, each with its source.
struct OutputOfSource
{
    QString source;
    QString output;
};

QList<OutputOfSource> plannedOutputs(const PathOptions &paths)
{
    QList<OutputOfSource> outputs;
    if (!paths.batch) {
        outputs.append({paths.input, outputFile(paths, 0)});
        return outputs;
    }
    const int count = std::min<int>(batchCount(), int(paths.batchFiles.size()));
    for (int i = 0; i < count; ++i)
        outputs.append({paths.batchFiles.at(i), outputFile(paths, i)});
    return outputs;
}

// An output must never be a source of the job, nor in a batch one of the
// other files, which would be overwritten before its own turn.
bool outputsAreNotSources(Morvantix *w, const QList<OutputOfSource> &outputs)
{
    for (const OutputOfSource &planned : outputs) {
        for (const OutputOfSource &other : outputs) {
            if (platform::sameFile(planned.output, other.source))
                return refuse(w, ErrorTitle, SameAsSourceText);
        }
    }
    return true;
}

// One question for each output file that already exists; No ends it.
bool overwriteConfirmed(Morvantix *w, bool batch, const QList<OutputOfSource> &outputs)
{
    for (const OutputOfSource &planned : outputs) {
        if (!platform::fileExists(planned.output))
            continue;
        // In a batch the question names the file it is about.
        const QString text = batch ? OverwriteText + QStringLiteral("\n\n")
                                         + QDir::toNativeSeparators(planned.output)
                                   : OverwriteText;
        if (showMessageBoxDefaulting(w, QuestionBox, QStringLiteral("Confirm overwrite"), text,
                                     QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
            != QMessageBox::Yes)
            return false;
    }
    return true;
}

// A size of a tab's width and height boxes, with the box that the tab's
// aspect lock computes from the other one.
struct TabSize
{
    const char *tab;
    int width;
    int height;
    bool widthDerived;
    bool heightDerived;
};

// The refusal of an odd size. A value that the aspect lock computed from an
// even one is not the user's to mend: the text says where it comes from and
// the two ways out.
QString oddSizeText(const TabSize &s)
{
    const QString text = QStringLiteral("Width and height in the \"%1\" tab must consist of even "
                                        "(not odd) integral values.")
                             .arg(QLatin1String(s.tab));
    const bool widthComputed = s.widthDerived && odd(s.width) && !odd(s.height);
    const bool heightComputed = s.heightDerived && odd(s.height) && !odd(s.width);
    if (!widthComputed && !heightComputed)
        return text;
    const QString computed = widthComputed ? QStringLiteral("width") : QStringLiteral("height");
    const QString from = widthComputed ? QStringLiteral("height") : QStringLiteral("width");
    return text
           + QStringLiteral(" The %1 (%2) is computed from the %3 in the source's aspect ratio "
                            "(\"Auto adjust\"): choose another %3, or switch off \"Auto adjust\" "
                            "and enter an even %1.")
                 .arg(computed)
                 .arg(widthComputed ? s.width : s.height)
                 .arg(from);
}

// The first checks: the paths, a probe still running, the track queues and
// the sizes and GPUs of the filters.
bool formChecksPass(Morvantix *w, const JobOptions &o)
{
    const PathOptions &paths = o.paths;
    const FilterOptions &filters = o.filters;
    const InterpolationOptions &interpolation = o.ai.interpolation;
    const UpscalingOptions &upscaling = o.ai.upscaling;
    const bool single = !paths.batch;
    const bool audioOn = o.tracks.audioOn;
    const bool subtitlesOn = o.tracks.subtitlesOn;

    if (!isNonEmpty(paths.input))
        return refuse(w, InputErrorTitle, QStringLiteral("An input file must be specified."));
    if (!platform::fileExists(paths.input))
        return refuse(w, InputErrorTitle,
                      QStringLiteral("The selected input file is missing or does not exist."));
    if (!isNonEmpty(paths.output))
        return refuse(w, InputErrorTitle, QStringLiteral("An output file must be specified."));
    if (FFLoader::isRunning(w->loader->probeProcess))
        return refuse(w, ErrorTitle,
                      QStringLiteral("Please wait for Morvantix to gather media info before "
                                     "adding a job."));
    if (single && audioOn && audioStreamCount() == 0)
        return refuse(w, ErrorTitle,
                      QStringLiteral("No audio exists in any current input. Disable audio or add "
                                     "audio from external sources in the audio configuration "
                                     "page."));
    if (single && subtitlesOn && subtitleStreamCount() == 0)
        return refuse(w, ErrorTitle,
                      QStringLiteral("No subtitles exist in any current input. Disable subtitles "
                                     "or add subtitles from external sources in the subtitle "
                                     "configuration page."));
    if (encodesAudioTracks(o) && o.tracks.audioRows.isEmpty())
        return refuse(w, ErrorTitle, QStringLiteral("The audio queue cannot be empty."));
    if (encodesSubtitleTracks(o) && o.tracks.subtitleRows.isEmpty())
        return refuse(w, ErrorTitle, QStringLiteral("The subtitle queue cannot be empty."));
    if (upscaling.on && (odd(upscaling.width) || odd(upscaling.height)))
        return refuse(w, ErrorTitle,
                      oddSizeText({"Upscaling", upscaling.width, upscaling.height,
                                   upscaling.widthDerived, upscaling.heightDerived}));
    if (filters.resizeOn && (odd(filters.width) || odd(filters.height)))
        return refuse(w, ErrorTitle,
                      oddSizeText({"Resize", filters.width, filters.height, filters.widthDerived,
                                   filters.heightDerived}));
    if (interpolation.on && upscaling.on && upscaling.gpu == interpolation.gpu)
        return refuse(w, ErrorTitle,
                      QStringLiteral("You cannot use the same GPU for both Frame Interpolation "
                                     "and Resolution Upscaling."));
    if (upscaling.dualGpu && upscaling.on && upscaling.gpu1 == upscaling.gpu2)
        return refuse(w, ErrorTitle,
                      QStringLiteral("You cannot use the same GPU for the Dual-GPU setting (in "
                                     "Preferences -> Encoding)."));
    return true;
}

// A muxed video stream must be one the container holds.
bool muxingChecksPass(Morvantix *w, const JobOptions &o)
{
    if (o.paths.batch || !isMuxing(o))
        return true;
    const QString &container = o.paths.container;
    const QString codec = videoCodec();
    const int number = videoCodecNumber(codec);
    if (number < 0)
        return refuse(w, ErrorTitle,
                      QStringLiteral("%1 video codec isn't supported for muxing.").arg(codec));
    if (!videoCodecFitsContainer(number, container))
        return refuse(w, ErrorTitle,
                      QStringLiteral("%1 video codec isn't supported with the %2 output container.")
                          .arg(codec, container),
                      true);
    return true;
}

// The advice names only containers that the chosen video encoder's list
// offers.
QString audioNotInContainerText(const JobOptions &o, const QString &codec, int number)
{
    const QString &container = o.paths.container;
    const QString text = QStringLiteral("%1 audio codec isn't supported with the %2 output container.")
                             .arg(codec, container);
    const QString advice = audioContainerAdvice(number, container, offeredContainers(o.video.encoder));
    return advice.isEmpty() ? text : text + QLatin1Char(' ') + advice;
}

QString subtitleNotInContainerText(const QString &codec, const QString &container)
{
    return QStringLiteral("The %1 subtitle codec is not supported in the %2 output container.")
        .arg(codec, container);
}

// Every queued track must fit the container as well, not only the encoder
// item shown now: a track encoded to another codec or copied from its source
// that the container cannot hold would make the muxing pass fail every time.
bool queuedTracksFit(Morvantix *w, const JobOptions &o)
{
    if (o.paths.batch)
        return true;
    const QString &container = o.paths.container;
    if (encodesAudioTracks(o)) {
        for (const AudioTrackRow &row : o.tracks.audioRows) {
            const QString &codec = row.shownCodec;
            if (codec.isEmpty())
                continue; // a row the track lists do not describe; refused later
            const int number = row.encode ? audioEncoderNumber(codec) : audioCodecNumber(codec);
            if (!audioCodecFitsContainer(number, container))
                return refuse(w, ErrorTitle, audioNotInContainerText(o, codec, number), true);
        }
    }
    if (encodesSubtitleTracks(o)) {
        for (const SubtitleTrackRow &row : o.tracks.subtitleRows) {
            const QString &codec = row.shownCodec;
            if (!row.encode && !codec.isEmpty() && !subtitleCodecFitsContainer(codec, container))
                return refuse(w, ErrorTitle, subtitleNotInContainerText(codec, container), true);
        }
    }
    return true;
}

// The audio of a single source against the container: the encoder chosen,
// or every stream of the source that is copied.
bool sourceAudioFits(Morvantix *w, const JobOptions &o)
{
    const TrackOptions &tracks = o.tracks;
    const QString &container = o.paths.container;
    if (!tracks.audioOn)
        return true;
    if (tracks.audioMode == AudioMode::Encode) {
        const QString &item = tracks.audioEncoder;
        const int number = audioEncoderNumber(item);
        if (!audioCodecFitsContainer(number, container))
            return refuse(w, ErrorTitle, audioNotInContainerText(o, item, number), true);
    }
    if (tracks.audioMode == AudioMode::Passthrough) {
        for (int i = 0; i < audioStreamCount(); ++i) {
            const QString codec = audioStreamCodec(i);
            const int number = audioCodecNumber(codec);
            if (number < 0)
                return refuse(w, ErrorTitle,
                              QStringLiteral("%1 audio codec isn't supported in Morvantix. Encode "
                                             "the the audio to a supported format using the built "
                                             "in audio encoding options.")
                                  .arg(codec),
                              true);
            if (!audioCodecFitsContainer(number, container))
                return refuse(w, ErrorTitle, audioNotInContainerText(o, codec, number), true);
        }
    }
    return true;
}

// The bit depths that the hardware encoders take.
bool hardwareTakesSourceDepth(Morvantix *w, const VideoOptions &v)
{
    const QString depth = videoChromaBitDepth();
    if (v.encoder == EncoderIndex::Avc && v.avc.hardware
        && !depth.contains(QLatin1String("8-bit")))
        return refuse(w, ErrorTitle,
                      QStringLiteral("Only 8-bit sources are allowed for hardware encoding in "
                                     "AVC. Use HEVC for higher bit depth videos."));
    if (v.encoder == EncoderIndex::Hevc && v.hevc.hardware
        && !depth.contains(QLatin1String("8-bit")) && !depth.contains(QLatin1String("10-bit")))
        return refuse(w, ErrorTitle,
                      QStringLiteral("Only 8-bit and 10-bit sources are allowed for hardware "
                                     "encoding in HEVC. Disable hardware encoding for higher bit "
                                     "depth videos."));
    return true;
}

// The subtitles of a single source against the container.
bool sourceSubtitlesFit(Morvantix *w, const TrackOptions &tracks, const QString &container)
{
    if (!tracks.subtitlesOn)
        return true;
    switch (tracks.subtitleMode) {
    case SubtitleMode::AutoEncode:
        for (const char *noSubtitles : {".avi", ".asf", ".ts", ".flv", ".ogv"}) {
            if (container.contains(QLatin1String(noSubtitles)))
                return refuse(w, ErrorTitle,
                              QStringLiteral("The %1 output container does not support subtitles.")
                                  .arg(container));
        }
        break;
    case SubtitleMode::Passthrough:
        for (int i = 0; i < subtitleStreamCount(); ++i) {
            const QString codec = subtitleStreamCodec(i);
            if (!subtitleCodecFitsContainer(codec, container))
                return refuse(w, ErrorTitle, subtitleNotInContainerText(codec, container), true);
        }
        break;
    case SubtitleMode::Encode:
        for (const SubtitleTrackRow &row : tracks.subtitleRows) {
            const QString &entry = row.codec;
            if (entry.contains(QLatin1String("copy")))
                continue;
            if (!subtitleCodecFitsContainer(subtitleFormatName(entry), container))
                return refuse(w, ErrorTitle, subtitleNotInContainerText(entry, container), true);
        }
        break;
    default:
        break;
    }
    return true;
}

// A single source's audio, bit depth and subtitles against the container
// and the encoder.
bool streamChecksPass(Morvantix *w, const JobOptions &o)
{
    if (o.paths.batch)
        return true;
    const QString &container = o.paths.container;
    return sourceAudioFits(w, o) && hardwareTakesSourceDepth(w, o.video)
           && sourceSubtitlesFit(w, o.tracks, container);
}

// A crop must fit the source; in a batch every file of it.
bool cropFits(const JobOptions &o)
{
    const int width = o.filters.cropWidth;
    const int height = o.filters.cropHeight;
    if (!o.paths.batch)
        return width <= videoWidth() && height <= videoHeight();
    const int count = std::min<int>(batchCount(), int(o.paths.batchFiles.size()));
    for (int i = 0; i < count; ++i) {
        if (width > batchWidth(i) || height > batchHeight(i))
            return false;
    }
    return true;
}

// Batch limits, the GPUs of the AI filters and the crop.
bool filterChecksPass(Morvantix *w, const JobOptions &o)
{
    const bool batch = o.paths.batch;
    const InterpolationOptions &interpolation = o.ai.interpolation;
    const QString &interpolationGpu = interpolation.gpuName;
    const HdrOptions &hdr = o.video.hdr;

    if (batch && isMuxing(o))
        return refuse(w, ErrorTitle, QStringLiteral("Video muxing is not supported with batch inputs."));
    if (interpolation.on && interpolation.backend == InterpolationBackend::Cuda
        && !interpolationGpu.contains(QLatin1String("NVIDIA")))
        return refuse(w, ErrorTitle,
                      QStringLiteral("The currently selected GPU for CUDA frame interpolation is "
                                     "not an Nvidia GPU."));
    if (interpolation.on && interpolation.tool != InterpolationTool::SvpFlow
        && intelWithoutArc(interpolationGpu))
        return refuse(w, ErrorTitle,
                      QStringLiteral("Intel integrated GPUs are not supported for AI frame "
                                     "interpolation."));
    if (o.ai.upscaling.on && intelWithoutArc(o.ai.upscaling.gpuName))
        return refuse(w, ErrorTitle,
                      QStringLiteral("Intel integrated GPUs are not supported for AI resolution "
                                     "upscaling."));
    if (o.filters.cropOn && !cropFits(o))
        return refuse(w, ErrorTitle,
                      QStringLiteral("Crop width/height cannot be larger than the source video "
                                     "width/height."));
    if (batch && hdr.dolbyVisionOn)
        return refuse(w, ErrorTitle,
                      QStringLiteral("Dolby Vision metadata import is not supported with a batch "
                                     "input."));
    if (batch && hdr.metadataOn && !hdr.dynamicMetadataFile.isEmpty())
        return refuse(w, ErrorTitle,
                      QStringLiteral("HDR10+ metadata import is not supported with a batch input."));
    return true;
}

// Software HEVC with Dolby Vision needs its RPU file, a bitrate mode, HDR10
// signalling and the Main 10 profile at 10 bits.
bool dolbyVisionChecksPass(Morvantix *w, const JobOptions &o)
{
    const HevcOptions &hevc = o.video.hevc;
    const HdrOptions &hdr = o.video.hdr;
    if (o.paths.batch || !hdr.dolbyVisionOn || o.video.encoder != EncoderIndex::Hevc
        || hevc.hardware)
        return true;
    if (hdr.rpuFile.isEmpty())
        return refuse(w, ErrorTitle,
                      QStringLiteral("An RPU file must be specified in the Dolby Vision "
                                     "configuration."));
    const int mode = hevc.mode;
    if (mode == X26xRate::Crf)
        return refuse(w, ErrorTitle,
                      QStringLiteral("Constant rate factor (CRF) encoding mode is not supported "
                                     "with Dolby Vision. Only use average bitrate or target "
                                     "bitrate modes."));
    if (mode == X26xRate::Quantizer)
        return refuse(w, ErrorTitle,
                      QStringLiteral("Constant quantizer (CQ) encoding mode is not supported with "
                                     "Dolby Vision. Only use average bitrate or target bitrate "
                                     "modes."));
    if (!hdr.metadataOn || hdr.masterDisplay.isEmpty())
        return refuse(w, ErrorTitle,
                      QStringLiteral("HDR master display text box must be configured to allow "
                                     "Dolby Vision support."));
    if (!hdr.coloursOn)
        return refuse(w, ErrorTitle,
                      QStringLiteral("HDR color spaces must be enabled and defined to HDR "
                                     "standards to allow Dolby Vision support."));
    const bool main10 = hevc.profileOn && hevc.profileIndex == HevcProfile::Main10;
    if (main10 && hevc.depth != X26xDepth::TenBit)
        return refuse(w, ErrorTitle,
                      QStringLiteral("10-bit color bit depth in HEVC must be used to allow Dolby "
                                     "Vision support."));
    if (!main10)
        return refuse(w, ErrorTitle,
                      QStringLiteral("Main 10 HEVC profile must be used to allow Dolby Vision "
                                     "support."));
    return true;
}

} // namespace

bool jobChecksPass(Morvantix *w, const JobOptions &options)
{
    if (!formChecksPass(w, options) || !muxingChecksPass(w, options))
        return false;
    // The output must not be the source before anyone is asked to overwrite it.
    const QList<OutputOfSource> outputs = plannedOutputs(options.paths);
    QStringList outputFiles;
    for (const OutputOfSource &planned : outputs)
        outputFiles << planned.output;
    if (!outputsAreNotSources(w, outputs) || !outputsCanBeWritten(w, options, outputFiles)
        || !overwriteConfirmed(w, options.paths.batch, outputs))
        return false;
    return streamChecksPass(w, options) && queuedTracksFit(w, options)
           && filterChecksPass(w, options) && dolbyVisionChecksPass(w, options)
           && encoderChecksPass(w, options);
}

// ---- the slot ----

void Morvantix::createJob()
{
    const JobOptions options = readNewJobOptions(this);
    if (!jobChecksPass(this, options))
        return;
    if (options.paths.batch) {
        createBatchJobs(this, options);
        return;
    }
    JobDraft draft;
    if (!draftSingleJob(this, options, &draft) || !queueJobDrafts(this, {draft}))
        return;
    showMessageBox(this, InformationBox, QStringLiteral("Added job"),
                   QStringLiteral("Added job with ID: ") + draft.job.id, QMessageBox::Ok);
}
