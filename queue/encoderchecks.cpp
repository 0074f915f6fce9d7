#include "queue/encoderchecks.h"

#include "app/mainwindow.h"
#include "app/messagebox.h"
#include "engine/encoderlimits.h"
#include "engine/joboptions.h"
#include "engine/stores.h"
#include "engine/vpyscript.h"
#include "queue/batchoptions.h"

#include <QFileInfo>
#include <QList>
#include <QStringList>

#include <algorithm>
#include <optional>

namespace {

const QString ErrorTitle = QStringLiteral("Morvantix error");
const QString WhereToResize = QStringLiteral("in the \"Resize\" tab of the FFmpeg filters");

// The text of a check's refusal; none where the check takes the job.
using Refusal = std::optional<QString>;

// One source of the job as the checks judge it: its size, the probe's text
// of its chroma sampling and bit depth ("8-bit (4:2:0)"), and for a batch
// file its name ("" for a single source).
struct Source
{
    FrameSize size;
    QString chroma;
    QString file;
};

// " of the batch file "name"" for a batch file, else nothing.
QString ofFile(const Source &source)
{
    return source.file.isEmpty() ? QString()
                                 : QStringLiteral(" of the batch file \"%1\"").arg(source.file);
}

// What a sampling asks of a size, as the boxes say it.
QString evenNeed(ChromaSampling sampling)
{
    return sampling == ChromaSampling::Yuv422 ? QStringLiteral("an even width")
                                              : QStringLiteral("an even width and height");
}

// The sampling of the frames that reach ffmpeg's filters: that of the
// script's last conversion, else the source's own.
ChromaSampling incomingSampling(const JobOptions &o, const QString &sourceChroma)
{
    const QString format = scriptFrameFormat(o);
    return format.isEmpty() ? samplingOfProbe(sourceChroma) : samplingOfVpyFormat(format);
}

// The sampling the encoder writes, for the encoders that need even sizes for
// it; none for the ones that take every size (ProRes, Theora, VP9) and for
// a copied stream. libx264 and libx265 keep the incoming sampling unless
// their profile settings name one; AV1 and the hardware encoders write 4:2:0.
std::optional<ChromaSampling> encodedSampling(const VideoOptions &v, ChromaSampling incoming)
{
    // One entry per position of the HEVC sampling list.
    static const ChromaSampling samplings[] = {ChromaSampling::Yuv420, ChromaSampling::Yuv422,
                                               ChromaSampling::Yuv444};
    switch (v.encoder) {
    case EncoderIndex::Avc:
        if (v.avc.hardware)
            return ChromaSampling::Yuv420;
        if (v.avc.profileOn)
            return v.avc.sampling == X26xSampling::Yuv422 ? ChromaSampling::Yuv422 : ChromaSampling::Yuv420;
        return incoming;
    case EncoderIndex::Hevc:
        if (v.hevc.hardware)
            return ChromaSampling::Yuv420;
        if (v.hevc.profileOn)
            return samplings[std::clamp(v.hevc.sampling, int(X26xSampling::Yuv420), int(X26xSampling::Yuv444))];
        return incoming;
    case EncoderIndex::Av1:
        return ChromaSampling::Yuv420;
    default:
        return std::nullopt;
    }
}

// The size of the encoded frames: the source's, cut by the crop, then
// scaled by the upscaling or the resize, then turned by the rotation.
FrameSize outputSize(const JobOptions &o, FrameSize size)
{
    const FilterOptions &f = o.filters;
    if (f.cropOn)
        size = {f.cropWidth, f.cropHeight};
    if (o.ai.upscaling.on)
        size = {o.ai.upscaling.width, o.ai.upscaling.height};
    else if (f.resizeOn)
        size = {f.width, f.height};
    if (f.rotateOn && (f.angle == Rotation::By90 || f.angle == Rotation::By270))
        std::swap(size.width, size.height);
    return size;
}

// The way to a sampling that the script's last conversion can make at
// `size`, for an encoder whose page offers a choice of samplings and writes
// what it is given: the first of them above 4:2:0 that fits, named with the
// controls that choose it (AVC offers 4:2:2, HEVC and VP9 4:2:2 and 4:4:4).
// Empty where no sampling the page offers fits, for the encoders that write
// one sampling whatever their settings (ProRes 4:2:2, Theora and AV1 4:2:0,
// the hardware encoders 4:2:0) and behind SVPFlow, whose own conversion to
// 4:2:0 comes first.
QString samplingWayOut(const JobOptions &o, const FrameSize &size)
{
    const VideoOptions &v = o.video;
    const bool svp = o.ai.interpolation.on && o.ai.interpolation.tool == InterpolationTool::SvpFlow;
    if (svp || (v.encoder == EncoderIndex::Avc && v.avc.hardware)
        || (v.encoder == EncoderIndex::Hevc && v.hevc.hardware))
        return {};
    QList<ChromaSampling> offered{ChromaSampling::Yuv422, ChromaSampling::Yuv444};
    if (v.encoder == EncoderIndex::Avc)
        offered = {ChromaSampling::Yuv422};
    else if (v.encoder != EncoderIndex::Hevc && v.encoder != EncoderIndex::Vp9)
        offered.clear();
    const auto fits = std::find_if(offered.cbegin(), offered.cend(),
                                   [&](ChromaSampling s) { return sizeFitsSampling(size, s); });
    if (fits == offered.cend())
        return {};
    const QString sampling = samplingName(*fits);
    switch (v.encoder) {
    case EncoderIndex::Avc:
        return QStringLiteral("choose the \"High 4:2:2\" profile under \"Profiling\" on the AVC page "
                              "and 4:2:2 as its \"Sampling\"");
    case EncoderIndex::Hevc:
        return QStringLiteral("choose the \"Main 4:4:4\" profile under \"Profiling\" on the HEVC page "
                              "and %1 as its \"Sampling\"")
            .arg(sampling);
    default:
        return QStringLiteral("choose %1 as the \"Sampling\" on the VP9 page (with the \"Simple\" or "
                              "\"Full\" profile)")
            .arg(sampling);
    }
}

// The ways out of a script conversion that the size does not fit, in the
// order they are offered: switching the colour page off (when its
// conversion is the one), a sampling that fits, a source of a fitting size.
QString conversionWayOut(const JobOptions &o, const FrameSize &size, ChromaSampling sampling,
                         bool colourPageOnly)
{
    QStringList ways;
    if (colourPageOnly)
        ways << QStringLiteral("switch off the \"Color Space Converter\" in the \"Colors\" tab of "
                               "the VapourSynth filters");
    if (const QString choice = samplingWayOut(o, size); !choice.isEmpty())
        ways << choice;
    ways << QStringLiteral("use a source of such a size (for example %1)")
                .arg(frameSizeText(fittingSize(size, sampling)));
    QString text = ways.size() == 1 ? ways.constFirst()
                                    : ways.mid(0, ways.size() - 1).join(QStringLiteral(", "))
                                          + QStringLiteral(", or ") + ways.constLast();
    text[0] = text.at(0).toUpper();
    return text + QLatin1Char('.');
}

// The script's last conversion (the colour page, or the return from the
// RGB clips of the AI filters) makes frames of the script's own size, before
// ffmpeg's crop and resize; VapourSynth's resizer refuses a size that the
// chroma planes of its format do not divide.
Refusal scriptConversionRefusal(const JobOptions &o, const Source &source)
{
    const QString format = scriptFrameFormat(o);
    const int f = scriptUpscaleFactor(o);
    const FrameSize size{f * source.size.width, f * source.size.height};
    const ChromaSampling sampling = samplingOfVpyFormat(format);
    if (format.isEmpty() || size.width <= 0 || size.height <= 0 || sizeFitsSampling(size, sampling))
        return {};
    JobOptions withoutColours = o;
    withoutColours.ai.colours.on = false;
    const bool colourPageOnly = scriptFrameFormat(withoutColours).isEmpty();
    return QStringLiteral("The VapourSynth script would convert the %1 frames%2 to %3 chroma "
                          "sampling (%4), which needs %5; the conversion comes before the crop "
                          "and the resize of the FFmpeg filters. %6")
        .arg(frameSizeText(size), ofFile(source), samplingName(sampling), format,
             evenNeed(sampling), conversionWayOut(o, size, sampling, colourPageOnly));
}

// A crop that ffmpeg can cut only a pixel smaller is refused.
Refusal cropRefusal(const JobOptions &o, const Source &source)
{
    if (!o.filters.cropOn)
        return {};
    const ChromaSampling sampling = incomingSampling(o, source.chroma);
    const FrameSize crop{o.filters.cropWidth, o.filters.cropHeight};
    const int f = scriptUpscaleFactor(o); // the crop is cut from the enlarged frames
    if (sizeFitsSampling({f * crop.width, f * crop.height}, sampling))
        return {};
    const QString cut = frameSizeText(fittingSize(crop, sampling));
    return QStringLiteral("The crop size %1 cannot be cut exactly from pictures with %2 chroma "
                          "sampling, which needs %3; ffmpeg would cut %4 instead. Set an even "
                          "crop size (for example %4) %5.")
        .arg(frameSizeText(crop), samplingName(sampling), evenNeed(sampling), cut, WhereToResize);
}

// The encoded frames must have a size the encoder's sampling can hold.
Refusal encodedSizeRefusal(const JobOptions &o, const Source &source)
{
    const std::optional<ChromaSampling> sampling =
        encodedSampling(o.video, incomingSampling(o, source.chroma));
    const FrameSize size = outputSize(o, source.size);
    if (!sampling || size.width <= 0 || size.height <= 0 || sizeFitsSampling(size, *sampling))
        return {};
    return QStringLiteral("The output frame size%1 would be %2, but %3 with %4 chroma sampling "
                          "needs %5. Resize or crop the video to such a size (for example %6) %7.")
        .arg(ofFile(source), frameSizeText(size), o.video.encoderName, samplingName(*sampling),
             evenNeed(*sampling), frameSizeText(fittingSize(size, *sampling)), WhereToResize);
}

using SourceCheck = Refusal (*)(const JobOptions &, const Source &);

// The first refusal of `check` on the job's sources: the single source, or
// each batch file in turn, by its own size and sampling and by the upscaled
// size its own job gets (not the Upscaling boxes, which a batch job does not
// read).
Refusal firstRefusalOfSources(const JobOptions &o, SourceCheck check)
{
    if (!o.paths.batch)
        return check(o, {{videoWidth(), videoHeight()}, videoChromaBitDepth(), QString()});
    const QStringList &files = o.paths.batchFiles;
    const int count = describedBatchCount(o.paths);
    for (int i = 0; i < count; ++i) {
        const Source file{{batchWidth(i), batchHeight(i)}, batchChromaBitDepth(i), QFileInfo(files.at(i)).fileName()};
        if (Refusal refusal = check(batchFileOptions(o, i), file))
            return refusal;
    }
    return {};
}

// x265 encodes in the lowest profile that the picture format needs, so
// "Main 12" at 8 or 10 bits gives a Main or Main 10 stream, "Main 10" at
// 8 bits a Main stream and "Main 4:4:4" with 4:2:0 sampling a 4:2:0 one.
Refusal hevcProfileRefusal(const VideoOptions &v)
{
    const HevcOptions &hevc = v.hevc;
    if (v.encoder != EncoderIndex::Hevc || hevc.hardware || !hevc.profileOn)
        return {};
    const QString lower = x265LowerProfile(hevc.profileIndex, hevc.depth, hevc.sampling);
    if (lower.isEmpty())
        return {};
    switch (hevc.profileIndex) {
    case HevcProfile::Main12:
        return QStringLiteral("The Main 12 HEVC profile needs a 12-bit color depth, but "
                              "the bit depth is %1, which x265 encodes in a lower profile. "
                              "Select \"12-bit\" as the bit depth, or choose the Main 10 "
                              "profile for 10-bit video and Main for 8-bit video.")
            .arg(hevc.depthName);
    case HevcProfile::Main10:
        return QStringLiteral("The Main 10 HEVC profile needs a 10-bit color depth, but "
                              "the bit depth is %1, which x265 encodes in the Main "
                              "profile. Select \"10-bit\" as the bit depth, or choose "
                              "the Main profile for 8-bit video.")
            .arg(hevc.depthName);
    default:
        return QStringLiteral("The Main 4:4:4 HEVC profile needs 4:4:4 (or 4:2:2) chroma "
                              "sampling, but the sampling is 4:2:0, which x265 encodes "
                              "in the %1 profile. Select \"4:4:4\" as the chroma "
                              "sampling, or choose the %1 profile for %2 4:2:0 video.")
            .arg(lower, hevc.depthName);
    }
}

// The first refusal of the checks, in their order.
Refusal firstRefusal(const JobOptions &o)
{
    if (isMuxing(o))
        return {};
    for (SourceCheck check : {scriptConversionRefusal, cropRefusal, encodedSizeRefusal}) {
        if (Refusal refusal = firstRefusalOfSources(o, check))
            return refusal;
    }
    return hevcProfileRefusal(o.video);
}

} // namespace

bool encoderChecksPass(Morvantix *w, const JobOptions &options)
{
    const Refusal refusal = firstRefusal(options);
    if (refusal)
        showMessageBox(w, CriticalBox, ErrorTitle, *refusal, QMessageBox::Ok);
    return !refusal;
}

bool encoderChecksTake(const JobOptions &options)
{
    return !firstRefusal(options);
}
