#include "engine/errorscan.h"

#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QRegularExpression>
#include <QStorageInfo>

#include <algorithm>
#include <iterator>

namespace {

constexpr FailureKind Fatal = FailureKind::Fatal;
constexpr FailureKind Write = FailureKind::Write;
constexpr FailureKind Own = FailureKind::Own;
constexpr FailureKind OwnUnlessFatal = FailureKind::OwnUnlessFatal;

// The recognised failures: one row each (a failure with two wordings is two
// rows with the same flag). A fatal failure is reported at the end of the
// run by its flag (the reports of queue/encodefinished.cpp).
// clang-format off
constexpr RecognisedFailure kFailures[] = {
    {&ErrorState::invalidPipeData,          OwnUnlessFatal, "pipe::",                     "pipe::\\sInvalid\\sdata\\sfound\\swhen\\sprocessing\\sinput"},
    {&ErrorState::cudaRuntimeError,         Fatal,          "RuntimeError:",              "RuntimeError:\\sCUDA\\serror:\\sinvalid\\sdevice\\sordinal"},
    {&ErrorState::nvencDriversMissing,      Fatal,          "nvEncodeAPI64",              "Cannot\\sload\\snvEncodeAPI64\\.dll"},
    {&ErrorState::quickSyncDriversMissing,  Fatal,          "querying",                   "Error\\squerying\\sencoder\\sparams:\\sunsupported"},
    {&ErrorState::amfDriversMissing,        Fatal,          "amfrt64",                    "DLL\\samfrt64\\.dll\\sfailed\\sto\\sopen"},
    // The pattern's two numbers are the thread range the filter allows.
    {&ErrorState::gpuThreadsOutOfRange,     Fatal,          "gpu_thread",                 "gpu_thread\\smust\\sbe\\sbetween\\s([0-9]*)\\sand\\s([0-9]*)"},
    {&ErrorState::vulkanAllocFailed,        Fatal,          "vkAllocateMemory",           "vkAllocateMemory\\sfailed"},
    {&ErrorState::vulkanQueueSubmitFailed,  Fatal,          "vkQueueSubmit",              "vkQueueSubmit\\sfailed"},
    {&ErrorState::frameRateEstimateFailed,  Own,            "probesize",                  "not\\senough\\sframes\\sto\\sestimate\\srate;\\sconsider\\sincreasing\\sprobesize"},
    {&ErrorState::ncnnLoadFailed,           Fatal,          "librife",                    "librife.dll.\\sGetLastError\\(\\)\\sreturned\\s126.\\sThe\\sfile\\syou\\stried\\sto\\sload\\sor\\sone\\sof\\sits\\sdependencies\\sis\\sprobably\\smissing\\."},
    {&ErrorState::nvencBitDepthUnsupported, Fatal,          "h264_nvenc",                 "\\[h264_nvenc\\s@\\s\\w*\\]\\s[0-9]*\\sbit\\sencode\\snot\\ssupported"},
    {&ErrorState::pagingFileTooSmall,       Fatal,          "paging",                     "The\\spaging\\sfile\\sis\\stoo\\ssmall\\sfor\\sthis\\soperation\\sto\\scomplete"},
    // The RPU extraction's bitstream filter refuses the source's codec.
    {&ErrorState::dolbyVisionRpuError,      Own,            "hevc_mp4toannexb",           "\\)\\sis\\snot\\ssupported\\sby\\sthe\\sbitstream\\sfilter\\s'hevc_mp4toannexb'."},
    {&ErrorState::planeAllocFailed,         Fatal,          "plane",                      "Failed\\sto\\sallocate\\smemory\\sfor\\splane.\\sOut\\sof\\smemory."},
    {&ErrorState::gpuInstanceFailed,        Fatal,          "GPU",                        "failed\\sto\\screate\\sGPU\\sinstance"},
    {&ErrorState::indexCreationFailed,      Fatal,          "lsmas:",                     "lsmas:\\sfailed\\sto\\sconstruct\\sindex."},
    {&ErrorState::cudaDeviceOrdinalInvalid, Fatal,          "ordinal",                    "CUDA\\serror:\\sinvalid\\sdevice\\sordinal"},
    {&ErrorState::gpuIdInvalid,             Fatal,          "gpu_id",                     "invalid\\s'gpu_id'"},
    {&ErrorState::cudaOutOfMemory,          Fatal,          "torch",                      "torch.cuda.OutOfMemoryError:\\sCUDA\\sout\\sof\\smemory.\\sTried\\sto\\sallocate"},
    // A write of a tool failed because its disk is full (the output's, the
    // temporary folder's or the data folder's: fullDisksOf tells which);
    // ffmpeg may still end with exit code 0.
    {&ErrorState::noSpaceLeft,              Fatal,          "space",                      "No\\sspace\\sleft\\son\\sdevice"},
    // A write that failed without saying why: x264's and x265's statistics
    // of a first pass, a packet or the trailer of a muxer, the closing of
    // an output, the frame server's writes into the encoder's pipe.
    {&ErrorState::writeFailed,              Write,          "ratecontrol_end",            "ratecontrol_end:\\sstats\\sfile\\scould\\snot\\sbe\\swritten\\sto"},
    {&ErrorState::writeFailed,              Write,          "RatecontrolEnd",             "RatecontrolEnd:\\sstats\\sfile\\swrite\\sfailure"},
    {&ErrorState::writeFailed,              Write,          "av_interleaved_write_frame", "av_interleaved_write_frame\\(\\):\\s"},
    {&ErrorState::writeFailed,              Write,          "trailer",                    "Error\\swriting\\strailer\\sof\\s"},
    {&ErrorState::writeFailed,              Write,          "closing",                    "Error\\sclosing\\sfile\\s"},
    {&ErrorState::writeFailed,              Write,          "fwrite",                     "fwrite\\(\\)\\scall\\sfailed"},
};
// clang-format on

constexpr int kFailureCount = int(std::size(kFailures));

static_assert(failuretable::wellFormedTable(kFailures, kFailureCount),
              "a row of kFailures is malformed (see failuretable::wellFormedRow)");

ErrorState g_state;
QList<QRegularExpression> errorRegexes;
QList<bool> errorHits;
int g_threadsMin = 0;
int g_threadsMax = 0;

void initErrorRegexes()
{
    if (!errorRegexes.isEmpty())
        return;
    for (const RecognisedFailure &failure : kFailures)
        errorRegexes << QRegularExpression(QString::fromLatin1(failure.pattern));
}

// ffmpeg's tee muxer reports an output that failed and that the run goes on
// without (the live preview's frames): "[tee @ 0x...] Slave muxer #0 failed:
// No space left on device, continuing with 1/2 slaves." Its reason is no
// failure of the run.
bool isDroppedTeeOutput(const QString &line)
{
    return line.startsWith(QLatin1String("[tee @ ")) && line.contains(QLatin1String("Slave muxer #"))
           && line.contains(QLatin1String(", continuing with "));
}

// A fatal line republishes every fatal failure of the job so far, with the
// thread range captured last.
void publishFatalHits()
{
    for (const RecognisedFailure &failure : kFailures) {
        if (failure.kind == Fatal)
            g_state.*failure.flag = false;
    }
    for (int i = 0; i < kFailureCount; ++i) {
        if (kFailures[i].kind == Fatal && errorHits.at(i))
            g_state.*kFailures[i].flag = true;
    }
    g_state.gpuThreadsMin = g_threadsMin;
    g_state.gpuThreadsMax = g_threadsMax;
    g_state.fatalErrorFound = true;
}

} // namespace

QList<RecognisedFailure> recognisedFailures()
{
    return QList<RecognisedFailure>(std::begin(kFailures), std::end(kFailures));
}

void scanErrors(const QString &line)
{
    if (isDroppedTeeOutput(line)) {
        g_state.previewOutputDropped = true;
        return;
    }
    initErrorRegexes();
    if (errorHits.isEmpty())
        errorHits = QList<bool>(kFailureCount, false);

    bool matched[kFailureCount] = {};
    bool fatalLine = false;
    for (int i = 0; i < kFailureCount; ++i) {
        const RecognisedFailure &failure = kFailures[i];
        if (!line.contains(QLatin1String(failure.keyword)))
            continue;
        const QRegularExpressionMatch m = errorRegexes.at(i).match(line);
        if (!m.hasMatch())
            continue;
        matched[i] = true;
        errorHits[i] = true;
        fatalLine = fatalLine || failure.kind == Fatal;
        if (failure.flag == &ErrorState::gpuThreadsOutOfRange) {
            g_threadsMin = m.captured(1).toInt();
            g_threadsMax = m.captured(2).toInt();
        }
    }

    if (fatalLine)
        publishFatalHits();
    for (int i = 0; i < kFailureCount; ++i) {
        const RecognisedFailure &failure = kFailures[i];
        if (matched[i] && failure.kind != Fatal && (failure.kind != OwnUnlessFatal || !fatalLine))
            g_state.*failure.flag = true;
    }
}

void clearErrorHits()
{
    errorHits.clear();
}

void resetErrorFlags()
{
    g_state = ErrorState();
}

void clearDolbyVisionRpuError()
{
    g_state.dolbyVisionRpuError = false;
}

ErrorState errorStateSnapshot()
{
    return g_state;
}

#define MORVANTIX_ERROR_FIELD(type, getter, setter) \
    type getter() { return g_state.getter; } \
    void setter(type value) { g_state.getter = value; }

MORVANTIX_ERROR_FIELD(bool, invalidPipeData, setInvalidPipeData)
MORVANTIX_ERROR_FIELD(bool, dolbyVisionRpuError, setDolbyVisionRpuError)
MORVANTIX_ERROR_FIELD(bool, cudaRuntimeError, setCudaRuntimeError)
MORVANTIX_ERROR_FIELD(bool, nvencDriversMissing, setNvencDriversMissing)
MORVANTIX_ERROR_FIELD(bool, quickSyncDriversMissing, setQuickSyncDriversMissing)
MORVANTIX_ERROR_FIELD(bool, amfDriversMissing, setAmfDriversMissing)
MORVANTIX_ERROR_FIELD(bool, gpuThreadsOutOfRange, setGpuThreadsOutOfRange)
MORVANTIX_ERROR_FIELD(bool, vulkanAllocFailed, setVulkanAllocFailed)
MORVANTIX_ERROR_FIELD(bool, vulkanQueueSubmitFailed, setVulkanQueueSubmitFailed)
MORVANTIX_ERROR_FIELD(bool, nvencBitDepthUnsupported, setNvencBitDepthUnsupported)
MORVANTIX_ERROR_FIELD(bool, pagingFileTooSmall, setPagingFileTooSmall)
MORVANTIX_ERROR_FIELD(bool, ncnnLoadFailed, setNcnnLoadFailed)
MORVANTIX_ERROR_FIELD(bool, fatalErrorFound, setFatalErrorFound)
MORVANTIX_ERROR_FIELD(bool, planeAllocFailed, setPlaneAllocFailed)
MORVANTIX_ERROR_FIELD(bool, gpuInstanceFailed, setGpuInstanceFailed)
MORVANTIX_ERROR_FIELD(bool, indexCreationFailed, setIndexCreationFailed)
MORVANTIX_ERROR_FIELD(bool, cudaDeviceOrdinalInvalid, setCudaDeviceOrdinalInvalid)
MORVANTIX_ERROR_FIELD(bool, gpuIdInvalid, setGpuIdInvalid)
MORVANTIX_ERROR_FIELD(bool, cudaOutOfMemory, setCudaOutOfMemory)
MORVANTIX_ERROR_FIELD(bool, noSpaceLeft, setNoSpaceLeft)
MORVANTIX_ERROR_FIELD(bool, writeFailed, setWriteFailed)
MORVANTIX_ERROR_FIELD(bool, previewOutputDropped, setPreviewOutputDropped)
MORVANTIX_ERROR_FIELD(int, gpuThreadsMin, setGpuThreadsMin)
MORVANTIX_ERROR_FIELD(int, gpuThreadsMax, setGpuThreadsMax)

#undef MORVANTIX_ERROR_FIELD

void setFrameRateEstimateFailed(bool value)
{
    g_state.frameRateEstimateFailed = value;
}

QList<FullDisk> fullDisksOf(const QList<JobPlace> &places)
{
    // A write that failed for want of room took what was left: a disk
    // with less than this is full. A disk with more has had room made on
    // it since, or was not the one.
    constexpr qint64 fullBelow = 1024 * 1024;
    QList<FullDisk> disks;
    for (const JobPlace &place : places) {
        // A file that is not there (yet) is on the disk of its folder.
        QFileInfo info(place.path);
        while (!info.exists() && !info.isRoot() && info.absolutePath() != info.absoluteFilePath())
            info = QFileInfo(info.absolutePath());
        const QStorageInfo storage(info.absoluteFilePath());
        if (!storage.isValid() || !storage.isReady() || storage.bytesAvailable() >= fullBelow)
            continue;
        const QString root = QDir::toNativeSeparators(storage.rootPath());
        auto disk = std::find_if(disks.begin(), disks.end(),
                                 [&](const FullDisk &d) { return d.root == root; });
        if (disk == disks.end())
            disks.append(FullDisk{root, {place.name}});
        else if (!disk->places.contains(place.name))
            disk->places.append(place.name);
    }
    return disks;
}

void takeWriteFailureAsNoSpace()
{
    if (!g_state.writeFailed)
        return;
    g_state.noSpaceLeft = true;
    g_state.fatalErrorFound = true;
}
