#pragma once
// The check of a finished output before its job counts as finished. A few
// ffprobe runs, one after the other: the source's packets are counted when
// its duration is not known; the files that the job's audio and subtitle
// tracks come from are described; the output's streams and the packets of
// its last seconds are read, which gives the end of its video and of each
// audio track (and, of an output no longer than those seconds, where each
// track starts); where the video's packets carry no presentation times and
// the file is longer, its first video packet is read for where the picture
// starts; where the output's video does not match the source's duration,
// the source's own video stream is read as well; where an audio track of
// the output looks short and the file it comes from states no length for
// it, that file's audio packets are read. `OutputCheck` holds these steps
// and their verdict; the tool worker runs them without blocking
// (FFLoader::checkOutput), checkFinishedOutput runs them in place.
#include "engine/jobtiming.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What ffprobe found in a file.
struct MediaFacts
{
    bool readable = false;    // ffprobe could open and read the file
    bool hasVideo = false;    // it holds a video stream
    double videoSeconds = -1; // the video stream's length; -1 when unknown
    qint64 videoFrames = -1;  // its frame count (counted or stated); -1 when not known
    QString error;            // why the file could not be read
};

// The ffprobe arguments that read the first video stream of `path`: with the
// length the file should have (lengthHint, in seconds), only the packets of
// its last seconds; without one (-1) its packets are counted.
QStringList mediaFactsArguments(const QString &path, double lengthHint);

// What an output must hold: the source's duration (invalid when unknown),
// the job's frame rate (0 when unknown) and the frames that the encoder
// reported (what the output is held to when the source's length cannot be
// found out at all).
struct OutputExpectation
{
    Duration duration;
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

// An audio or subtitle track that the output must hold: the "-map" of the
// run that wrote the output. `stream` -1 stands for every stream of that
// type in the input (a "?" map or a map of a whole type).
struct TrackMap
{
    QString file;    // the input file the track comes from
    QChar type;      // 'a' or 's'
    int stream = -1; // the stream's number among that type's streams
    bool optional = false;
};

// The audio and subtitle maps of one ffmpeg argument list.
QList<TrackMap> trackMaps(const QStringList &arguments);

// Everything the check is given.
struct OutputCheckRequest
{
    QString output;
    QString source;
    OutputExpectation expected;
    QStringList passArguments; // the arguments of the run that wrote the output
};

// How the check ended.
struct OutputVerdict
{
    bool checked = false; // the check ran to its end (false: the output was not checked)
    QString problem;      // empty when the output is whole
    // The problem is the output's video shown shorter than the source (or
    // than the frames the encoder reported): the output holds less than
    // the source. Every other problem (a track short or missing, a video
    // longer than the source, a file ffprobe could not read) is a doubt.
    bool videoShort = false;
    bool sourceLengthKnown = true; // false: the output could be held only to the encoder's report
    // Whole, but it does not play as the source: from the first track's
    // start to the last one's end (video and audio tracks alike) it is
    // longer than the source plays, or an audio track starts before the
    // picture by more than it does in its source; it holds frames that the
    // source's edit list hides. "the output is 4.0 s long, the source plays
    // 2.7 s", "...; its audio track 1 starts 1.0 s before the picture".
    // Empty otherwise.
    QString longerThanSource;
    QString notCheckedReason; // why the check could not be made
};

// The steps of one check. nextArguments() gives the ffprobe arguments of the
// next run; take() is given that run's standard output (JSON) or, when the
// run failed, why (`error`; `crashed` when ffprobe did not end by itself,
// so that the file was not judged). done() once the verdict is known.
class OutputCheck
{
public:
    explicit OutputCheck(const OutputCheckRequest &request);

    bool done() const { return m_step == Step::Done; }
    QStringList nextArguments() const;
    void take(const QByteArray &answer, const QString &error, bool crashed);
    OutputVerdict verdict() const { return m_verdict; }

private:
    enum class Step { CountSource,
                      DescribeInputs,
                      ReadOutput,
                      ReadOutputStart,
                      ReadSource,
                      ReadTrackSource,
                      Done };
    struct InputStreams
    {
        QString file;
        QList<double> audioSeconds;               // each audio stream's length; -1 unknown
        QList<int> audioIndexes;                  // each audio stream's number in the file
        QList<std::optional<double>> audioStarts; // each audio stream's stated start
        std::optional<double> videoStart;         // its first video stream's stated start
        bool packetsRead = false;                 // its audio packets were read for the lengths it states not
        int subtitles = 0;
    };
    struct OutputStream
    {
        QString type;
        QString codec;
        double start = 0; // its first packet's time (or the stream's stated start)
        double end = -1;  // end of its last packet read (of AVI audio: its stated end)
        int index = -1;
    };

    void advance();
    void takeCountStep(const QJsonObject &answer, const QString &error);
    void takeInputDescription(const QJsonObject &answer, const QString &error);
    void takeOutputStep(const QJsonObject &answer, const QString &error);
    void takeSourceCount(const QJsonObject &answer);
    void takeOutput(const QJsonObject &answer);
    void takeOutputStart(const QJsonObject &answer);
    void judgeVideo();
    void takeSource(const QJsonObject &answer);
    void takeTrackSource(const QByteArray &answer);
    // A track that the run was asked to write, and the length its source
    // track has (-1 unknown).
    struct WantedTrack
    {
        QChar type;
        double sourceSeconds = -1;
        const InputStreams *input = nullptr; // where its length comes from
        // How long before its file's picture the source track starts (0
        // when it starts with it or later, or the file has no picture).
        double sourceLead = 0;
    };

    void judgeTracks();
    QString trackProblem(QString *unreadSource) const;
    QList<WantedTrack> wantedTracks() const;
    std::optional<QString> trackTypeProblem(QChar type, const QList<WantedTrack> &wanted,
                                            QString *unreadSource) const;
    std::optional<QString> audioEndProblem(int number, const WantedTrack &track, const OutputStream &stream,
                                           QString *unreadSource) const;
    QString playsOtherwise() const;
    void finish(const QString &problem);
    double hint() const;
    bool readsFromStart() const;

    OutputCheckRequest m_request;
    QList<TrackMap> m_maps;
    QStringList m_inputFiles; // files still to describe
    QList<InputStreams> m_inputs;
    Step m_step = Step::CountSource;
    double m_sourceSeconds = -1; // the source's video length as counted
    MediaFacts m_output;
    QList<OutputStream> m_outputStreams;
    double m_videoStart = 0; // where the output's picture starts
    double m_videoEnd = -1;
    bool m_readWhole = false;  // the output is read whole, not only its tail
    QString m_trackSource;     // the file whose audio packets are read
    QString m_problem;         // the video's
    bool m_videoShort = false; // m_problem shows the video shorter than the source
    OutputVerdict m_verdict;
};

// The whole check in place (blocking), with the ffprobe at `ffprobe`.
OutputVerdict runOutputCheck(const QString &ffprobe, const OutputCheckRequest &request);
// Its problem; a check that could not be made counts as an unreadable output.
// Empty when the output is whole.
QString checkFinishedOutput(const QString &ffprobe, const QString &output, const QString &source,
                            const OutputExpectation &expected,
                            const QStringList &passArguments = QStringList());
