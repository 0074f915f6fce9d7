#pragma once
// The ffmpeg argument list of a job's video encode, built from the job's
// options: the encoder and its options, the x265 parameters of software
// HEVC, the FFmpeg filters and the output. ffmpeg reads the rendered frames
// from its standard input ("-i" "-").
#include <QString>
#include <QStringList>

struct JobOptions;

// batchFileIndex: position in the options' batch files (read only in batch
// mode); extension: the output container with its dot (".mp4"); jobId: names
// the temporary video file; firstOfTwoPasses: build the first pass of a two-pass
// encode (ends with "-f" "NULL" "nul"); passNumber: written after "-pass"
// (1 for a two-pass job, 0 otherwise).
QStringList buildVideoArgs(const JobOptions &options, int batchFileIndex, const QString &extension,
                           const QString &jobId, bool firstOfTwoPasses, int passNumber);

// The job's temporary video file: the temporary folder plus "\<jobId>.mkv".
QString tempVideoPath(const QString &jobId);

// The x265 profile name for a profile item text and the depth (0 8-bit,
// 1 10-bit, 2 12-bit) and sampling (0 4:2:0, 1 4:2:2, 2 4:4:4) indices.
QString x265ProfileName(const QString &profileText, int depthIndex, int samplingIndex);
