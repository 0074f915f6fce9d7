/*
 * Works out what certain encoders and containers accept: DTS layouts and rates, options and
 * filters for copied streams, lower HEVC profiles, and frame sizes that suit a chroma sampling.
 * The functions keep no state between calls and turn probed or chosen values into ffmpeg names,
 * numbers or an empty text for "nothing needed". For DTS, dtsEncoderLayout and
 * dtsEncoderSampleRate yield the values dtsBitrateRange takes, and the nearest method of its
 * result moves a bit rate into the range. Containers are recognised by a substring such as ".avi".
 */
#include "engine/encoderlimits.h"

#include "engine/argtemplates.h"
#include "engine/joboptions.h"

#include <QRegularExpression>
#include <QStringList>

#include <cmath>

namespace {

// ffmpeg's DTS encoder: a frame of 512 samples, at most 16 KiB.
constexpr int DtsFrameSamples = 512;
constexpr qint64 DtsMaxFrameBits = 16384 * 8;
constexpr int DtsMinKbps = 32;
constexpr int DtsMaxKbps = 3840;

// The bits of one DTS frame at a bit rate, rounded up to whole 32-bit words
// as the encoder does.
qint64 dtsFrameBits(int kbps, int sampleRate)
{
    // Adding sampleRate - 1 rounds the division up. At 1000 kbit/s and 48000 Hz the exact 10666.67
    // bits become 10667, and the next line makes that 334 words, or 10688 bits. The rate must be
    // above zero, which dtsBitrateRange checks first.
    const qint64 bits = (qint64(kbps) * 1000 * DtsFrameSamples + sampleRate - 1) / sampleRate;
    return (bits + 31) / 32 * 32;
}

// The smallest frame that holds the frame header and the subband data.
qint64 dtsMinFrameBits(const DtsLayout &layout)
{
    // The LFE channel adds a flat 72 bits and is not counted as a full channel: stereo needs 132 +
    // 2 * 1389 = 2910 bits, 5.1 needs 132 + 5 * 1389 + 72 = 7149.
    return 132 + (493 + 28 * 32) * qint64(layout.fullbandChannels) + (layout.lfe ? 72 : 0);
}

} // namespace

// ---- DTS ----

DtsLayout dtsEncoderLayout(const QString &probedLayout, const QString &downmix)
{
    // A downmix to 1, 2 or 6 channels settles the layout whatever the source has; other values
    // fall through to the probed name.
    if (downmix == QLatin1String("1"))
        return {1, false};
    if (downmix == QLatin1String("2"))
        return {2, false};
    if (downmix == QLatin1String("6"))
        return {5, true};
    // The probe drops "(side)" from layout names.
    const QString layout = probedLayout.trimmed().toLower().remove(QLatin1String("(side)"));
    static const QStringList mono{"mono", "1 channels", "downmix"};
    static const QStringList stereo{"stereo", "2 channels", "2.1", "3.0"};
    static const QStringList quad{"quad", "3.0(back)"};
    static const QStringList fiveWithoutLfe{"4.0", "5.0", "6.0", "6.0(front)",
                                            "hexagonal", "7.0", "7.0(front)", "octagonal",
                                            "hexadecagonal"};
    // The lists are matched by whole name, so variants such as "6.0(front)" need entries of their
    // own.
    if (mono.contains(layout))
        return {1, false};
    if (stereo.contains(layout))
        return {2, false};
    if (quad.contains(layout))
        return {4, false};
    if (fiveWithoutLfe.contains(layout))
        return {5, false};
    // An empty or unlisted name counts as 5.1, which has the largest minimum frame of the layouts
    // returned here and so the highest lowest bit rate.
    return {5, true};
}

QString dtsLayoutName(const DtsLayout &layout)
{
    switch (layout.fullbandChannels) {
    case 1:
        return QStringLiteral("mono");
    case 2:
        return QStringLiteral("stereo");
    case 4:
        return QStringLiteral("quad");
    default:
        return layout.lfe ? QStringLiteral("5.1") : QStringLiteral("5.0");
    }
}

int dtsEncoderSampleRate(const QString &probedRate)
{
    static const int rates[] = {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000};
    // Only the leading digits count: "44100 Hz" gives 44100, whereas "44.1 kHz" gives 44, which is
    // not in the list and ends as 48000.
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("^\\s*(\\d+)")).match(probedRate);
    const int rate = m.hasMatch() ? m.captured(1).toInt() : 0;
    for (int r : rates) {
        if (r == rate)
            return rate;
    }
    return 48000;
}

int BitrateRange::nearest(int kbps) const
{
    if (kbps < minKbps)
        return minKbps;
    if (kbps > maxKbps)
        return maxKbps;
    return kbps;
}

BitrateRange dtsBitrateRange(const DtsLayout &layout, int sampleRate)
{
    // Starts inverted, 3841 to 31, so a range that no bit rate satisfies is recognisable by a
    // minimum above its maximum.
    BitrateRange range{DtsMaxKbps + 1, DtsMinKbps - 1};
    if (sampleRate <= 0)
        return range;
    const qint64 minBits = dtsMinFrameBits(layout);
    // The frame size never shrinks as the bit rate grows, so the first hit from below is the
    // minimum and the first from above the maximum. For 5.1 at 48000 Hz, 669 kbit/s gives 7136
    // bits, too few for 7149, and 670 gives 7168. At 8000 Hz the top is 2048 kbit/s, which fills
    // exactly 131072 bits.
    for (int kbps = DtsMinKbps; kbps <= DtsMaxKbps; ++kbps) {
        if (dtsFrameBits(kbps, sampleRate) >= minBits) {
            range.minKbps = kbps;
            break;
        }
    }
    for (int kbps = DtsMaxKbps; kbps >= DtsMinKbps; --kbps) {
        if (dtsFrameBits(kbps, sampleRate) <= DtsMaxFrameBits) {
            range.maxKbps = kbps;
            break;
        }
    }
    return range;
}

// ---- copied audio streams ----

QString copiedAudioCodec(const QString &probedCodec, const QString &container)
{
    // ffmpeg treats TrueHD in MP4 as experimental and refuses to write it, even as a copy, without
    // this option.
    if (probedCodec.contains(QLatin1String("TrueHD")) && container.contains(QLatin1String(".mp4")))
        return QStringLiteral("copy -strict -2");
    return QStringLiteral("copy");
}

// ---- Opus ----

QString opusLayoutFilter()
{
    // A source layout in this list passes unchanged and another is converted to one of them;
    // libopus rejects some layouts, such as 5.1(side).
    return QStringLiteral("aformat=channel_layouts=mono|stereo|3.0|quad|5.0|5.1|6.1|7.1");
}

// ---- ProRes ----

QString proResTransferName(const QString &itemText)
{
    const QString name = itemText.toLower();
    // Both standards define the same transfer curve, so the other name describes the picture
    // equally well.
    if (name == QLatin1String("smpte170m"))
        return QStringLiteral("bt709");
    return name;
}

// ---- copied video streams ----

QString annexBFilter(const QString &codec, const QString &container)
{
    // MP4 and Matroska store these streams with length prefixes, while AVI expects Annex B start
    // codes, which the filters put in.
    if (!container.contains(QLatin1String(".avi")))
        return {};
    if (codec == QLatin1String("h264"))
        return QStringLiteral("h264_mp4toannexb");
    if (codec == QLatin1String("hevc"))
        return QStringLiteral("hevc_mp4toannexb");
    return {};
}

bool copiedVideoNeedsFrameRate(const QString &container)
{
    // AVI keeps a fixed frame rate in its header and no timestamps per frame.
    return container.contains(QLatin1String(".avi"));
}

QString exactFrameRate(const QString &rateText)
{
    bool ok = false;
    const double rate = rateText.trimmed().toDouble(&ok);
    // Written as a negated comparison so that NaN is refused along with zero and negative rates.
    if (!ok || !(rate > 0))
        return {};
    // Looks for the whole rate n whose 1000/1001 variant lies nearest. "23.976" gives n = 24 and
    // returns "24000/1001"; the tolerance also admits the two-decimal "23.98", which is 0.004 off.
    // A rate such as 24.5 gives n = 25, misses 24.975 by far and is kept as a plain number.
    const long long n = std::llround(rate * 1001.0 / 1000.0);
    if (n > 0 && rate != std::floor(rate) && std::fabs(rate - n * 1000.0 / 1001.0) < 0.006)
        return QString::number(n) + QStringLiteral("000/1001");
    return templateDouble(rate);
}

// ---- HEVC profiles ----

QString x265LowerProfile(int profileIndex, int depthIndex, int samplingIndex)
{
    static const char *const fourTwoZero[] = {"Main", "Main 10", "Main 12"};
    // Guards the array access below, so an unset or unknown depth yields no profile.
    if (depthIndex < 0 || depthIndex > 2)
        return {};
    const QString lower = QLatin1String(fourTwoZero[depthIndex]);
    switch (profileIndex) {
    case HevcProfile::Main10:
        // A lower profile exists only when the depth is below what the chosen one allows; at the
        // full depth the result is empty.
        return depthIndex < X26xDepth::TenBit ? lower : QString();
    case HevcProfile::Main12:
        return depthIndex < X26xDepth::TwelveBit ? lower : QString();
    case HevcProfile::Main444:
        // Here the sampling decides: 4:2:0 video fits the plain profile of its depth, and other
        // samplings have no lower one.
        return samplingIndex == X26xSampling::Yuv420 ? lower : QString();
    default:
        return {};
    }
}

// ---- chroma sampling and frame sizes ----

QString samplingName(ChromaSampling sampling)
{
    switch (sampling) {
    case ChromaSampling::Yuv444:
        return QStringLiteral("4:4:4");
    case ChromaSampling::Yuv422:
        return QStringLiteral("4:2:2");
    default:
        return QStringLiteral("4:2:0");
    }
}

ChromaSampling samplingOfVpyFormat(const QString &format)
{
    // RGB has no subsampled planes, so it shares the 4:4:4 case, which leaves the frame size free.
    if (format.contains(QLatin1String("444")) || format.startsWith(QLatin1String("RGB")))
        return ChromaSampling::Yuv444;
    if (format.contains(QLatin1String("422")))
        return ChromaSampling::Yuv422;
    // Unrecognised formats count as 4:2:0, the strictest case for frame sizes.
    return ChromaSampling::Yuv420;
}

ChromaSampling samplingOfProbe(const QString &chromaText)
{
    if (chromaText.startsWith(QLatin1String("4:4:4")))
        return ChromaSampling::Yuv444;
    if (chromaText.startsWith(QLatin1String("4:2:2")))
        return ChromaSampling::Yuv422;
    return ChromaSampling::Yuv420;
}

bool sizeFitsSampling(const FrameSize &size, ChromaSampling sampling)
{
    // A size fits exactly when rounding leaves it unchanged, so the rule itself lives in
    // fittingSize alone.
    return fittingSize(size, sampling) == size;
}

FrameSize fittingSize(const FrameSize &size, ChromaSampling sampling)
{
    // Clearing the lowest bit rounds down to an even number. 1921x1081 stays as it is for 4:4:4,
    // becomes 1920x1081 for 4:2:2, where only the width is halved, and 1920x1080 for 4:2:0. A side
    // of 1 becomes 0.
    FrameSize even = size;
    if (sampling != ChromaSampling::Yuv444)
        even.width &= ~1;
    if (sampling == ChromaSampling::Yuv420)
        even.height &= ~1;
    return even;
}

QString frameSizeText(const FrameSize &size)
{
    return QStringLiteral("%1x%2").arg(size.width).arg(size.height);
}
