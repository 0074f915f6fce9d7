#pragma once
// What ffmpeg's encoders, filters and muxers accept, as rules on plain
// values: the bit rates of the DTS encoder, the channel layouts of libopus,
// the transfer names of the ProRes metadata filter, what a copied video
// stream needs to enter some containers, and the frame sizes that chroma
// subsampled pictures can have. The audio encoders of the form, with the
// layouts each takes, are the table of engine/audioencoders.h.
#include <QString>

// ---- DTS ----

// The channels the DTS encoder codes: full-band channels and the LFE channel.
struct DtsLayout
{
    int fullbandChannels = 2;
    bool lfe = false;
};

// The layout ffmpeg's DTS encoder ends up with for a track: the downmix
// channel count ("1", "2", "6"; "0" for none) when there is one, else the
// probed layout text ("Mono", "Stereo", "5.1", "7.1", ...). ffmpeg folds
// every other layout into the five the encoder has; an unknown one is taken
// as 5.1, the layout that needs the most bits.
DtsLayout dtsEncoderLayout(const QString &probedLayout, const QString &downmix);
// "mono", "stereo", "quad", "5.0" or "5.1".
QString dtsLayoutName(const DtsLayout &layout);
// The sample rate the DTS encoder runs at for a probed rate ("44100Hz"): the
// rate itself when the encoder has it, else 48000 Hz, its highest.
int dtsEncoderSampleRate(const QString &probedRate);

struct BitrateRange
{
    int minKbps = 0;
    int maxKbps = 0;
    bool isEmpty() const { return minKbps > maxKbps; }
    // The rate itself when it lies in the range, else the nearer end.
    int nearest(int kbps) const;
};

// The bit rates (kbit/s) the DTS encoder opens with for that layout and
// sample rate: a frame of 512 samples must hold the headers and the subband
// data of every channel and fit into 16 KiB, within 32 to 3840 kbit/s.
BitrateRange dtsBitrateRange(const DtsLayout &layout, int sampleRate);

// ---- copied audio streams ----

// The codec text of a copied audio stream of the probed codec ("TrueHD")
// in the container: "copy", or "copy -strict -2" where the muxer writes the
// codec only as an experimental feature (TrueHD in .mp4, as the TrueHD
// encoder's own "-strict -2" allows it for an encoded track).
QString copiedAudioCodec(const QString &probedCodec, const QString &container);

// ---- Opus ----

// The filter that gives libopus a channel layout it takes: libopus codes
// only the Vorbis channel orders (mono, stereo, 3.0, quad, 5.0, 5.1, 6.1 and
// 7.1); any other layout, "5.1(side)" among them, is remixed to the nearest
// of these.
QString opusLayoutFilter();

// ---- ProRes ----

// A transfer item of the ProRes colour list as the ProRes metadata filter
// names it. The filter knows auto, unknown, bt709, smpte2084 and
// arib-std-b67; SMPTE 170M uses the BT.709 transfer curve and is written so.
QString proResTransferName(const QString &itemText);

// ---- copied video streams ----

// The bitstream filter that a copied H.264 ("h264") or HEVC ("hevc") stream
// needs to enter the container (".avi" holds only Annex B streams, while the
// temporary Matroska video and MP4-like sources hold length-prefixed ones);
// empty when none is needed.
QString annexBFilter(const QString &codec, const QString &container);
// Whether a stream copied into the container needs its frame rate named:
// the AVI muxer otherwise derives the rate from the source's time base and
// writes twice the frames, every second one empty.
bool copiedVideoNeedsFrameRate(const QString &container);
// A frame rate as ffmpeg's "-r" takes it exactly: the NTSC rates that probes
// print rounded ("23.976", "29.97", "59.94") as N000/1001, others as they
// are ("25", "50"); empty for a text that is no rate above 0 ("?").
QString exactFrameRate(const QString &rateText);

// ---- HEVC profiles ----

// x265 encodes in the lowest profile that the picture format needs, so a
// profile above the format is not what the stream gets. For the positions
// in the HEVC profile list (HevcProfile), bit-depth list (X26xDepth) and
// sampling list (X26xSampling): the name of the lower profile the stream
// would have ("Main",
// "Main 10", "Main 12"), empty when the chosen profile is reached. Main 10
// needs 10 bits, Main 12 12 bits, Main 4:4:4 a 4:2:2 or 4:4:4 sampling (the
// list has no 4:2:2 profile of its own; x265 writes its range extension
// profile for 4:2:2 pictures).
QString x265LowerProfile(int profileIndex, int depthIndex, int samplingIndex);

// ---- chroma sampling and frame sizes ----

enum class ChromaSampling {
    Yuv420,
    Yuv422,
    Yuv444,
};

// "4:2:0", "4:2:2" or "4:4:4".
QString samplingName(ChromaSampling sampling);
// The sampling of a VapourSynth format name ("YUV422P10"); 4:2:0 for a
// name that says none.
ChromaSampling samplingOfVpyFormat(const QString &format);
// The sampling of a probed chroma text ("4:2:2/10-bit"); 4:2:0, the
// strictest, when the probe named none ("?").
ChromaSampling samplingOfProbe(const QString &chromaText);

struct FrameSize
{
    int width = 0;
    int height = 0;
    bool operator==(const FrameSize &o) const { return width == o.width && height == o.height; }
};

// Whether pictures of that size can have that sampling: 4:2:0 halves both
// dimensions and needs both even, 4:2:2 needs an even width.
bool sizeFitsSampling(const FrameSize &size, ChromaSampling sampling);
// The largest size not above `size` that fits the sampling.
FrameSize fittingSize(const FrameSize &size, ChromaSampling sampling);
// "321x241".
QString frameSizeText(const FrameSize &size);
