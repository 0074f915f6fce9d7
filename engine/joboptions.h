#pragma once
// The options of one job as a plain value: the video encoder and its
// settings, the FFmpeg filters, the AI filters of the VapourSynth script, the
// audio and subtitle tracks and the job's paths. The window reads them from
// its form in one place when a job is added; the argument builders and the
// script generator take the value by const reference and read nothing else
// of the window.
//
// A choice of a list is kept as the list shows it: its item index where the
// builders go by position, its item text where they go by text. A check box
// or checkable group box is a bool ("...On"), a spin box or slider a number.
#include <QList>
#include <QString>
#include <QStringList>

// Positions in the video encoder list.
namespace EncoderIndex {
inline constexpr int Avc = 0;
inline constexpr int Hevc = 1;
inline constexpr int ProRes = 2;
inline constexpr int Theora = 3;
inline constexpr int Vp9 = 4;
inline constexpr int Av1 = 5;
inline constexpr int Muxing = 6; // the video stream copied
} // namespace EncoderIndex

// ---- video ----

// What libx264 and libx265 (and the hardware encoders of AVC and HEVC) take
// alike. Rate-control indices: 0 constant rate factor, 1 average bitrate,
// 2 target bitrate in two passes, 3 constant quantizer; the hardware list
// has the first three in the order constant quantizer, average, two passes.
struct X26xOptions
{
    bool hardware = false;
    QString hardwareEntry; // item text of the hardware encoder list ("NVENC", ...)
    int hardwareMode = 0;
    int mode = 0;
    int crf = 0;
    double bitrate = 0; // kbit/s
    int quantizer = 0;
    bool tuneOn = false;
    QString tune; // item text
    bool presetOn = false;
    QString preset; // item text
    bool profileOn = false;
    int profileIndex = 0;
    QString profile; // its item text
    QString level;   // item text ("Unlimited", "5.1", ...)
    int depth = 0;   // bit depth index: 0 8-bit, 1 10-bit, 2 12-bit
    QString depthName; // its item text
    int sampling = 0;  // 0 4:2:0, 1 4:2:2, 2 4:4:4
    bool refsOn = false;
    int refs = 0;
    bool bframesOn = false;
    int bframes = 0;
};

struct AvcOptions : X26xOptions
{
    int entropy = 0; // 0 CABAC, 1 CAVLC
};

struct HevcOptions : X26xOptions
{
    bool fastFirstPass = false;
    int tier = 0; // 0 High, 1 Main
};

// HDR10 and HDR10+ signalling and Dolby Vision metadata of software HEVC.
struct HdrOptions
{
    bool metadataOn = false;
    QString masterDisplay;
    int maxCll = 0;
    int maxFall = 0;
    QString dynamicMetadataFile; // HDR10+ JSON, empty for none
    bool coloursOn = false;
    QString matrix; // item texts of the colour description lists
    QString transfer;
    QString primaries;
    QString range;
    bool dolbyVisionOn = false;
    QString rpuFile;
    QString dolbyVisionProfile; // item text ("5", "8.1", ...)
};

struct ProResOptions
{
    int profile = 0; // 0 "422 Proxy" ... 5 "4444 XQ"
    bool coloursOn = false;
    QString matrix; // item texts
    QString transfer;
    QString primaries;
};

struct TheoraOptions
{
    int mode = 0; // 0 average bitrate, 1 constant quality
    int bitrate = 0;
    int quality = 0;
};

struct Vp9Options
{
    QString speed; // item text ("Good", "Best")
    int mode = 0;  // 0 constant rate factor, 1 average bitrate, 2 two passes
    int crf = 0;
    double bitrate = 0;
    int profile = 0;
    int depth = 0;    // 0 10-bit, 1 12-bit, 2 8-bit
    int sampling = 0; // 0 4:2:2, 1 4:4:4, 2 4:2:0
};

struct Av1Options
{
    int mode = 0; // 0 constant rate factor, 1 average bitrate
    int crf = 0;
    double bitrate = 0;
    int depth = 0; // 0 8-bit, 1 10-bit
};

struct VideoOptions
{
    int encoder = EncoderIndex::Avc;
    QString encoderName; // item text of the encoder list
    AvcOptions avc;
    HevcOptions hevc;
    HdrOptions hdr;
    ProResOptions proRes;
    TheoraOptions theora;
    Vp9Options vp9;
    Av1Options av1;
};

// ---- FFmpeg filters ----

struct FilterOptions
{
    bool deinterlace = false;
    bool cropOn = false; // the crop is given on the source's picture
    int cropWidth = 0;
    int cropHeight = 0;
    int cropLeft = 0;
    int cropTop = 0;
    bool resizeOn = false;
    int width = 0;
    int height = 0;
    bool scalerOn = false;
    QString scaler; // item text ("Lanczos", ...)
    bool rotateOn = false;
    int angle = 0; // 0 0°, 1 90°, 2 180°, 3 270°
    bool noAutoRotate = false;
    bool flipOn = false;
    int flip = 0; // 0 horizontally, 1 vertically
    bool sharpenOn = false;
    int sharpenSize = 0;   // 0 3x3, 1 5x5, 2 7x7
    int sharpenAmount = 0; // 0 very low ... 4 highest
};

// ---- AI filters of the script ----

struct InterpolationOptions
{
    bool on = false;
    int tool = 0;    // 0 the built-in AI tool, 1 RIFE, 2 SVPFlow
    int backend = 0; // 0 CUDA, 1 Vulkan
    int gpu = 0;     // adapter index
    QString gpuName; // its item text ("NVIDIA GeForce ...")
    int threadsIndex = 0; // GPU thread list index (1 thread at 0)
    double outputRate = 0;
    bool sceneChange = false;
    double sceneThreshold = 0;
    int aiModel = 0;          // the AI tool's model: 0 "Fastest", 1 "Fast", 2 "Slow"
    QString rifeCudaModel;    // item text ("v4.0", "v4.6")
    int rifeVulkanModel = 0;  // 0 "v1.8" ... 5 "v4.6"
    bool ownSvpParams = false; // SVPFlow with the user's own parameter texts
    QString svpSuper;
    QString svpAnalyse;
    QString svpSmooth;
    bool svpGpu = false;
    int svpShader = 0;
    int svpMask = 0;
    int svpSceneMode = 0;
};

struct UpscalingOptions
{
    bool on = false;
    int tool = 0;  // 0 Waifu2x, 1 RealSR
    int model = 0; // Waifu2x model: 0 to 2 enlarge twice, 3 "DeNoise Only"
    int gpu = 0;
    QString gpuName; // its item text
    int threadsIndex = 0;
    int noiseIndex = 0; // 0 "None" ... 4 "Highest"
    int precisionIndex = 0; // 0 fp32, 1 fp16
    bool tta = false;
    int width = 0; // the size the scale filter reaches
    int height = 0;
    bool dualGpu = false; // even frames on gpu1, odd frames on gpu2
    int gpu1 = 0;
    int gpu2 = 0;
};

// The colour converter of the script: input and output properties as the
// lists name them ("BT709", ...).
struct ColourOptions
{
    bool on = false;
    QString inMatrix;
    QString inTransfer;
    QString inPrimaries;
    QString outMatrix;
    QString outTransfer;
    QString outPrimaries;
};

struct AiOptions
{
    InterpolationOptions interpolation;
    UpscalingOptions upscaling;
    bool antiAliasing = false;
    ColourOptions colours;
};

// ---- audio and subtitle tracks ----

// One row of a track queue: what both kinds of track have.
struct TrackRow
{
    QString input; // ffmpeg input number of the track's file, as text
    bool hasTitle = false;
    QString title;
    bool hasLanguage = false;
    QString language;
    bool encode = false;
    QString codec; // encoder text, may carry options ("truehd -strict -2")
    // The codec the queue row shows: the encoder item's text for an encoded
    // track, the source stream's codec text for a copied one; empty for a
    // row the queue does not describe.
    QString shownCodec;
};

// One row of the audio track queue.
struct AudioTrackRow : TrackRow
{
    int bitrate = 0; // kbit/s
    int quality = 0;
    QString downmix; // channel count text, "0" for none
    QString sourceCodec; // the probed codec of the source stream ("TrueHD")
};

// One row of the subtitle track queue.
using SubtitleTrackRow = TrackRow;

struct TrackOptions
{
    bool audioOn = false;
    int audioMode = 0; // 0 passthrough, 1 encode (the track queue)
    QString audioEncoder; // item text of the audio encoder list ("AAC", ...)
    bool subtitlesOn = false;
    int subtitleMode = 0; // 0 passthrough, 1 auto encode, 2 encode (the track queue)
    bool keepChapters = false;
    // One entry per queue row, in row order.
    QList<AudioTrackRow> audioRows;
    QList<SubtitleTrackRow> subtitleRows;
    // The source files of the queued tracks in order of first use: a
    // track's input number names its file's place here.
    QStringList extraInputs;
    // One entry per run of adjacent rows from one file: the rows' stream
    // numbers in that file.
    QList<QList<int>> audioSources;
    QList<QList<int>> subtitleSources;
};

// ---- the job's files ----

struct PathOptions
{
    QString input;  // the source line
    QString output; // the output line without the container; a folder in batch mode
    bool batch = false;
    QStringList batchFiles; // the video files of the batch folder
};

struct JobOptions
{
    VideoOptions video;
    FilterOptions filters;
    AiOptions ai;
    TrackOptions tracks;
    PathOptions paths;
};

// ---- values the options decide ----

bool isMuxing(const JobOptions &o);
// "Target bitrate (2 pass)" in the rate-control list in use for AVC, HEVC
// or VP9.
bool isTwoPass(const JobOptions &o);
// Audio in "Encode" mode: the tracks of the audio queue.
bool encodesAudioTracks(const JobOptions &o);
// Subtitles in "Encode" mode: the tracks of the subtitle queue.
bool encodesSubtitleTracks(const JobOptions &o);
