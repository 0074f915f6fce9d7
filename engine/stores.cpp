/*
 * Keeps what probing found in five file-scope variables, filled by setters and append calls and
 * read back by index. The lists of one record run in parallel: entry i belongs to the same stream
 * only as long as each stream adds one value to each per-stream list, even when a value is
 * unknown. Nothing here enforces that, so the callers keep the lists aligned, both when they add
 * and when they remove.
 */
#include "engine/stores.h"

namespace {

SourceVideoInfo g_video;
SourceAudioStreams g_audio;
SourceSubtitleStreams g_subtitles;
BatchFileInfo g_batch;
QStringList g_vulkanDevices;

// Bounds-checked read behind the indexed getters. An index outside the list gives an empty text, 0
// or a default Duration, so a caller cannot tell a missing width from a stored 0.
template<typename T>
T entry(const QList<T> &list, int i)
{
    return (i >= 0 && i < list.size()) ? list.at(i) : T();
}

// An index outside the list is ignored. Later entries move down by one, so dropping a batch entry
// takes the same index in each per-stream list, and dropping several is simplest from the highest
// index down: after removing 1, the old entry 2 answers to 1.
template<typename T>
void removeEntry(QList<T> &list, int i)
{
    if (i >= 0 && i < list.size())
        list.removeAt(i);
}

} // namespace

// ---- SourceVideoInfo ----
QString videoCodec() { return g_video.codec; }
void setVideoCodec(const QString &value) { g_video.codec = value; }
Duration videoDuration() { return g_video.duration; }
void setVideoDuration(const Duration &value) { g_video.duration = value; }
QString videoDurationText() { return g_video.durationText; }
// Text and Duration are stored separately and neither is derived from the other, so a caller that
// changes one has to set the other too. The same goes for the resolution text against width and
// height.
void setVideoDurationText(const QString &value) { g_video.durationText = value; }
QString videoResolution() { return g_video.resolution; }
void setVideoResolution(const QString &value) { g_video.resolution = value; }
int videoWidth() { return g_video.width; }
void setVideoWidth(int value) { g_video.width = value; }
int videoHeight() { return g_video.height; }
void setVideoHeight(int value) { g_video.height = value; }
QString videoBitrate() { return g_video.bitrate; }
void setVideoBitrate(const QString &value) { g_video.bitrate = value; }
QString videoChromaBitDepth() { return g_video.chromaBitDepth; }
void setVideoChromaBitDepth(const QString &value) { g_video.chromaBitDepth = value; }
QString videoColorMatrix() { return g_video.colorMatrix; }
void setVideoColorMatrix(const QString &value) { g_video.colorMatrix = value; }
QString videoColorTransfer() { return g_video.colorTransfer; }
void setVideoColorTransfer(const QString &value) { g_video.colorTransfer = value; }
QString videoColorPrimaries() { return g_video.colorPrimaries; }
void setVideoColorPrimaries(const QString &value) { g_video.colorPrimaries = value; }
QString videoFrameRate() { return g_video.frameRate; }
void setVideoFrameRate(const QString &value) { g_video.frameRate = value; }

// The texts are empty at program start and become "?" only through this call, so run it before a
// probe if unread fields are to show as "?". That text is no number, so expectedFrames() returns 0
// for such a frame rate.
void resetVideoInfo()
{
    const QString none = QStringLiteral("?");
    g_video.codec = none;
    g_video.durationText = none;
    g_video.resolution = none;
    g_video.bitrate = none;
    g_video.chromaBitDepth = none;
    g_video.colorMatrix = none;
    g_video.colorTransfer = none;
    g_video.colorPrimaries = none;
    g_video.frameRate = none;
    g_video.duration = Duration::fromMSecs(0);
    g_video.width = 0;
    g_video.height = 0;
}

// ---- SourceAudioStreams ----
int audioStreamCount() { return g_audio.streamCount; }
// The count is a counter of its own, not the size of a list. With a count of 2 but one language
// added, audioStreamLanguage(1) returns an empty text.
void incAudioStreamCount() { ++g_audio.streamCount; }
QString audioStreamCodec(int i) { return entry(g_audio.codec, i); }
void addAudioStreamCodec(const QString &value) { g_audio.codec.append(value); }
QString audioStreamLanguage(int i) { return entry(g_audio.language, i); }
void addAudioStreamLanguage(const QString &value) { g_audio.language.append(value); }
QString audioStreamSampleRate(int i) { return entry(g_audio.sampleRate, i); }
void addAudioStreamSampleRate(const QString &value) { g_audio.sampleRate.append(value); }
QString audioStreamChannels(int i) { return entry(g_audio.channels, i); }
void addAudioStreamChannels(const QString &value) { g_audio.channels.append(value); }
void addAudioStreamIndex(const QString &value) { g_audio.streamIndex.append(value); }

void clearAudioStreams()
{
    // Assigning a fresh record resets the counter together with the lists, so the two cannot drift
    // apart here, and a field added to the struct later is covered too.
    g_audio = SourceAudioStreams();
}

// ---- SourceSubtitleStreams ----
int subtitleStreamCount() { return g_subtitles.streamCount; }
void incSubtitleStreamCount() { ++g_subtitles.streamCount; }
bool inputHasChapters() { return g_subtitles.hasChapters; }
void setInputHasChapters(bool value) { g_subtitles.hasChapters = value; }
QString subtitleStreamLanguage(int i) { return entry(g_subtitles.language, i); }
void addSubtitleStreamLanguage(const QString &value) { g_subtitles.language.append(value); }
QString subtitleStreamIndex(int i) { return entry(g_subtitles.streamIndex, i); }
void addSubtitleStreamIndex(const QString &value) { g_subtitles.streamIndex.append(value); }
QString subtitleStreamCodec(int i) { return entry(g_subtitles.codec, i); }
void addSubtitleStreamCodec(const QString &value) { g_subtitles.codec.append(value); }

void clearSubtitleStreams()
{
    g_subtitles = SourceSubtitleStreams();
}

void clearSubtitleStreamLists()
{
    // The flag has to be saved before the assignment, which sets it to false. It must outlive the
    // lists because addOutput() in videoargs.cpp still asks inputHasChapters() when it decides
    // whether to drop the chapters.
    const bool chapters = g_subtitles.hasChapters;
    g_subtitles = SourceSubtitleStreams();
    g_subtitles.hasChapters = chapters;
}

// ---- BatchFileInfo ----
int batchCount() { return int(g_batch.codec.size()); }
QString batchCodec(int i) { return entry(g_batch.codec, i); }
void addBatchCodec(const QString &value) { g_batch.codec.append(value); }
// batchCount() is the size of this list, so it falls as soon as the codec goes, while the other
// lists still hold the entry. Take the count beforehand if it bounds the remaining removals.
void removeBatchCodec(int i) { removeEntry(g_batch.codec, i); }
QString batchColorMatrix(int i) { return entry(g_batch.colorMatrix, i); }
void addBatchColorMatrix(const QString &value) { g_batch.colorMatrix.append(value); }
void removeBatchColorMatrix(int i) { removeEntry(g_batch.colorMatrix, i); }
QString batchColorTransfer(int i) { return entry(g_batch.colorTransfer, i); }
void addBatchColorTransfer(const QString &value) { g_batch.colorTransfer.append(value); }
void removeBatchColorTransfer(int i) { removeEntry(g_batch.colorTransfer, i); }
QString batchColorPrimaries(int i) { return entry(g_batch.colorPrimaries, i); }
void addBatchColorPrimaries(const QString &value) { g_batch.colorPrimaries.append(value); }
void removeBatchColorPrimaries(int i) { removeEntry(g_batch.colorPrimaries, i); }
int batchWidth(int i) { return entry(g_batch.width, i); }
void addBatchWidth(int value) { g_batch.width.append(value); }
void removeBatchWidth(int i) { removeEntry(g_batch.width, i); }
int batchHeight(int i) { return entry(g_batch.height, i); }
void addBatchHeight(int value) { g_batch.height.append(value); }
void removeBatchHeight(int i) { removeEntry(g_batch.height, i); }
Duration batchDuration(int i) { return entry(g_batch.duration, i); }
void addBatchDuration(const Duration &value) { g_batch.duration.append(value); }
void removeBatchDuration(int i) { removeEntry(g_batch.duration, i); }
QString batchFrameRate(int i) { return entry(g_batch.frameRate, i); }
void addBatchFrameRate(const QString &value) { g_batch.frameRate.append(value); }
void removeBatchFrameRate(int i) { removeEntry(g_batch.frameRate, i); }
QString batchChromaBitDepth(int i) { return entry(g_batch.chromaBitDepth, i); }
void addBatchChromaBitDepth(const QString &value) { g_batch.chromaBitDepth.append(value); }
void removeBatchChromaBitDepth(int i) { removeEntry(g_batch.chromaBitDepth, i); }
int batchAudioStreams(int i) { return entry(g_batch.audioStreams, i); }
void addBatchAudioStreams(int value) { g_batch.audioStreams.append(value); }
// Indexed by file taken, whereas the other batch lists are indexed by video stream.
void removeBatchAudioStreams(int i) { removeEntry(g_batch.audioStreams, i); }

void clearBatchInfo()
{
    g_batch = BatchFileInfo();
}

// ---- VulkanDevices ----
int vulkanDeviceCount() { return int(g_vulkanDevices.size()); }
QString vulkanDeviceName(int i) { return entry(g_vulkanDevices, i); }
// Names are appended without a check for duplicates, so two equal GPUs keep separate indexes.
// Clear the list before a new device check, or its names follow the old ones.
void addVulkanDevice(const QString &name) { g_vulkanDevices.append(name); }
void clearVulkanDevices() { g_vulkanDevices.clear(); }
