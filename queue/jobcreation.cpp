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
#include "engine/audioargs.h"
#include "engine/encoderlimits.h"
#include "engine/ffloader.h"
#include "engine/joboptions.h"
#include "engine/stores.h"
#include "forms/outputcontainer.h"
#include "platform/filesystem.h"
#include "platform/paths.h"
#include "queue/batchoptions.h"
#include "queue/compat.h"
#include "queue/encoderchecks.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>
#include <iterator>
#include <optional>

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
    const int count = describedBatchCount(paths);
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
            if (platform::sameResolvedPath(planned.output, other.source))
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
// aspect lock ("Auto adjust") locks to follow the other one, and the
// source's size that it follows.
struct TabSize
{
    const char *tab;
    int width;
    int height;
    bool widthLocked;
    bool heightLocked;
    FrameSize source; // 0x0 where no source is probed (a batch)
    // Where the boxes hold the source's size, locked (the upscaling model
    // "DeNoise Only" keeps it), the ways out of it (keptSizeWays); empty
    // where the boxes are the user's.
    QString keptSizeWays;
};

// The value that "Auto adjust" gives a locked box from the other box, as
// formstates::followAspect computes it; none without a probed source.
std::optional<int> followingValue(int other, int otherSource, int ownSource)
{
    if (otherSource == 0 || ownSource == 0)
        return std::nullopt;
    const double ratio = double(ownSource) / double(otherSource);
    return int(other * ratio);
}

// The model "DeNoise Only" of Waifu2x keeps the source's size.
bool keepsSourceSize(const UpscalingOptions &u)
{
    return u.tool == UpscalingTool::Waifu2x && u.model == Waifu2xModel::DenoiseOnly;
}

// The options with a model that enlarges the video twice in place of
// "DeNoise Only", the size boxes holding twice the source's size as choosing
// the model sets them.
JobOptions enlargedTwice(const JobOptions &o, const FrameSize &source)
{
    JobOptions enlarged = o;
    UpscalingOptions &u = enlarged.ai.upscaling;
    u.model = Waifu2xModel::UpconvAnime;
    u.width = 2 * source.width;
    u.height = 2 * source.height;
    return enlarged;
}

// The ways out of an odd size that "DeNoise Only" keeps, as a clause: the
// model that enlarges the video twice and the upscaling switched off, each
// named only where the later checks take the job then (an encoder that
// needs an even size refuses the odd source as it is), then a source of an
// even size. `size` is the size kept: the boxes' for a single source, the
// batch file's own in a batch.
QString keptSizeWays(const JobOptions &o, const FrameSize &size)
{
    QStringList ways;
    if (encoderChecksTake(enlargedTwice(o, size)))
        ways << QStringLiteral("choose another model, which enlarges the video twice");
    JobOptions withoutUpscaling = o;
    withoutUpscaling.ai.upscaling.on = false;
    if (encoderChecksTake(withoutUpscaling))
        ways << QStringLiteral("switch off \"Resolution Upscaling\"");
    const QString evenSource = QStringLiteral("use a source of an even size (for example %1).")
                                   .arg(frameSizeText(fittingSize(size, ChromaSampling::Yuv420)));
    if (ways.isEmpty())
        return evenSource;
    return ways.join(QStringLiteral(", ")) + QStringLiteral(", or ") + evenSource;
}

// What is to be done about an odd box that the user cannot type into: a
// value that the aspect lock computed from an even one, or one that it
// locks to follow the other box since (typed before the lock came on); and
// a source's odd size that "DeNoise Only" keeps. Empty where the user can
// mend the odd box itself.
QString oddSizeWayOut(const TabSize &s)
{
    if (!s.keptSizeWays.isEmpty()) {
        const FrameSize size{s.width, s.height};
        const QString &ways = s.keptSizeWays;
        if (size == s.source)
            return QStringLiteral("The source's size (%1) is odd, and the model \"DeNoise Only\" "
                                  "keeps it in boxes that cannot be changed: ")
                       .arg(frameSizeText(size))
                   + ways;
        return QStringLiteral("The model \"DeNoise Only\" keeps the size boxes (%1) from being "
                              "changed: ")
                   .arg(frameSizeText(size))
               + ways;
    }
    const bool widthLocked = s.widthLocked && odd(s.width) && !odd(s.height);
    const bool heightLocked = s.heightLocked && odd(s.height) && !odd(s.width);
    if (!widthLocked && !heightLocked)
        return {};
    const QString side = widthLocked ? QStringLiteral("width") : QStringLiteral("height");
    const QString other = widthLocked ? QStringLiteral("height") : QStringLiteral("width");
    const int value = widthLocked ? s.width : s.height;
    const std::optional<int> computed =
        widthLocked ? followingValue(s.height, s.source.height, s.source.width)
                    : followingValue(s.width, s.source.width, s.source.height);
    if (computed == value)
        return QStringLiteral("The %1 (%2) is computed from the %3 in the source's aspect ratio "
                              "(\"Auto adjust\"): choose another %3, or switch off \"Auto adjust\" "
                              "and enter an even %1.")
            .arg(side)
            .arg(value)
            .arg(other);
    return QStringLiteral("\"Auto adjust\" locks the %1 (%2) to follow the %3: choose another %3, "
                          "or switch off \"Auto adjust\" and enter an even %1.")
        .arg(side)
        .arg(value)
        .arg(other);
}

// The refusal of an odd size, with the way out where the odd box is not
// the user's to mend.
QString oddSizeText(const TabSize &s)
{
    const QString text = QStringLiteral("Width and height in the \"%1\" tab must consist of even "
                                        "(not odd) integral values.")
                             .arg(QLatin1String(s.tab));
    const QString wayOut = oddSizeWayOut(s);
    return wayOut.isEmpty() ? text : text + QLatin1Char(' ') + wayOut;
}

// The upscaled size of each job must be even. A single source's job takes
// the Upscaling boxes; a batch file's job takes the file's own upscaled
// size (`batchFileOptions`, as its job is built), so the boxes, which
// follow the single source probed last, are not judged in a batch.
bool upscaledSizesAreEven(Morvantix *w, const JobOptions &o)
{
    const UpscalingOptions &upscaling = o.ai.upscaling;
    if (!o.paths.batch) {
        if (!odd(upscaling.width) && !odd(upscaling.height))
            return true;
        const FrameSize boxes{upscaling.width, upscaling.height};
        const QString ways = keepsSourceSize(upscaling) ? keptSizeWays(o, boxes) : QString();
        return refuse(w, ErrorTitle,
                      oddSizeText({"Upscaling", upscaling.width, upscaling.height,
                                   upscaling.widthDerived, upscaling.heightDerived,
                                   FrameSize{videoWidth(), videoHeight()}, ways}));
    }
    const int count = describedBatchCount(o.paths);
    for (int i = 0; i < count; ++i) {
        const UpscalingOptions file = batchFileOptions(o, i).ai.upscaling;
        if (!odd(file.width) && !odd(file.height))
            continue;
        const FrameSize size{file.width, file.height};
        const QString name = QFileInfo(o.paths.batchFiles.at(i)).fileName();
        const QString text = QStringLiteral("Width and height of the upscaled video must consist of "
                                            "even (not odd) integral values.");
        if (keepsSourceSize(file))
            return refuse(w, ErrorTitle,
                          text
                              + QStringLiteral(" The size of the batch file \"%1\" (%2) is odd, and "
                                               "the model \"DeNoise Only\" keeps it: ")
                                    .arg(name, frameSizeText(size))
                              + keptSizeWays(o, size));
        return refuse(w, ErrorTitle,
                      text
                          + QStringLiteral(" The batch file \"%1\" would be upscaled to %2.")
                                .arg(name, frameSizeText(size)));
    }
    return true;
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
    if (upscaling.on && !upscaledSizesAreEven(w, o))
        return false;
    // A batch job is resized to the boxes themselves, as a single source's.
    if (filters.resizeOn && (odd(filters.width) || odd(filters.height)))
        return refuse(w, ErrorTitle,
                      oddSizeText({"Resize", filters.width, filters.height, filters.widthDerived,
                                   filters.heightDerived, FrameSize{videoWidth(), videoHeight()},
                                   QString()}));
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

// ---- what the container holds ----
//
// The checks of the output container are written for any container, so
// that a refusal that names containers to choose instead names only those
// in which none of them refuses anything: following the advice never meets
// a second refusal of the container.

// Something of the job that a container cannot hold: the refusal's text and
// whether its box has Help; for an audio track, its codec's number, for
// which the box names the containers to choose instead, as it does for a
// track title.
struct Misfit
{
    QString text;
    bool help = true;
    int audioCodec = -1;
    // Refused whatever the container (a codec that cannot be copied at
    // all): no container is to blame.
    bool anyContainer = false;
    // A track title the container cannot keep: the box names the
    // containers that can.
    bool trackTitle = false;
};
using MaybeMisfit = std::optional<Misfit>;

Misfit audioNotInContainer(const QString &codec, int number, const QString &container)
{
    return {QStringLiteral("%1 audio codec isn't supported with the %2 output container.")
                .arg(codec, container),
            true, number, number < 0};
}

Misfit subtitleNotInContainer(const QString &codec, const QString &container)
{
    return {QStringLiteral("The %1 subtitle codec is not supported in the %2 output container.")
                .arg(codec, container)};
}

// A muxed video stream must be one the container holds.
MaybeMisfit muxedVideoMisfit(const JobOptions &o, const QString &container)
{
    if (o.paths.batch || !isMuxing(o))
        return {};
    const QString codec = videoCodec();
    const int number = videoCodecNumber(codec);
    if (number < 0)
        return Misfit{QStringLiteral("%1 video codec isn't supported for muxing.").arg(codec), false, -1,
                      true};
    if (!videoCodecFitsContainer(number, container))
        return Misfit{QStringLiteral("%1 video codec isn't supported with the %2 output container.")
                          .arg(codec, container)};
    return {};
}

// The audio of a single source against the container: the encoder chosen,
// or every stream of the source that is copied.
MaybeMisfit sourceAudioMisfit(const JobOptions &o, const QString &container)
{
    const TrackOptions &tracks = o.tracks;
    if (o.paths.batch || !tracks.audioOn)
        return {};
    if (tracks.audioMode == AudioMode::Encode) {
        const QString &item = tracks.audioEncoder;
        const int number = audioEncoderNumber(item);
        if (!audioCodecFitsContainer(number, container))
            return audioNotInContainer(item, number, container);
    }
    if (tracks.audioMode == AudioMode::Passthrough) {
        for (int i = 0; i < audioStreamCount(); ++i) {
            const QString codec = audioStreamCodec(i);
            const int number = audioCodecNumber(codec);
            if (number < 0)
                return Misfit{QStringLiteral("%1 audio codec isn't supported in Morvantix. Encode the "
                                             "the audio to a supported format using the built in "
                                             "audio encoding options.")
                                  .arg(codec),
                              true, -1, true};
            if (!audioCodecFitsContainer(number, container))
                return audioNotInContainer(codec, number, container);
        }
    }
    return {};
}

// The subtitles of a single source against the container.
MaybeMisfit sourceSubtitleMisfit(const JobOptions &o, const QString &container)
{
    const TrackOptions &tracks = o.tracks;
    if (o.paths.batch || !tracks.subtitlesOn)
        return {};
    switch (tracks.subtitleMode) {
    case SubtitleMode::AutoEncode:
        for (const char *noSubtitles : {".avi", ".asf", ".ts", ".flv", ".ogv"}) {
            if (container.contains(QLatin1String(noSubtitles)))
                return Misfit{QStringLiteral("The %1 output container does not support subtitles.")
                                  .arg(container),
                              false};
        }
        break;
    case SubtitleMode::Passthrough:
        for (int i = 0; i < subtitleStreamCount(); ++i) {
            const QString codec = subtitleStreamCodec(i);
            if (!subtitleCodecFitsContainer(codec, container))
                return subtitleNotInContainer(codec, container);
        }
        break;
    case SubtitleMode::Encode:
        for (const SubtitleTrackRow &row : tracks.subtitleRows) {
            const QString &entry = row.codec;
            if (entry.contains(QLatin1String("copy")))
                continue;
            if (!subtitleCodecFitsContainer(subtitleFormatName(entry), container))
                return subtitleNotInContainer(entry, container);
        }
        break;
    default:
        break;
    }
    return {};
}

// A queued track's title must reach the output: a container that keeps no
// track title would drop it without a word. (Every container that holds a
// queued subtitle track keeps its title.)
MaybeMisfit titleMisfit(const JobOptions &o, const QString &container)
{
    if (!encodesAudioTracks(o) || trackTitleTag(container) != TrackTitleTag::None)
        return {};
    const QList<AudioTrackRow> &rows = o.tracks.audioRows;
    for (int i = 0; i < rows.size(); ++i) {
        if (rows.at(i).hasTitle)
            return Misfit{QStringLiteral("The %1 output container keeps no track title, so the title "
                                         "of audio track %2 (\"%3\") would be lost.")
                              .arg(container)
                              .arg(i + 1)
                              .arg(rows.at(i).title),
                          false, -1, false, true};
    }
    return {};
}

// Every queued track must fit the container as well, not only the encoder
// item shown now: a track encoded to another codec or copied from its source
// that the container cannot hold would make the muxing pass fail every time.
MaybeMisfit queuedTrackMisfit(const JobOptions &o, const QString &container)
{
    if (o.paths.batch)
        return {};
    if (encodesAudioTracks(o)) {
        for (const AudioTrackRow &row : o.tracks.audioRows) {
            const QString &codec = row.shownCodec;
            if (codec.isEmpty())
                continue; // a row the track lists do not describe; refused later
            const int number = row.encode ? audioEncoderNumber(codec) : audioCodecNumber(codec);
            if (!audioCodecFitsContainer(number, container))
                return audioNotInContainer(codec, number, container);
        }
    }
    if (encodesSubtitleTracks(o)) {
        for (const SubtitleTrackRow &row : o.tracks.subtitleRows) {
            const QString &codec = row.shownCodec;
            if (!row.encode && !codec.isEmpty() && !subtitleCodecFitsContainer(codec, container))
                return subtitleNotInContainer(codec, container);
        }
    }
    return titleMisfit(o, container);
}

// Whether `container` holds everything of the job that the checks above
// look at: none of them refuses anything but what no container holds.
bool containerHoldsJob(const JobOptions &o, const QString &container)
{
    for (const auto misfit : {muxedVideoMisfit, sourceAudioMisfit, sourceSubtitleMisfit, queuedTrackMisfit}) {
        const MaybeMisfit found = misfit(o, container);
        if (found && !found->anyContainer)
            return false;
    }
    return true;
}

// The ways out of a track title that the container cannot keep: the
// offered containers that keep it and hold the rest of the job, or a track
// without the title.
QString trackTitleAdvice(const QStringList &holding)
{
    const QString untitled = QStringLiteral("remove the track from the audio queue and add it again "
                                            "with \"Title:\" unticked.");
    if (holding.isEmpty())
        return untitled.at(0).toUpper() + untitled.mid(1);
    return QStringLiteral("Choose the %1 output container for this track, which keeps its title, or ").arg(containerChoices(holding))
           + untitled;
}

// The refusal of a misfit in the job's own container. For an audio track
// the advice names only containers of the chosen video encoder's list that
// hold the whole job: the copied video, this track and every other.
bool refuseMisfit(Morvantix *w, const JobOptions &o, const MaybeMisfit &misfit)
{
    if (!misfit)
        return true;
    QString text = misfit->text;
    if (misfit->audioCodec >= 0 || misfit->trackTitle) {
        const QStringList offered = offeredContainers(o.video.encoder);
        QStringList holding;
        std::copy_if(offered.cbegin(), offered.cend(), std::back_inserter(holding),
                     [&](const QString &container) { return containerHoldsJob(o, container); });
        const QString advice = misfit->trackTitle
                                   ? trackTitleAdvice(holding)
                                   : audioContainerAdvice(misfit->audioCodec, o.paths.container, offered, holding);
        if (!advice.isEmpty())
            text += QLatin1Char(' ') + advice;
    }
    return refuse(w, ErrorTitle, text, misfit->help);
}

bool muxingChecksPass(Morvantix *w, const JobOptions &o)
{
    return refuseMisfit(w, o, muxedVideoMisfit(o, o.paths.container));
}

bool queuedTracksFit(Morvantix *w, const JobOptions &o)
{
    return refuseMisfit(w, o, queuedTrackMisfit(o, o.paths.container));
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

// A single source's audio, bit depth and subtitles against the container
// and the encoder.
bool streamChecksPass(Morvantix *w, const JobOptions &o)
{
    if (o.paths.batch)
        return true;
    const QString &container = o.paths.container;
    return refuseMisfit(w, o, sourceAudioMisfit(o, container)) && hardwareTakesSourceDepth(w, o.video)
           && refuseMisfit(w, o, sourceSubtitleMisfit(o, container));
}

// A crop must fit the source; in a batch every file of it.
bool cropFits(const JobOptions &o)
{
    const int width = o.filters.cropWidth;
    const int height = o.filters.cropHeight;
    if (!o.paths.batch)
        return width <= videoWidth() && height <= videoHeight();
    const int count = describedBatchCount(o.paths);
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
