#pragma once
// The check of a finished output before its job counts as finished: one
// ffprobe run reads the output's first video stream and its length (the end
// of its last packets, from the last seconds of the file only), which is
// compared with the duration of the job's source; where that is unknown, the
// output's frames are counted and compared with those the encoder reported.
#include <QString>
#include <QTime>

// What ffprobe found in a file.
struct MediaFacts
{
    bool readable = false;     // ffprobe could open and read the file
    bool hasVideo = false;     // it holds a video stream
    double videoSeconds = -1;  // the video stream's length; -1 when unknown
    qint64 videoFrames = -1;   // its frame count (counted or stated); -1 when not known
    QString error;             // why the file could not be read
};

// Reads the facts of `path` with the ffprobe at `ffprobe`, in one run. With
// the length the file should have (lengthHint, in seconds), only the packets
// of its last seconds are read; without one (-1) its video packets are
// counted, which reads the whole file.
MediaFacts probeMediaFacts(const QString &ffprobe, const QString &path, double lengthHint);
// The ffprobe arguments of that run.
QStringList mediaFactsArguments(const QString &path, double lengthHint);

// What an output must hold: the source's duration (invalid when unknown),
// the job's frame rate (0 when unknown) and, for a source of unknown
// duration, the frames that the encoder reported.
struct OutputExpectation
{
    QTime duration;
    double frameRate = 0;
    qint64 reportedFrames = 0;
};

// The allowed difference between the output's and the source's length: two
// frames at the job's rate, at least a tenth of a second (a quarter when the
// rate is not known).
double lengthTolerance(double frameRate);

// Empty when the facts satisfy the expectation; otherwise what is wrong, as
// "output is 1.2 s long, the source 4.0 s".
QString outputProblem(const MediaFacts &facts, const OutputExpectation &expected);

// The whole check of a finished output. When the output's length does not
// match the stored duration, the source's own video stream (still there at
// this point) is read as well: a source whose audio outlasts its video gives
// an output as long as that video. Empty when the output is whole.
QString checkFinishedOutput(const QString &ffprobe, const QString &output, const QString &source,
                            const OutputExpectation &expected);
