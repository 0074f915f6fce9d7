#pragma once
// Process-wide result stores of the engine: what the probe parsers found
// about the main input's video stream, the audio and subtitle streams of the
// last probed source, the probed files of a batch folder and the Vulkan
// devices. Plain file-scope records reached through small accessors; all of
// it runs on the GUI thread. Getters return copies; an index must be valid
// (0 .. count-1), an index outside a list yields a default value.
#include "engine/jobtiming.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>

// ---- SourceVideoInfo: the video stream of the probed main input ----
struct SourceVideoInfo
{
    int width = 0;
    int height = 0;
    QString codec;
    QString durationText;
    QString resolution;
    QString bitrate;
    QString chromaBitDepth;
    QString colorMatrix;
    QString colorTransfer;
    QString colorPrimaries;
    QString frameRate;
    Duration duration; // unknown when the probe printed no usable Duration line
};

QString videoCodec();
void setVideoCodec(const QString &value);
Duration videoDuration();
void setVideoDuration(const Duration &value);
QString videoDurationText();
void setVideoDurationText(const QString &value);
QString videoResolution();
void setVideoResolution(const QString &value);
int videoWidth();
void setVideoWidth(int value);
int videoHeight();
void setVideoHeight(int value);
QString videoBitrate();
void setVideoBitrate(const QString &value);
QString videoChromaBitDepth();
void setVideoChromaBitDepth(const QString &value);
QString videoColorMatrix();
void setVideoColorMatrix(const QString &value);
QString videoColorTransfer();
void setVideoColorTransfer(const QString &value);
QString videoColorPrimaries();
void setVideoColorPrimaries(const QString &value);
QString videoFrameRate();
void setVideoFrameRate(const QString &value);

// The nine texts become "?", duration 00:00:00.000, width and height 0.
void resetVideoInfo();

// ---- SourceAudioStreams: audio streams of the last probed source ----
// (of a batch file only until the batch probe has counted them: a batch
// leaves this store empty)
struct SourceAudioStreams
{
    int streamCount = 0;
    QStringList codec;
    QStringList language;
    QStringList sampleRate;
    QStringList channels;
    QStringList streamIndex;
};

int audioStreamCount();
void incAudioStreamCount();
QString audioStreamCodec(int i);
void addAudioStreamCodec(const QString &value);
QString audioStreamLanguage(int i);
void addAudioStreamLanguage(const QString &value);
QString audioStreamSampleRate(int i);
void addAudioStreamSampleRate(const QString &value);
QString audioStreamChannels(int i);
void addAudioStreamChannels(const QString &value);
void addAudioStreamIndex(const QString &value);
void clearAudioStreams();

// ---- SourceSubtitleStreams: subtitle streams of the last probed source ----
struct SourceSubtitleStreams
{
    int streamCount = 0;
    bool hasChapters = false; // describes the main input only
    QStringList language;
    QStringList streamIndex;
    QStringList codec;
};

int subtitleStreamCount();
void incSubtitleStreamCount();
bool inputHasChapters();
void setInputHasChapters(bool value);
QString subtitleStreamLanguage(int i);
void addSubtitleStreamLanguage(const QString &value);
QString subtitleStreamIndex(int i);
void addSubtitleStreamIndex(const QString &value);
QString subtitleStreamCodec(int i);
void addSubtitleStreamCodec(const QString &value);
// Empties the three lists, count 0, hasChapters false.
void clearSubtitleStreams();
// Empties the three lists, count 0; hasChapters keeps its value.
void clearSubtitleStreamLists();

// ---- BatchFileInfo: one entry per accepted video stream of a batch file ----
// The probe parser adds an entry for each video stream it reads; the audio
// stream count of a file is added by the batch probe when it takes the file,
// so that list holds one entry per file taken so far.
struct BatchFileInfo
{
    QStringList codec;
    QStringList colorMatrix;
    QStringList colorTransfer;
    QStringList colorPrimaries;
    QList<int> width;
    QList<int> height;
    QList<Duration> duration;
    QStringList frameRate;
    QStringList chromaBitDepth; // as the main input's ("4:4:4/8-bit", "?")
    QList<int> audioStreams;
};

int batchCount();
QString batchCodec(int i);
void addBatchCodec(const QString &value);
void removeBatchCodec(int i);
QString batchColorMatrix(int i);
void addBatchColorMatrix(const QString &value);
void removeBatchColorMatrix(int i);
QString batchColorTransfer(int i);
void addBatchColorTransfer(const QString &value);
void removeBatchColorTransfer(int i);
QString batchColorPrimaries(int i);
void addBatchColorPrimaries(const QString &value);
void removeBatchColorPrimaries(int i);
int batchWidth(int i);
void addBatchWidth(int value);
void removeBatchWidth(int i);
int batchHeight(int i);
void addBatchHeight(int value);
void removeBatchHeight(int i);
Duration batchDuration(int i);
void addBatchDuration(const Duration &value);
void removeBatchDuration(int i);
QString batchFrameRate(int i);
void addBatchFrameRate(const QString &value);
void removeBatchFrameRate(int i);
QString batchChromaBitDepth(int i);
void addBatchChromaBitDepth(const QString &value);
void removeBatchChromaBitDepth(int i);
int batchAudioStreams(int i);
void addBatchAudioStreams(int value);
void removeBatchAudioStreams(int i);
void clearBatchInfo();

// ---- VulkanDevices: GPU names printed by the Vulkan device check ----
int vulkanDeviceCount();
QString vulkanDeviceName(int i);
void addVulkanDevice(const QString &name);
void clearVulkanDevices();
