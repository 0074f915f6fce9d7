#pragma once
// The ffmpeg argument list of a job's video encode, built from the job's
// options: the encoder and its options, the x265 parameters of software
// HEVC, the FFmpeg filters and the output. ffmpeg reads the rendered frames
// from its standard input ("-i" "-").
#include <QString>
#include <QStringList>

struct JobOptions;

// batchFileIndex: position in the options' batch files (read only in batch
// mode); jobId: names the temporary video file; firstOfTwoPasses: build the
// first pass of a two-pass encode (ends with "-f" "NULL" "nul"); passNumber:
// written after "-pass" (1 for a two-pass job, 0 otherwise). The output is
// the options' output line with their container.
QStringList buildVideoArgs(const JobOptions &options, int batchFileIndex, const QString &jobId,
                           bool firstOfTwoPasses, int passNumber);

// The job's temporary video file: the temporary folder plus "\<jobId>.mkv".
QString tempVideoPath(const QString &jobId);

// The x265 profile name for a profile item text and the positions in the
// depth (X26xDepth) and sampling (X26xSampling) lists.
QString x265ProfileName(const QString &profileText, int depthIndex, int samplingIndex);

// The passes of a two-pass job. Its stored list is always its first pass,
// which ends with the null output; the second pass is made from it for each
// run and never stored.
//
// Whether a list is a second pass: "-pass" "2", or "pass=2" among the x265
// parameters.
bool holdsSecondPass(const QStringList &args);
// The first pass of a stored list with the statistics of job `jobId`: a list
// stored as its second pass (by an earlier version) is turned back into its
// first pass, and statistics at a place that every job shared (earlier
// versions) move to the job's own. Any other list is returned unchanged.
QStringList ownFirstPassArgs(QStringList args, const QString &jobId);
// The second pass made from a first-pass list: the null output goes, the
// pass number becomes 2, and the pass writes to `output`. A list that is not
// a first pass is returned unchanged.
QStringList secondPassArgs(const QStringList &firstPass, const QString &output);
