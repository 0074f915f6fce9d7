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
//
// The positions that code compares or sets have names, one namespace per
// list beside the field that holds it, in the order the form's list shows
// its items (a list whose position only picks an entry of a table in that
// order, or is itself the tool's number, has none).
#include <QList>
#include <QString>
#include <QStringList>

// Positions in the video encoder list (VideoEncDD).
namespace EncoderIndex {
enum : int {
    Avc = 0,
    Hevc = 1,
    ProRes = 2,
    Theora = 3,
    Vp9 = 4,
    Av1 = 5,
    Muxing = 6, // the video stream copied
};
} // namespace EncoderIndex

// ---- video ----

// Positions in the software rate-control lists of AVC and HEVC
// (EncodeMode264DD, EncodeMode265DD: X26xOptions::mode).
namespace X26xRate {
enum : int {
    Crf = 0,            // "Constant rate factor (1 pass)"
    AverageBitrate = 1, // "Average bitrate (1 pass)"
    TwoPass = 2,        // "Target bitrate (2 pass)"
    Quantizer = 3,      // "Constant quantizer (1 pass)"
};
} // namespace X26xRate

// Positions in the hardware rate-control lists (EncodeMode264HWDD,
// EncodeMode265HWDD: X26xOptions::hardwareMode).
namespace HardwareRate {
enum : int {
    Quantizer = 0,      // "Constant quantizer (1 pass)"
    AverageBitrate = 1, // "Average bitrate (1 pass)"
    TwoPass = 2,        // "Target bitrate (2 pass)"
};
} // namespace HardwareRate

// Positions in the AVC profile list (Profile264DD: X26xOptions::profileIndex).
namespace AvcProfile {
enum : int {
    Baseline = 0,
    Main = 1,
    High = 2,
    High10 = 3,
    High422 = 4, // "High 4:2:2"
};
} // namespace AvcProfile

// Positions in the HEVC profile list (Profile265DD: X26xOptions::profileIndex).
namespace HevcProfile {
enum : int {
    Main = 0,
    Main10 = 1,
    Main12 = 2,
    Main444 = 3, // "Main 4:4:4"
};
} // namespace HevcProfile

// Positions in the bit-depth lists of AVC and HEVC (BitDepth264DD,
// BitDepth265DD: X26xOptions::depth); only HEVC offers 12 bits.
namespace X26xDepth {
enum : int {
    EightBit = 0,
    TenBit = 1,
    TwelveBit = 2,
};
} // namespace X26xDepth

// Positions in the chroma sampling lists of AVC and HEVC (ColorSpace264DD,
// ColorSpace265DD: X26xOptions::sampling); only HEVC offers 4:4:4.
namespace X26xSampling {
enum : int {
    Yuv420 = 0,
    Yuv422 = 1,
    Yuv444 = 2,
};
} // namespace X26xSampling

// What libx264 and libx265 (and the hardware encoders of AVC and HEVC) take
// alike.
struct X26xOptions
{
    bool hardware = false;
    QString hardwareEntry; // item text of the hardware encoder list ("NVENC", ...)
    int hardwareMode = HardwareRate::Quantizer;
    int mode = X26xRate::Crf;
    int crf = 0;
    double bitrate = 0; // kbit/s
    int quantizer = 0;
    bool tuneOn = false;
    QString tune; // item text
    bool presetOn = false;
    QString preset; // item text
    bool profileOn = false;
    int profileIndex = 0; // AvcProfile or HevcProfile
    QString profile;      // its item text
    QString level;        // item text ("Unlimited", "5.1", ...)
    int depth = X26xDepth::EightBit;
    QString depthName; // its item text
    int sampling = X26xSampling::Yuv420;
    bool refsOn = false;
    int refs = 0;
    bool bframesOn = false;
    int bframes = 0;
};

// Positions in the AVC entropy coder list (EntropyCode264DD).
namespace AvcEntropy {
enum : int {
    Cabac = 0,
    Cavlc = 1,
};
} // namespace AvcEntropy

struct AvcOptions : X26xOptions
{
    int entropy = AvcEntropy::Cabac;
};

// Positions in the HEVC tier list (Tier265DD).
namespace HevcTier {
enum : int {
    High = 0,
    Main = 1,
};
} // namespace HevcTier

struct HevcOptions : X26xOptions
{
    bool fastFirstPass = false;
    int tier = HevcTier::High;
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

// Positions in the ProRes profile list (ProfileDD); the position is also
// the encoder's profile number.
namespace ProResProfile {
enum : int {
    Proxy422 = 0,  // "422 Proxy"
    Lt422 = 1,     // "422 LT"
    Plain422 = 2,  // "422"
    Hq422 = 3,     // "422 HQ"
    Plain4444 = 4, // "4444"
    Xq4444 = 5,    // "4444 XQ"
};
} // namespace ProResProfile

struct ProResOptions
{
    int profile = ProResProfile::Proxy422;
    bool coloursOn = false;
    QString matrix; // item texts
    QString transfer;
    QString primaries;
};

// Positions in the Theora rate-control list (EncodeModeTDD).
namespace TheoraRate {
enum : int {
    AverageBitrate = 0, // "Average bitrate (1 pass)"
    Quality = 1,        // "Constant Quality (1 pass)"
};
} // namespace TheoraRate

struct TheoraOptions
{
    int mode = TheoraRate::AverageBitrate;
    int bitrate = 0;
    int quality = 0;
};

// Positions in the VP9 rate-control list (EncodeModeVPXDD).
namespace Vp9Rate {
enum : int {
    Crf = 0,            // "Constant rate factor (1 pass)"
    AverageBitrate = 1, // "Average bitrate (1 pass)"
    TwoPass = 2,        // "Target bitrate (2 pass)"
};
} // namespace Vp9Rate

// Positions in the VP9 profile list (ProfileVPXDD); the position is also
// the encoder's profile number.
namespace Vp9Profile {
enum : int {
    Low = 0,     // 8-bit 4:2:0
    Simple = 1,  // 8-bit, 4:2:2 or 4:4:4
    Complex = 2, // 10 or 12 bits, 4:2:0
    Full = 3,    // 10 or 12 bits, 4:2:2 or 4:4:4
};
} // namespace Vp9Profile

// Positions in the VP9 bit-depth and sampling lists (BitDepthVPXDD,
// SampleVPXDD). Each holds its third item ("8-bit", "4:2:0") only while a
// profile fixes the list to it.
namespace Vp9Depth {
enum : int {
    TenBit = 0,
    TwelveBit = 1,
    EightBit = 2,
};
} // namespace Vp9Depth
namespace Vp9Sampling {
enum : int {
    Yuv422 = 0,
    Yuv444 = 1,
    Yuv420 = 2,
};
} // namespace Vp9Sampling

struct Vp9Options
{
    QString speed; // item text ("Good", "Best")
    int mode = Vp9Rate::Crf;
    int crf = 0;
    double bitrate = 0;
    int profile = Vp9Profile::Low;
    int depth = Vp9Depth::TenBit;
    int sampling = Vp9Sampling::Yuv422;
};

// Positions in the AV1 rate-control and bit-depth lists (EncodeModeAV1DD,
// BitDepthAV1DD).
namespace Av1Rate {
enum : int {
    Crf = 0,            // "Constant rate factor (1 pass)"
    AverageBitrate = 1, // "Average bitrate (1 pass)"
};
} // namespace Av1Rate
namespace Av1Depth {
enum : int {
    EightBit = 0,
    TenBit = 1,
};
} // namespace Av1Depth

struct Av1Options
{
    int mode = Av1Rate::Crf;
    int crf = 0;
    double bitrate = 0;
    int depth = Av1Depth::EightBit;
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

// Positions in the rotation and flip lists (AngleDD, FlipDD).
namespace Rotation {
enum : int {
    By0 = 0,   // "0°"
    By90 = 1,  // "90°"
    By180 = 2, // "180°"
    By270 = 3, // "270°"
};
} // namespace Rotation
namespace FlipDirection {
enum : int {
    Horizontal = 0,
    Vertical = 1,
};
} // namespace FlipDirection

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
    int angle = Rotation::By0;
    bool noAutoRotate = false;
    bool flipOn = false;
    int flip = FlipDirection::Horizontal;
    bool sharpenOn = false;
    int sharpenSize = 0;   // 0 3x3, 1 5x5, 2 7x7 (the builder's table, in this order)
    int sharpenAmount = 0; // 0 very low ... 4 highest (likewise)
    // The resize box that the aspect lock ("Auto adjust") computes from the
    // other one in the source's aspect ratio; the user cannot type it.
    bool widthDerived = false;
    bool heightDerived = false;
};

// ---- AI filters of the script ----

// Positions in the interpolation tool list (ToolInterpDD).
namespace InterpolationTool {
enum : int {
    BuiltIn = 0, // the built-in AI tool, "Morvantix AI"
    Rife = 1,
    SvpFlow = 2,
};
} // namespace InterpolationTool

// Positions in the graphics back-end list (BackendDD). The third entry is
// the form's "CPU" until start-up removes it, and "OpenCL" while SVPFlow is
// the tool.
namespace InterpolationBackend {
enum : int {
    Cuda = 0,
    Vulkan = 1, // "Vulkan (NCNN)"
    OpenCl = 2,
};
} // namespace InterpolationBackend

// Positions in the model list of the built-in AI tool (ModelInterpDD); it
// offers "Slow" only on Vulkan.
namespace AiModel {
enum : int {
    Fastest = 0,
    Fast = 1,
    Slow = 2,
};
} // namespace AiModel

// Positions in the RIFE model list of the Vulkan back end (RIFEModelVKDD);
// the position is also the plug-in's model number. The models before v4.0
// only double the frame rate.
namespace RifeVulkanModel {
enum : int {
    V1_8 = 0,
    V2_3 = 1,
    V2_4 = 2,
    V3_1 = 3,
    V4_0 = 4,
    V4_6 = 5,
};
} // namespace RifeVulkanModel

struct InterpolationOptions
{
    bool on = false;
    int tool = InterpolationTool::BuiltIn;
    int backend = InterpolationBackend::Cuda;
    int gpu = 0;          // adapter index
    QString gpuName;      // its item text ("NVIDIA GeForce ...")
    int threadsIndex = 0; // GPU thread list index (1 thread at 0)
    double outputRate = 0;
    bool sceneChange = false;
    double sceneThreshold = 0;
    int aiModel = AiModel::Fastest;
    QString rifeCudaModel; // item text ("v4.0", "v4.6")
    int rifeVulkanModel = RifeVulkanModel::V1_8;
    bool ownSvpParams = false; // SVPFlow with the user's own parameter texts
    QString svpSuper;
    QString svpAnalyse;
    QString svpSmooth;
    bool svpGpu = false;
    int svpShader = 0;    // the script's table of algorithms, in the list's order
    int svpMask = 0;      // the script's table of mask areas, in the list's order
    int svpSceneMode = 0; // the plug-in's scene mode number
};

// Positions in the upscaling tool list (ToolUpscaleDD).
namespace UpscalingTool {
enum : int {
    Waifu2x = 0, // "Waifu2x (NCNN)"
    RealSr = 1,  // "RealSR (NCNN)"
};
} // namespace UpscalingTool

// Positions in the Waifu2x model list (ModelUpscaleDD); the models before
// "DeNoise Only" enlarge twice, and their position is the plug-in's model
// number.
namespace Waifu2xModel {
enum : int {
    UpconvAnime = 0, // "Upconv 7 Anime"
    UpconvPhoto = 1, // "Upconv 7 Photo"
    Cunet = 2,       // "Cunet (2D)"
    DenoiseOnly = 3, // "DeNoise Only": the size is kept
};
} // namespace Waifu2xModel

// Positions in the Waifu2x precision list (Precision2xDD).
namespace UpscalingPrecision {
enum : int {
    Fp32 = 0,
    Fp16 = 1,
};
} // namespace UpscalingPrecision

struct UpscalingOptions
{
    bool on = false;
    int tool = UpscalingTool::Waifu2x;
    int model = Waifu2xModel::UpconvAnime;
    int gpu = 0;
    QString gpuName; // its item text
    int threadsIndex = 0;
    int noiseIndex = 0; // 0 "None" ... 4 "Highest": the plug-in's noise level plus 1
    int precisionIndex = UpscalingPrecision::Fp32;
    bool tta = false;
    int width = 0; // the size the scale filter reaches
    int height = 0;
    bool dualGpu = false; // even frames on gpu1, odd frames on gpu2
    int gpu1 = 0;
    int gpu2 = 0;
    // The size box that the aspect lock ("Auto adjust") computes from the
    // other one in the source's aspect ratio; the user cannot type it.
    bool widthDerived = false;
    bool heightDerived = false;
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
    QString downmix;     // channel count text, "0" for none
    QString sourceCodec; // the probed codec of the source stream ("TrueHD")
};

// One row of the subtitle track queue.
using SubtitleTrackRow = TrackRow;

// Positions in the audio and subtitle mode lists (AudioDD, SubtitlesDD).
namespace AudioMode {
enum : int {
    Passthrough = 0,
    Encode = 1, // the tracks of the audio queue
};
} // namespace AudioMode
namespace SubtitleMode {
enum : int {
    Passthrough = 0,
    AutoEncode = 1, // "Auto encode"
    Encode = 2,     // the tracks of the subtitle queue
};
} // namespace SubtitleMode

// Positions in the audio encoder list (AudioEncoderDD: TrackOptions::
// audioEncoder holds the item's text). Each is the row of the encoder table
// (engine/audioencoders.h) at that place; a new item needs a name here only
// where code names its position.
namespace AudioEncoderIndex {
enum : int {
    Aac = 0,
    Mp3 = 1,
    Ac3 = 2,
    Flac = 3,
    Vorbis = 4,
    Opus = 5,
    Dts = 6,
    TrueHd = 7, // "TrueHD"
};
} // namespace AudioEncoderIndex

struct TrackOptions
{
    bool audioOn = false;
    int audioMode = AudioMode::Passthrough;
    QString audioEncoder; // item text of the audio encoder list ("AAC", ...)
    bool subtitlesOn = false;
    int subtitleMode = SubtitleMode::Passthrough;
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
    // The output container with its dot (".mp4"), added to the output line:
    // the current item of the chosen encoder's container list.
    QString container;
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
// Output folder + "\batch_" + the file name of `file` with its extension,
// followed by the container.
QString batchOutputPath(const QString &folder, const QString &file, const QString &container);
// The file a job writes: in batch mode the batch output of file `batchFile`
// of the batch folder, else the output line with the container.
QString outputFile(const PathOptions &paths, int batchFile);
