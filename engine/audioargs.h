#pragma once
// Argument lists of a job's audio and subtitle pass (which copies the video
// out of the job's temporary video file and adds the queued tracks), of a
// "Muxing" job (video stream copied) and of the frame server, built from the
// job's options.
//
// Inputs of the audio and subtitle pass: input 0 is the temporary video file;
// when a track queue is used (audio or subtitles in "Encode" mode) the extra
// source files follow in the order of the options' extraInputs, so that a
// track's input number names its file; the main source is added after them
// when passthrough audio or subtitles need it and it is not one of them.
// Without a track queue input 1 is the main source. A "Muxing" job numbers
// the same files from 0, without the temporary video. The output is the
// options' output line with their container.
#include <QList>
#include <QString>
#include <QStringList>

struct JobOptions;

// Where a container keeps a queued track's title, as ffmpeg writes it and
// reads it back: a stream's "title" tag; the name of the track's handler
// (MP4, MOV and 3GP, whose muxers write no "title"); or nowhere (MPEG-TS,
// ASF and FLV keep no track title).
enum class TrackTitleTag {
    Title,
    HandlerName,
    None,
};
TrackTitleTag trackTitleTag(const QString &container);

// The next audio and subtitle queue rows to emit while one job's track
// arguments are built; a new build starts from a value-initialised one.
struct TrackCursors
{
    int audioRow = 0;
    int subtitleRow = 0;
};

// One audio source's part of the pass (audio "Encode" mode). Called once per
// entry of the options' audioSources with sourceNumber 1, 2, ...,
// streamPosition 0 and that entry's stream numbers; advances
// cursors.audioRow. Returns the whole list from the call that emits the last
// queued track, an empty list before.
QStringList buildAudioEncodeArgs(const JobOptions &options, TrackCursors &cursors, int sourceNumber,
                                 int streamPosition, const QList<int> &sourceStreams,
                                 const QString &tempVideoName);
// The whole pass with every audio stream of the source copied.
QStringList buildAudioPassthroughArgs(const JobOptions &options, TrackCursors &cursors, int sourceNumber,
                                      int batchFileIndex, const QString &tempVideoName);
// With audio on: appends the subtitle arguments to the list its calling audio
// builder is building and returns an empty list. With audio off: the whole
// subtitle pass (for a "Muxing" job only the subtitle part); resets
// cursors.subtitleRow first.
QStringList buildSubtitleArgs(const JobOptions &options, TrackCursors &cursors, int sourceNumber,
                              int batchFileIndex, const QString &jobId);
// The whole list of a "Muxing" job around the track arguments built before.
QStringList buildMuxingArgs(const JobOptions &options, const QStringList &audioArgs,
                            const QStringList &subtitleArgs);
// "-c" "y4m" <data folder>\job-<id>\<id>.vpy "-".
QStringList buildVspipeArgs(const QString &jobId);
