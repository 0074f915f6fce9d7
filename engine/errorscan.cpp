#include "engine/errorscan.h"

#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QRegularExpression>
#include <QStorageInfo>

#include <algorithm>

namespace {

struct ErrorPattern
{
    const char *pattern;
    // A plain word of the pattern: lines without it cannot match, so the
    // expression is not run on them.
    const char *keyword;
    bool fatal;
};

const ErrorPattern kPatterns[kErrorPatternCount] = {
    {"pipe::\\sInvalid\\sdata\\sfound\\swhen\\sprocessing\\sinput", "pipe::", false},
    {"RuntimeError:\\sCUDA\\serror:\\sinvalid\\sdevice\\sordinal", "RuntimeError:", true},
    {"Cannot\\sload\\snvEncodeAPI64\\.dll", "nvEncodeAPI64", true},
    {"Error\\squerying\\sencoder\\sparams:\\sunsupported", "querying", true},
    {"DLL\\samfrt64\\.dll\\sfailed\\sto\\sopen", "amfrt64", true},
    {"gpu_thread\\smust\\sbe\\sbetween\\s([0-9]*)\\sand\\s([0-9]*)", "gpu_thread", true},
    {"vkAllocateMemory\\sfailed", "vkAllocateMemory", true},
    {"vkQueueSubmit\\sfailed", "vkQueueSubmit", true},
    {"not\\senough\\sframes\\sto\\sestimate\\srate;\\sconsider\\sincreasing\\sprobesize", "probesize",
     false},
    {"librife.dll.\\sGetLastError\\(\\)\\sreturned\\s126.\\sThe\\sfile\\syou\\stried\\sto\\sload\\sor"
     "\\sone\\sof\\sits\\sdependencies\\sis\\sprobably\\smissing\\.",
     "librife", true},
    {"\\[h264_nvenc\\s@\\s\\w*\\]\\s[0-9]*\\sbit\\sencode\\snot\\ssupported", "h264_nvenc", true},
    {"The\\spaging\\sfile\\sis\\stoo\\ssmall\\sfor\\sthis\\soperation\\sto\\scomplete", "paging", true},
    {"\\)\\sis\\snot\\ssupported\\sby\\sthe\\sbitstream\\sfilter\\s'hevc_mp4toannexb'.",
     "hevc_mp4toannexb", false},
    {"Failed\\sto\\sallocate\\smemory\\sfor\\splane.\\sOut\\sof\\smemory.", "plane", true},
    {"failed\\sto\\screate\\sGPU\\sinstance", "GPU", true},
    {"lsmas:\\sfailed\\sto\\sconstruct\\sindex.", "lsmas:", true},
    {"CUDA\\serror:\\sinvalid\\sdevice\\sordinal", "ordinal", true},
    {"invalid\\s'gpu_id'", "gpu_id", true},
    {"torch.cuda.OutOfMemoryError:\\sCUDA\\sout\\sof\\smemory.\\sTried\\sto\\sallocate", "torch", true},
    // A write of a tool failed because its disk is full (the output's, the
    // temporary folder's or the data folder's: fullDisksOf tells which);
    // ffmpeg may still end with exit code 0.
    {"No\\sspace\\sleft\\son\\sdevice", "space", true},
    // A write that failed without saying why: x264's and x265's statistics
    // of a first pass, a packet or the trailer of a muxer, the closing of
    // an output, the frame server's writes into the encoder's pipe.
    {"ratecontrol_end:\\sstats\\sfile\\scould\\snot\\sbe\\swritten\\sto", "ratecontrol_end", false},
    {"RatecontrolEnd:\\sstats\\sfile\\swrite\\sfailure", "RatecontrolEnd", false},
    {"av_interleaved_write_frame\\(\\):\\s", "av_interleaved_write_frame", false},
    {"Error\\swriting\\strailer\\sof\\s", "trailer", false},
    {"Error\\sclosing\\sfile\\s", "closing", false},
    {"fwrite\\(\\)\\scall\\sfailed", "fwrite", false},
};

enum : int {
    ThreadRangePattern = 5,
    PipePattern = 0,
    FrameRatePattern = 8,
    RpuPattern = 12,
    FirstWritePattern = 20, // the write failures, to the last pattern
};

// The flag of each fatal pattern; the pipe, frame-rate and RPU patterns are
// published on their own.
bool ErrorState::*const kFatalFlags[kErrorPatternCount] = {
    nullptr,
    &ErrorState::cudaRuntimeError,
    &ErrorState::nvencDriversMissing,
    &ErrorState::quickSyncDriversMissing,
    &ErrorState::amfDriversMissing,
    &ErrorState::gpuThreadsOutOfRange,
    &ErrorState::vulkanAllocFailed,
    &ErrorState::vulkanQueueSubmitFailed,
    nullptr,
    &ErrorState::ncnnLoadFailed,
    &ErrorState::nvencBitDepthUnsupported,
    &ErrorState::pagingFileTooSmall,
    nullptr,
    &ErrorState::planeAllocFailed,
    &ErrorState::gpuInstanceFailed,
    &ErrorState::indexCreationFailed,
    &ErrorState::cudaDeviceOrdinalInvalid,
    &ErrorState::gpuIdInvalid,
    &ErrorState::cudaOutOfMemory,
    &ErrorState::noSpaceLeft,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

ErrorState g_state;
QList<QRegularExpression> errorRegexes;
QList<bool> errorHits;
int g_threadsMin = 0;
int g_threadsMax = 0;

void initErrorRegexes()
{
    if (!errorRegexes.isEmpty())
        return;
    for (const ErrorPattern &p : kPatterns)
        errorRegexes << QRegularExpression(QString::fromLatin1(p.pattern));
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

} // namespace

void scanErrors(const QString &line)
{
    if (isDroppedTeeOutput(line)) {
        g_state.previewOutputDropped = true;
        return;
    }
    initErrorRegexes();
    if (errorHits.isEmpty())
        errorHits = QList<bool>(kErrorPatternCount, false);

    bool matched[kErrorPatternCount] = {};
    bool fatalLine = false;
    for (int i = 0; i < kErrorPatternCount; ++i) {
        if (!line.contains(QLatin1String(kPatterns[i].keyword)))
            continue;
        const QRegularExpressionMatch m = errorRegexes.at(i).match(line);
        if (!m.hasMatch())
            continue;
        matched[i] = true;
        errorHits[i] = true;
        fatalLine = fatalLine || kPatterns[i].fatal;
        if (i == ThreadRangePattern) {
            g_threadsMin = m.captured(1).toInt();
            g_threadsMax = m.captured(2).toInt();
        }
    }

    if (fatalLine) {
        // A fatal line republishes every fatal hit of the job so far.
        for (int i = 0; i < kErrorPatternCount; ++i) {
            if (kFatalFlags[i])
                g_state.*kFatalFlags[i] = errorHits.at(i);
        }
        g_state.gpuThreadsMin = g_threadsMin;
        g_state.gpuThreadsMax = g_threadsMax;
        g_state.fatalErrorFound = true;
    } else if (matched[PipePattern]) {
        g_state.invalidPipeData = errorHits.at(PipePattern);
    }
    if (matched[FrameRatePattern])
        g_state.frameRateEstimateFailed = errorHits.at(FrameRatePattern);
    if (matched[RpuPattern])
        g_state.dolbyVisionRpuError = errorHits.at(RpuPattern);
    for (int i = FirstWritePattern; i < kErrorPatternCount; ++i)
        g_state.writeFailed = g_state.writeFailed || matched[i];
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
