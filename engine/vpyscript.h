#pragma once
// The VapourSynth script of a job: a small Python program that vspipe runs
// to open the source, apply the AI filters of the job's options
// (interpolation, upscaling, anti-aliasing, colour conversion) and hand the
// frames to ffmpeg. It is assembled line by line in one text buffer. GUI
// thread only.
#include <QString>
#include <QStringList>

struct JobOptions;

namespace VpyScript {
extern QString text; // the script being assembled
} // namespace VpyScript

// Empties the buffer / returns a copy of it.
void clearScript();
QString scriptText();

// A Python str literal (with its double quotes) that holds exactly the text:
// backslash, quote and every character outside printable ASCII are escaped,
// so any file name gives a valid literal and the script stays pure ASCII.
QString pythonStringLiteral(const QString &text);

// ---- append operations: each fills one template and appends it ----

void addVpyHeader();
void addVpyLoadPlugin(const QString &path);
// The source line; the index cache is the job id plus ".lwi" in Python's
// temporary folder.
void addVpySource(const QString &path, const QString &jobId);
void addVpyEdiAa();
void addVpySceneDetect(const QString &thresholdText);
void addVpyResizeToRgbs(const QString &matrix, const QString &transfer, const QString &primaries);
void addVpyResizeOut(const QString &format, const QString &matrix, const QString &transfer,
                     const QString &primaries);
// Placed into the line as format, output properties, input properties.
void addVpyResizeInOut(const QString &format, const QString &inMatrix, const QString &inTransfer,
                       const QString &inPrimaries, const QString &outMatrix, const QString &outTransfer,
                       const QString &outPrimaries);
// With CUDA graphs unless the model is exactly 4.
void addVpyRifeCuda(int gpu, double model, int fpsNum, int fpsDen, double scale, const QString &sc);
void addVpyRifeVulkan(int model, int gpu, int threads, const QString &tta, const QString &uhd,
                      const QString &sc);
void addVpyRifeVulkanFps(int model, int gpu, int threads, int fpsNum, int fpsDen, const QString &tta,
                         const QString &uhd, const QString &sc);
// dual: even frames on gpu1, odd frames on gpu2, interleaved.
void addVpyWaifu2x(int noise, int scale, int model, int gpu, int threads, int precision, bool dual,
                   int gpu1, int gpu2);
void addVpyRealSr(int gpu, int threads, const QString &tta, bool dual, int gpu1, int gpu2);
void addVpySvpCustom(const QString &superText, const QString &analyseText, const QString &smoothText,
                     int fpsNum, int fpsDen);
// gpuSwitch: a text that does or does not contain "True".
void addVpySvpPreset(const QString &gpuSwitch, int gpu, int algorithm, int maskArea, int sceneMode,
                     int fpsNum, int fpsDen);
void addVpySetOutput();

// The upscaling lines of the options' upscaling.
void addVpyUpscaling(const JobOptions &options, int sourceWidth, int sourceHeight);

// A job's script and the warnings for the user log that making it gave, in
// their order.
struct GeneratedScript
{
    QString text;
    QStringList warnings;
};

// The whole script of a job. The colour and frame-rate texts are the probe's
// ("?" when it found none); a colour property the source does not name is
// taken as BT.709 with a warning naming the job.
GeneratedScript buildVpyScript(const JobOptions &options, const QString &inputPath,
                               const QString &colorMatrix, const QString &colorTransfer,
                               const QString &colorPrimaries, const QString &frameRate, int width,
                               int height, const QString &jobId);

// ---- values the script is made of ----

// The factor by which an upscaling tool item (0 Waifu2x, 1 RealSR) with a
// Waifu2x model item enlarges the frames.
int upscalerFactor(int toolIndex, int modelIndex);
// How much the script of the options enlarges the source: the upscaler's
// factor when the script upscales, else 1.
int scriptUpscaleFactor(const JobOptions &options);
// The format of the frames that the script of the options hands to ffmpeg
// ("YUV420P8", ...); empty when the source's frames pass unconverted.
QString scriptFrameFormat(const JobOptions &options);

// The source's colour property as the resize filters name it, or an empty
// text when the probe's text names none that is known.
QString sourceMatrixValue(const QString &probeText);
QString sourceTransferValue(const QString &probeText);
QString sourcePrimariesValue(const QString &probeText);
// A colour list item as the resize filters name it: lower case, "bt" removed.
QString colorItemValue(const QString &itemText);

// The format of the final conversion ("YUV420P8", ...) for the encoder index
// of the codec list and that codec's depth and sampling list indices.
QString vpyOutputFormat(int encoderIndex, int depthIndex, int samplingIndex);

// A rate as a fraction: the "%g" text without its point over 10, 100, 1000 ...
// (59.94 gives 5994/100, 60 gives 60/1).
struct RateFraction
{
    int num = 0;
    int den = 1;
};
RateFraction rateFraction(double rate);
// The largest whole m >= 1 with m x source <= target (1 for a source rate
// that is 0 or less).
int aiMultiplier(double sourceRate, double targetRate);
