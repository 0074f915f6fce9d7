#include "engine/videoargs.h"

#include "engine/argbuffer.h"
#include "engine/argtemplates.h"
#include "engine/encoderlimits.h"
#include "engine/joboptions.h"
#include "engine/jobpaths.h"
#include "engine/stores.h"
#include "engine/vpyscript.h"
#include "platform/paths.h"

#include <QRegularExpression>

#include <initializer_list>

namespace {

// Where the job's two-pass statistics go: its own folder and prefix, so that
// no two jobs ever read each other's. A text that is not a job id (only
// builders called by hand) falls back to the temporary folder.
QString statsFolder(const QString &jobId)
{
    const QString folder = jobFilePath(JobFile::Folder, jobId);
    return folder.isEmpty() ? platform::tempFolder() : folder;
}

QString passLogPrefix(const QString &jobId)
{
    const QString prefix = jobFilePath(JobFile::PassLog, jobId);
    return prefix.isEmpty() ? platform::tempFolder() : prefix;
}

// Item text as the tools name it: lower case without blanks.
QString optionName(const QString &text)
{
    return text.toLower().remove(QLatin1Char(' '));
}

int wholeKbps(double value)
{
    return static_cast<int>(value); // the fraction is dropped
}

// What one entry of a codec's rate-control list adds.
enum class Rate {
    None,
    Crf,            // "-crf" with the rate factor
    Cq,             // "-cq" with the quantizer
    Q,              // "-q" with the quantizer
    Qp,             // "-qp" with the quantizer
    Quality,        // "-q:v" with the quality
    Bitrate,        // "-b:v" with the bitrate in whole kbit/s
    TwoPassBitrate, // "-b:v" as Bitrate, then "-pass" with the pass number
};

// The values the rate-control entries take.
struct RateValues
{
    int crf = 0;
    int quantizer = 0;
    int quality = 0;
    double bitrate = 0; // kbit/s
    int passNumber = 0;
};

RateValues x26xRates(const X26xOptions &o, int passNumber)
{
    RateValues v;
    v.crf = o.crf;
    v.quantizer = o.quantizer;
    v.bitrate = o.bitrate;
    v.passNumber = passNumber;
    return v;
}

// The rate control of entry `mode` of a codec's list, whose entries add
// `entries` in order; an index outside the list adds `otherwise`.
void addRateControl(int mode, std::initializer_list<Rate> entries, Rate otherwise, const RateValues &v)
{
    const Rate rate = mode >= 0 && mode < int(entries.size()) ? entries.begin()[mode] : otherwise;
    switch (rate) {
    case Rate::None:
        break;
    case Rate::Crf:
        addCrf(v.crf);
        break;
    case Rate::Cq:
        addCq(v.quantizer);
        break;
    case Rate::Q:
        addQ(v.quantizer);
        break;
    case Rate::Qp:
        addQp(v.quantizer);
        break;
    case Rate::Quality:
        addVideoQuality(v.quality);
        break;
    case Rate::Bitrate:
        addVideoBitrate(wholeKbps(v.bitrate));
        break;
    case Rate::TwoPassBitrate:
        addVideoBitrate(wholeKbps(v.bitrate));
        addPass(v.passNumber);
        break;
    }
}

// The hardware encoder named by a hardware list entry, empty when none.
QString hardwareEncoder(const QString &entry, const char *qsv, const char *amf, const char *nvenc)
{
    if (entry.contains(QLatin1String("QuickSync")))
        return QString::fromLatin1(qsv);
    if (entry.contains(QLatin1String("AMF")))
        return QString::fromLatin1(amf);
    if (entry.contains(QLatin1String("NVENC")))
        return QString::fromLatin1(nvenc);
    return {};
}

// AVC and HEVC on NVENC, QuickSync or AMF: encoder and rate control only.
void addHardwareBlock(const X26xOptions &o, const QString &encoder, int passNumber)
{
    if (!encoder.isEmpty())
        addVideoCodec(encoder);
    const Rate quantizer = o.hardwareEntry.contains(QLatin1String("NVENC")) ? Rate::Cq : Rate::Q;
    addRateControl(o.hardwareMode, {quantizer, Rate::Bitrate, Rate::TwoPassBitrate}, Rate::None,
                   x26xRates(o, passNumber));
}

// The pixel format of a table with one row per sampling and one column per
// depth; none for indices outside it.
void addPixelFormatOf(const char *const (&formats)[3][3], int sampling, int depth)
{
    if (depth >= 0 && depth < 3 && sampling >= 0 && sampling < 3)
        addPixelFormat(QString::fromLatin1(formats[sampling][depth]));
}

// Tune and preset, and the manual reference and B-frame counts, which the
// two software encoders take alike.
void addTunePreset(const X26xOptions &o)
{
    if (o.tuneOn)
        addTune(optionName(o.tune));
    if (o.presetOn)
        addPreset(optionName(o.preset));
}

void addFrameCounts(const X26xOptions &o)
{
    if (o.refsOn)
        addRefFrames(o.refs);
    if (o.bframesOn)
        addBFrames(o.bframes);
}

void addAvcProfile(const AvcOptions &o)
{
    addProfile(optionName(o.profile).remove(QLatin1Char(':')));
    addCoder(o.entropy == AvcEntropy::Cabac ? 1 : 0);
    if (!o.level.contains(QLatin1String("Unlimited")))
        addLevel(o.level);
    // One row per depth (8, 10 bits), one column per sampling (4:2:0, 4:2:2).
    static const char *const formats[2][2] = {{"yuv420p", "yuv422p"}, {"yuv420p10le", "yuv422p10le"}};
    if (o.depth >= X26xDepth::EightBit && o.depth <= X26xDepth::TenBit && o.sampling >= X26xSampling::Yuv420
        && o.sampling <= X26xSampling::Yuv422)
        addPixelFormat(QString::fromLatin1(formats[o.depth][o.sampling]));
}

void addAvc(const AvcOptions &o, int passNumber)
{
    if (o.hardware) {
        addHardwareBlock(o, hardwareEncoder(o.hardwareEntry, "h264_qsv", "h264_amf", "h264_nvenc"),
                         passNumber);
        return;
    }
    addVideoCodec(QStringLiteral("libx264"));
    // libx264 ignores "-cq": the constant quantizer is "-qp".
    addRateControl(o.mode, {Rate::Crf, Rate::Bitrate, Rate::TwoPassBitrate}, Rate::Qp,
                   x26xRates(o, passNumber));
    addTunePreset(o);
    if (o.profileOn)
        addAvcProfile(o);
    addFrameCounts(o);
}

// HDR10 signalling and, when a file is named, HDR10+ metadata.
template<typename Next>
void addHdr10Params(const HdrOptions &hdr, Next next)
{
    next();
    addHdrOpt();
    addParamSeparator();
    addMasterDisplay(hdr.masterDisplay);
    addParamSeparator();
    addMaxCll(hdr.maxCll, hdr.maxFall);
    if (!hdr.dynamicMetadataFile.isEmpty()) {
        next();
        addDhdr10Info(hdr.dynamicMetadataFile);
    }
}

// The x265 parameters, each separated from the one before by one ":".
void addX265Params(const HevcOptions &o, const HdrOptions &hdr, const QString &jobId)
{
    const bool twoPass = o.mode == X26xRate::TwoPass;
    if (!(twoPass || hdr.metadataOn || hdr.coloursOn || o.profileOn || hdr.dolbyVisionOn))
        return;
    addX265ParamsOpt();
    bool first = true;
    auto next = [&first] {
        if (!first)
            addParamSeparator();
        first = false;
    };
    if (o.fastFirstPass && twoPass) {
        next();
        addNoSlowFirstPass();
    }
    if (o.profileOn && o.tier == HevcTier::High) {
        next();
        addNoHighTier(0);
    }
    if (twoPass) {
        next();
        addFirstPassStats(statsFolder(jobId));
    }
    if (hdr.metadataOn)
        addHdr10Params(hdr, next);
    if (hdr.coloursOn) {
        next();
        addColorParams(hdr.matrix.toLower(), hdr.transfer.toLower(), hdr.primaries.toLower(),
                       hdr.range.toLower());
    }
    if (hdr.dolbyVisionOn) {
        next();
        addDolbyVisionRpu(hdr.rpuFile);
        addParamSeparator();
        addDolbyVisionProfile(hdr.dolbyVisionProfile);
        addParamSeparator();
        addVbvParams(wholeKbps(o.bitrate));
    }
    addX265ParamString();
}

void addHevcProfile(const HevcOptions &o)
{
    static const char *const formats[3][3] = {
        {"yuv420p", "yuv420p10le", "yuv420p12le"},
        {"yuv422p", "yuv422p10le", "yuv422p12le"},
        {"yuv444p", "yuv444p10le", "yuv444p12le"},
    };
    addPixelFormatOf(formats, o.sampling, o.depth);
    addProfile(x265ProfileName(o.profile, o.depth, o.sampling));
    if (!o.level.contains(QLatin1String("Unlimited")))
        addLevel(o.level);
}

void addHevc(const HevcOptions &o, const HdrOptions &hdr, int passNumber, const QString &jobId)
{
    if (o.hardware) {
        addHardwareBlock(o, hardwareEncoder(o.hardwareEntry, "hevc_qsv", "hevc_amf", "hevc_nvenc"),
                         passNumber);
        return;
    }
    addVideoCodec(QStringLiteral("libx265"));
    // The two passes are told to x265 through its parameters; libx265 ignores
    // "-cq": the constant quantizer is "-qp".
    addRateControl(o.mode, {Rate::Crf, Rate::Bitrate, Rate::Bitrate}, Rate::Qp, x26xRates(o, passNumber));
    addTunePreset(o);
    if (o.profileOn)
        addHevcProfile(o);
    addFrameCounts(o);
    addX265Params(o, hdr, jobId);
    addHvc1Tag();
}

void addProRes(const ProResOptions &o)
{
    addVideoCodec(QStringLiteral("prores_ks"));
    addProfile(templateInt(o.profile));
    if (o.coloursOn)
        addProResColorMeta(o.matrix.toLower(), proResTransferName(o.transfer), o.primaries.toLower());
    const bool fourTwoTwo = o.profile >= ProResProfile::Proxy422 && o.profile <= ProResProfile::Hq422;
    addPixelFormat(fourTwoTwo ? QStringLiteral("yuv422p10le") : QStringLiteral("yuv444p12le"));
}

void addTheora(const TheoraOptions &o)
{
    addVideoCodec(QStringLiteral("libtheora"));
    RateValues v;
    v.bitrate = o.bitrate;
    v.quality = o.quality;
    addRateControl(o.mode, {Rate::Bitrate, Rate::Quality}, Rate::None, v);
}

void addVp9(const Vp9Options &o, int passNumber)
{
    addVideoCodec(QStringLiteral("libvpx-vp9"));
    addRowMt();
    addQuality(o.speed.toLower());
    RateValues v;
    v.crf = o.crf;
    v.bitrate = o.bitrate;
    v.passNumber = passNumber;
    addRateControl(o.mode, {Rate::Crf, Rate::Bitrate, Rate::TwoPassBitrate}, Rate::None, v);
    addProfile(templateInt(o.profile));
    // One row per Vp9Sampling, one column per Vp9Depth.
    static const char *const formats[3][3] = {
        {"yuv422p10le", "yuv422p12le", "yuv422p"},
        {"yuv444p10le", "yuv444p12le", "yuv444p"},
        {"yuv420p10le", "yuv420p12le", "yuv420p"},
    };
    addPixelFormatOf(formats, o.sampling, o.depth);
}

void addAv1(const Av1Options &o)
{
    addVideoCodec(QStringLiteral("libsvtav1"));
    RateValues v;
    v.crf = o.crf;
    v.bitrate = o.bitrate;
    addRateControl(o.mode, {Rate::Crf, Rate::Bitrate}, Rate::None, v);
    addPixelFormat(o.depth == Av1Depth::TenBit ? QStringLiteral("yuv420p10le") : QStringLiteral("yuv420p"));
}

void addCodecBlock(const VideoOptions &v, int passNumber, const QString &jobId)
{
    switch (v.encoder) {
    case EncoderIndex::Avc:
        addAvc(v.avc, passNumber);
        break;
    case EncoderIndex::Hevc:
        addHevc(v.hevc, v.hdr, passNumber, jobId);
        break;
    case EncoderIndex::ProRes:
        addProRes(v.proRes);
        break;
    case EncoderIndex::Theora:
        addTheora(v.theora);
        break;
    case EncoderIndex::Vp9:
        addVp9(v.vp9, passNumber);
        break;
    case EncoderIndex::Av1:
        addAv1(v.av1);
        break;
    default:
        break;
    }
}

// The filter chain being collected: a "," before every filter but the first.
class FilterChain
{
public:
    void next()
    {
        if (m_any)
            addFilterSeparator();
        m_any = true;
    }
    bool any() const { return m_any; }

private:
    bool m_any = false;
};

// The crop is given on the source's picture, so it comes before the scale;
// frames that the script enlarged are cut at the same place.
void addSizeFilters(const JobOptions &o, FilterChain &chain)
{
    const FilterOptions &f = o.filters;
    if (f.cropOn) {
        chain.next();
        const int k = scriptUpscaleFactor(o);
        addCrop(k * f.cropWidth, k * f.cropHeight, k * f.cropLeft, k * f.cropTop);
    }
    const UpscalingOptions &u = o.ai.upscaling;
    if (u.on) {
        // A batch file whose size its probe could not read has no size to
        // reach: its frames stay as the script enlarged them.
        if (!o.paths.batch || (u.width > 0 && u.height > 0)) {
            chain.next();
            addScale(u.width, u.height);
        }
    } else if (f.resizeOn) {
        chain.next();
        addScale(f.width, f.height);
        if (f.scalerOn)
            addScaleFlags(f.scaler.toLower());
    }
}

void addRotation(const FilterOptions &f, FilterChain &chain)
{
    switch (f.angle) {
    case Rotation::By90:
        chain.next();
        addTranspose(1);
        break;
    case Rotation::By180:
        chain.next();
        addTranspose(1);
        chain.next();
        addTranspose(1);
        break;
    case Rotation::By270:
        chain.next();
        addTranspose(2);
        break;
    default:
        break;
    }
    if (f.flipOn && (f.flip == FlipDirection::Horizontal || f.flip == FlipDirection::Vertical)) {
        chain.next();
        addFlip(f.flip == FlipDirection::Horizontal ? QStringLiteral("h") : QStringLiteral("v"));
    }
}

void addSharpen(const FilterOptions &f, FilterChain &chain)
{
    static const char *const sizes[] = {"3:3", "5:5", "7:7"};
    static const char *const amounts[] = {"0.5", "1.0", "2.0", "3.5", "5.0"};
    if (f.sharpenSize >= 0 && f.sharpenSize < 3 && f.sharpenAmount >= 0 && f.sharpenAmount < 5) {
        chain.next();
        addUnsharp(QString::fromLatin1(sizes[f.sharpenSize]), QString::fromLatin1(amounts[f.sharpenAmount]));
    }
}

void addFilters(const JobOptions &o)
{
    const FilterOptions &f = o.filters;
    FilterChain chain;
    if (f.deinterlace) {
        chain.next();
        addDeinterlace();
    }
    addSizeFilters(o, chain);
    if (f.rotateOn)
        addRotation(f, chain);
    if (f.sharpenOn)
        addSharpen(f, chain);
    if (chain.any()) {
        addVideoFilterOpt();
        addFilterChain();
    }
}

void addOutput(const JobOptions &o, int batchFileIndex, const QString &jobId, bool firstOfTwoPasses)
{
    if (firstOfTwoPasses) {
        if (o.video.encoder != EncoderIndex::Hevc)
            addPassLogFile(passLogPrefix(jobId));
        addNullOutput();
        return;
    }
    if (o.tracks.audioOn || o.tracks.subtitlesOn) {
        addArg(tempVideoPath(jobId));
        return;
    }
    const bool batch = o.paths.batch;
    if (!o.tracks.keepChapters && inputHasChapters() && !batch)
        addNoChapters();
    addGlobalMetaOpt();
    addEncodingToolMeta(encodingToolName());
    addArg(outputFile(o.paths, batchFileIndex));
}

} // namespace

QString tempVideoPath(const QString &jobId)
{
    return jobFilePath(JobFile::TempVideo, jobId);
}

QString x265ProfileName(const QString &profileText, int depthIndex, int samplingIndex)
{
    static const char *const depthSuffix[] = {"-8", "-10", "-12"};
    QString name = optionName(profileText).remove(QLatin1Char(':'));
    if (depthIndex < 0 || depthIndex > 2)
        return name;
    // x265 names the 4:4:4 profiles "main444-8/-10/-12" whatever the sampling.
    if (name == QLatin1String("main444"))
        return name + QString::fromLatin1(depthSuffix[depthIndex]);
    // The other profiles are 4:2:0 ones; other samplings need the range
    // extension profile of that sampling. x265 has no 8-bit 4:2:2 profile:
    // "main422-10" takes 8-bit pictures too.
    if (samplingIndex == X26xSampling::Yuv422)
        return depthIndex == X26xDepth::TwelveBit ? QStringLiteral("main422-12") : QStringLiteral("main422-10");
    if (samplingIndex == X26xSampling::Yuv444)
        return QStringLiteral("main444") + QString::fromLatin1(depthSuffix[depthIndex]);
    return name;
}

QStringList buildVideoArgs(const JobOptions &options, int batchFileIndex, const QString &jobId,
                           bool firstOfTwoPasses, int passNumber)
{
    clearArgs();
    addOverwrite();
    if (options.filters.rotateOn && options.filters.noAutoRotate)
        addNoAutoRotate();
    addInput(QStringLiteral("-"));
    addCodecBlock(options.video, passNumber, jobId);
    if (options.video.encoder != EncoderIndex::Muxing)
        addFilters(options);
    addOutput(options, batchFileIndex, jobId, firstOfTwoPasses);
    return args();
}

// ---- the two passes of a stored list ----

namespace {

const QStringList &nullOutput()
{
    static const QStringList list = nullOutputOpt().split(QLatin1Char(' '));
    return list;
}

// The value after "-pass", or -1.
int passValueIndex(const QStringList &args)
{
    const int pass = int(args.indexOf(QStringLiteral("-pass")));
    return pass >= 0 && pass + 1 < args.size() ? pass + 1 : -1;
}

// The x265 parameters (the value after "-x265-params"), or -1.
int x265ParamsIndex(const QStringList &args)
{
    const int params = int(args.indexOf(QStringLiteral("-x265-params")));
    return params >= 0 && params + 1 < args.size() ? params + 1 : -1;
}

// "pass=N" as one whole x265 parameter ("no-slow-firstpass=1" is not one).
QRegularExpression x265Pass(int pass)
{
    return QRegularExpression(QStringLiteral("(^|:)pass=%1(?=:|$)").arg(pass));
}

// Switches the pass of a list from `from` to `to`, in "-pass" and in the
// x265 parameters.
void switchPass(QStringList &args, int from, int to)
{
    const int pass = passValueIndex(args);
    if (pass >= 0 && args.at(pass) == QString::number(from))
        args[pass] = QString::number(to);
    const int params = x265ParamsIndex(args);
    if (params >= 0)
        args[params].replace(x265Pass(from), QStringLiteral("\\1pass=%1").arg(to));
}

bool endsWithNullOutput(const QStringList &args)
{
    return args.size() > nullOutput().size()
           && args.mid(args.size() - nullOutput().size()) == nullOutput();
}

} // namespace

bool holdsSecondPass(const QStringList &args)
{
    const int pass = passValueIndex(args);
    if (pass >= 0 && args.at(pass) == QLatin1String("2"))
        return true;
    const int params = x265ParamsIndex(args);
    return params >= 0 && args.at(params).contains(x265Pass(2));
}

QStringList ownFirstPassArgs(QStringList args, const QString &jobId)
{
    if (holdsSecondPass(args)) {
        switchPass(args, 2, 1);
        args.removeLast();
        args << nullOutput();
    }
    if (!endsWithNullOutput(args))
        return args;
    const int log = int(args.indexOf(passLogFileOpt()));
    if (log >= 0 && log + 1 < args.size())
        args[log + 1] = passLogPrefix(jobId);
    // The statistics file of x265, quoted or not, becomes the job's own.
    const int params = x265ParamsIndex(args);
    if (params >= 0) {
        static const QRegularExpression stats(
            QStringLiteral("(?:^|:)(pass=1:stats=(?:'(?:[^']|'\\\\'')*'|[^:]*))"));
        const QRegularExpressionMatch found = stats.match(args.at(params));
        if (found.hasMatch())
            args[params].replace(found.capturedStart(1), found.capturedLength(1),
                                 firstPassStatsParams(statsFolder(jobId)));
    }
    return args;
}

QStringList secondPassArgs(const QStringList &firstPass, const QString &output)
{
    if (!endsWithNullOutput(firstPass))
        return firstPass;
    QStringList second = firstPass.mid(0, firstPass.size() - nullOutput().size());
    switchPass(second, 1, 2);
    return second << output;
}
