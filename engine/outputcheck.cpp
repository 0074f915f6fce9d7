#include "engine/outputcheck.h"

#include "platform/processstart.h"

#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

#include <cmath>
#include <optional>

namespace {

// The packets read to find where the video and the audio end: those of the
// file's last seconds.
constexpr double TailSeconds = 10.0;
// How far before the video's end an audio track may end.
constexpr double AudioEndTolerance = 1.0;

const QString StreamEntries =
    QStringLiteral("stream=index,codec_type,codec_name,start_time,duration,avg_frame_rate,"
                   "r_frame_rate,nb_frames,nb_read_packets:format=duration,format_name");

double toSeconds(const Duration &time)
{
    return time.msecs() / 1000.0;
}

// "25/1", "30000/1001"; 0 when not a usable rate.
double rateOf(const QString &fraction)
{
    const QStringList parts = fraction.split(QLatin1Char('/'));
    bool okNum = false;
    bool okDen = true;
    const double num = parts.value(0).toDouble(&okNum);
    const double den = parts.size() > 1 ? parts.at(1).toDouble(&okDen) : 1.0;
    return okNum && okDen && num > 0 && den > 0 ? num / den : 0.0;
}

double numberOf(const QJsonObject &object, const char *key, double fallback = -1)
{
    bool ok = false;
    const double value = object.value(QLatin1String(key)).toString().toDouble(&ok);
    return ok ? value : fallback;
}

// A number that may be negative (a start time); none when not stated.
std::optional<double> statedNumber(const QJsonObject &object, const char *key)
{
    bool ok = false;
    const double value = object.value(QLatin1String(key)).toString().toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

// A stream's length: its own duration, else the "DURATION" tag that Matroska
// writes per stream ("00:00:12.000000000"), else `fallback`. (A file's
// length is no stream's: a track may end before the others.)
double streamSeconds(const QJsonObject &stream, double fallback)
{
    const double own = numberOf(stream, "duration");
    if (own >= 0)
        return own;
    const QString tag = stream.value(QStringLiteral("tags")).toObject().value(QStringLiteral("DURATION")).toString();
    const QStringList parts = tag.split(QLatin1Char(':'));
    if (parts.size() != 3)
        return fallback;
    bool okH = false, okM = false, okS = false;
    const double hours = parts.at(0).toDouble(&okH);
    const double minutes = parts.at(1).toDouble(&okM);
    const double seconds = parts.at(2).toDouble(&okS);
    return okH && okM && okS ? hours * 3600 + minutes * 60 + seconds : fallback;
}

// Whether ffprobe's duration of each stream of a file in this container is
// the stream's own. ASF gives every stream the file's play time.
bool statesStreamLengths(const QString &formatName)
{
    return !formatName.split(QLatin1Char(',')).contains(QLatin1String("asf"));
}

// Whether the container's stream header, rather than its packet times, tells
// where an audio track ends. AVI gives the packets of a codec it counts in
// blocks of its bit rate times that are not times (DTS "ends" at 0.5 s of
// 2 s, or at 2 hours), while the header holds the length the muxer wrote.
bool statesTrueAudioEnds(const QString &formatName)
{
    return formatName.split(QLatin1Char(',')).contains(QLatin1String("avi"));
}

// The stream's own rate: its average, else its base rate.
double streamRate(const QJsonObject &stream)
{
    const double average = rateOf(stream.value(QStringLiteral("avg_frame_rate")).toString());
    return average > 0 ? average : rateOf(stream.value(QStringLiteral("r_frame_rate")).toString());
}

// Where one packet lies in time: from its presentation time to that time
// plus its length. Some muxers (AVI, ASF) give B-frame packets no
// presentation time: their decoding time stands in for it. A time not given
// is NaN; a packet with neither has a NaN start.
struct PacketSpan
{
    double start;
    double end;
};

PacketSpan packetSpan(double presentation, double decoding, double length)
{
    const double start = std::isnan(presentation) ? decoding : presentation;
    return {start, start + length};
}

// What the packets read of one stream span: the earliest packet start and
// the latest packet end (in decoding order the first and last packets need
// not be the first and last frames shown), and whether any of them carries
// a presentation time. A packet that the file's edit list hides (flag "D")
// is not played and counts for nothing. `index` -1: every packet.
struct PacketRange
{
    double start = std::nan("");
    double end = -1;
    bool presentationTimes = false;
};

PacketRange packetRange(const QJsonArray &packets, int index, double rate)
{
    PacketRange range;
    bool found = false;
    for (const QJsonValue &value : packets) {
        const QJsonObject packet = value.toObject();
        if (index >= 0 && packet.value(QStringLiteral("stream_index")).toInt(-1) != index)
            continue;
        if (packet.value(QStringLiteral("flags")).toString().contains(QLatin1Char('D')))
            continue;
        const double presentation = numberOf(packet, "pts_time", std::nan(""));
        const PacketSpan span = packetSpan(presentation, numberOf(packet, "dts_time", std::nan("")),
                                           numberOf(packet, "duration_time", rate > 0 ? 1.0 / rate : 0.0));
        if (std::isnan(span.start))
            continue;
        range.start = found ? qMin(range.start, span.start) : span.start;
        range.end = found ? qMax(range.end, span.end) : span.end;
        range.presentationTimes = range.presentationTimes || !std::isnan(presentation);
        found = true;
    }
    return range;
}

QStringList jsonRun(const QStringList &options, const QString &path)
{
    QStringList args{QStringLiteral("-v"), QStringLiteral("error")};
    args << options << QStringLiteral("-of") << QStringLiteral("json") << QStringLiteral("-i")
         << path;
    return args;
}

// The options that read only the packets from `hint` seconds before the end.
QStringList tailOptions(double lengthHint, const QString &streamEntries)
{
    if (lengthHint < 0)
        return {QStringLiteral("-count_packets"), QStringLiteral("-show_entries"), streamEntries};
    QStringList options{QStringLiteral("-show_entries"),
                        QStringLiteral("packet=stream_index,pts_time,dts_time,duration_time,flags:") + streamEntries};
    // A file no longer than the tail is read from its first packet (a seek
    // to its start would land on a video key frame, past the packets of the
    // other streams before it). A shorter file than expected ends before
    // the seek's point: the read then starts at its last key frame.
    if (lengthHint - TailSeconds > 0)
        options << QStringLiteral("-read_intervals") << QString::number(lengthHint - TailSeconds, 'f', 3);
    return options;
}

// Seconds as the messages show them: one decimal, more where one decimal
// would make two different lengths look the same.
QString secondsPair(double a, double b, QString *bText)
{
    QString aText;
    for (int decimals = 1; decimals <= 3; ++decimals) {
        aText = QString::number(a, 'f', decimals);
        *bText = QString::number(b, 'f', decimals);
        if (aText != *bText)
            break;
    }
    return aText;
}

// The first video stream of a probe's answer: its facts, and where its
// picture starts and ends. The start is its earliest packet's when the
// packets read are the file's from its beginning (`fromStart`), else the
// start the stream states (which a container whose video packets carry no
// presentation times, ASF, gives as the earliest of every stream's).
struct VideoRead
{
    MediaFacts facts;
    double start = 0;
    double end = -1;
    bool presentationTimes = true; // its packets read carry presentation times
};

VideoRead readVideo(const QJsonObject &answer, bool fromStart)
{
    VideoRead read;
    MediaFacts &facts = read.facts;
    facts.readable = true;
    QJsonObject video;
    for (const QJsonValue &value : answer.value(QStringLiteral("streams")).toArray()) {
        if (value.toObject().value(QStringLiteral("codec_type")).toString() == QLatin1String("video")) {
            video = value.toObject();
            break;
        }
    }
    facts.hasVideo = !video.isEmpty();
    if (!facts.hasVideo)
        return read;
    const double rate = streamRate(video);
    const PacketRange range =
        packetRange(answer.value(QStringLiteral("packets")).toArray(), video.value(QStringLiteral("index")).toInt(-1), rate);
    read.start = fromStart && !std::isnan(range.start) ? range.start : numberOf(video, "start_time", 0);
    read.end = range.end;
    read.presentationTimes = range.end < 0 || range.presentationTimes;
    if (read.end >= 0)
        facts.videoSeconds = qMax(0.0, read.end - qMax(0.0, read.start));
    facts.videoFrames = qint64(numberOf(video, "nb_read_packets"));
    if (facts.videoFrames < 0)
        facts.videoFrames = qint64(numberOf(video, "nb_frames"));
    if (facts.videoSeconds < 0 && facts.videoFrames >= 0 && rate > 0)
        facts.videoSeconds = facts.videoFrames / rate;
    return read;
}

// The problem of a video of `facts` held to a source of `source` seconds.
QString lengthProblem(const MediaFacts &facts, double source, double frameRate)
{
    if (facts.videoSeconds < 0)
        return QStringLiteral("output's video length cannot be read, the source is %1 s long")
            .arg(QString::number(source, 'f', 1));
    if (std::abs(facts.videoSeconds - source) <= lengthTolerance(frameRate))
        return QString();
    QString sourceText;
    const QString outputText = secondsPair(facts.videoSeconds, source, &sourceText);
    return QStringLiteral("output is %1 s long, the source %2 s").arg(outputText, sourceText);
}

// Whether the video of `facts` is shorter than `source` seconds by more
// than the tolerance.
bool isShorter(const MediaFacts &facts, double source, double frameRate)
{
    return facts.videoSeconds >= 0 && facts.videoSeconds < source - lengthTolerance(frameRate);
}

QString basicProblem(const MediaFacts &facts)
{
    if (!facts.readable)
        return QStringLiteral("output cannot be read (%1)").arg(facts.error);
    if (!facts.hasVideo)
        return QStringLiteral("output has no readable video stream");
    return QString();
}

// One ffprobe run to its end, blocking.
void runInPlace(const QString &ffprobe, const QStringList &args, QByteArray *answer, QString *error,
                bool *crashed)
{
    QProcess probe;
    platform::startBoundProcess(&probe, ffprobe, args, QIODevice::ReadOnly);
    *crashed = false;
    if (!probe.waitForStarted(30000)) {
        *error = QStringLiteral("ffprobe could not be started");
        *crashed = true;
        return;
    }
    probe.waitForFinished(-1);
    if (probe.exitStatus() != QProcess::NormalExit) {
        *error = QStringLiteral("ffprobe did not finish reading it");
        *crashed = true;
        return;
    }
    if (probe.exitCode() != 0) {
        const QString why = QString::fromLocal8Bit(probe.readAllStandardError()).trimmed();
        *error = why.isEmpty() ? QStringLiteral("ffprobe could not read it")
                               : why.section(QLatin1Char('\n'), -1);
        return;
    }
    *answer = probe.readAllStandardOutput();
}

} // namespace

QStringList mediaFactsArguments(const QString &path, double lengthHint)
{
    return jsonRun(QStringList{QStringLiteral("-select_streams"), QStringLiteral("v:0")}
                       + tailOptions(lengthHint, StreamEntries),
                   path);
}

double lengthTolerance(double frameRate)
{
    if (frameRate <= 0 || !std::isfinite(frameRate))
        return 0.25;
    return qMax(2.0 / frameRate, 0.1);
}

QString outputProblem(const MediaFacts &facts, const OutputExpectation &expected)
{
    if (const QString problem = basicProblem(facts); !problem.isEmpty())
        return problem;
    if (expected.duration.isValid())
        return lengthProblem(facts, toSeconds(expected.duration), expected.frameRate);
    const qint64 needed = qMax<qint64>(expected.reportedFrames, 1);
    if (facts.videoFrames < needed)
        return QStringLiteral("output has %1 video frames, the encoder reported %2")
            .arg(qMax<qint64>(facts.videoFrames, 0))
            .arg(needed);
    return QString();
}

QList<TrackMap> trackMaps(const QStringList &arguments)
{
    QStringList inputs;
    QList<TrackMap> maps;
    for (int i = 0; i + 1 < arguments.size(); ++i) {
        const QString option = arguments.at(i);
        const QString value = arguments.at(i + 1);
        if (option == QLatin1String("-i")) {
            inputs << value;
            continue;
        }
        if (option != QLatin1String("-map") || value.startsWith(QLatin1Char('-')))
            continue;
        TrackMap map;
        QString selector = value;
        map.optional = selector.endsWith(QLatin1Char('?'));
        if (map.optional)
            selector.chop(1);
        QStringList parts = selector.split(QLatin1Char(':'));
        // ffmpeg reads a map without an input number as one of input 0.
        bool numbered = false;
        const int input = parts.value(0).toInt(&numbered);
        if (numbered)
            parts.removeFirst();
        const QString type = parts.value(0);
        if (type != QLatin1String("a") && type != QLatin1String("s"))
            continue;
        map.type = type.at(0);
        map.file = inputs.value(numbered ? input : 0);
        bool indexed = false;
        const int stream = parts.value(1).toInt(&indexed);
        map.stream = indexed ? stream : -1;
        if (map.stream < 0)
            map.optional = true;
        maps << map;
    }
    return maps;
}

OutputCheck::OutputCheck(const OutputCheckRequest &request)
    : m_request(request)
    , m_maps(trackMaps(request.passArguments))
{
    for (const TrackMap &map : m_maps) {
        if (!m_inputFiles.contains(map.file) && QFileInfo(map.file).isFile())
            m_inputFiles << map.file;
    }
    m_verdict.checked = false;
    m_step = Step::CountSource;
    if (!m_request.expected.duration.isValid() && QFileInfo(m_request.source).isFile())
        return;
    if (!m_request.expected.duration.isValid())
        m_verdict.sourceLengthKnown = false;
    m_step = Step::DescribeInputs;
    advance();
}

double OutputCheck::hint() const
{
    if (m_request.expected.duration.isValid())
        return toSeconds(m_request.expected.duration);
    return m_sourceSeconds;
}

// Whether the read of the output's (and the source's) tail starts at the
// file's beginning: the file is expected to be no longer than the tail.
bool OutputCheck::readsFromStart() const
{
    return hint() >= 0 && hint() - TailSeconds <= 0;
}

// Moves past steps that have nothing to do.
void OutputCheck::advance()
{
    if (m_step == Step::DescribeInputs && m_inputFiles.isEmpty())
        m_step = Step::ReadOutput;
    if (m_step == Step::ReadOutput && !QFileInfo(m_request.output).isFile()) {
        m_output.error = QStringLiteral("the file does not exist");
        finish(basicProblem(m_output));
    }
}

QStringList OutputCheck::nextArguments() const
{
    switch (m_step) {
    case Step::CountSource:
        return jsonRun({QStringLiteral("-select_streams"), QStringLiteral("v:0"),
                        QStringLiteral("-count_packets"), QStringLiteral("-show_entries"),
                        StreamEntries},
                       m_request.source);
    case Step::DescribeInputs:
        return jsonRun({QStringLiteral("-show_entries"),
                        QStringLiteral("stream=index,codec_type,start_time,duration:stream_tags=DURATION:"
                                       "format=format_name")},
                       m_inputFiles.constFirst());
    case Step::ReadTrackSource:
        // Every audio packet of the file, one short line each.
        return {QStringLiteral("-v"),
                QStringLiteral("error"),
                QStringLiteral("-select_streams"),
                QStringLiteral("a"),
                QStringLiteral("-show_entries"),
                QStringLiteral("packet=stream_index,pts_time,dts_time,duration_time"),
                QStringLiteral("-of"),
                QStringLiteral("compact=p=0"),
                QStringLiteral("-i"),
                m_trackSource};
    case Step::ReadOutput:
        return jsonRun(tailOptions(m_readWhole ? -1 : hint(), StreamEntries), m_request.output);
    case Step::ReadOutputStart:
        // The first packet of the video, in decoding order.
        return jsonRun({QStringLiteral("-select_streams"), QStringLiteral("v:0"),
                        QStringLiteral("-read_intervals"), QStringLiteral("%+#1"),
                        QStringLiteral("-show_entries"), QStringLiteral("packet=pts_time,dts_time,flags")},
                       m_request.output);
    case Step::ReadSource:
        return mediaFactsArguments(m_request.source, hint());
    case Step::Done:
        break;
    }
    return QStringList();
}

void OutputCheck::take(const QByteArray &answer, const QString &error, bool crashed)
{
    if (m_step == Step::Done)
        return;
    if (crashed) {
        // A run that did not end by itself judged nothing.
        m_verdict.checked = false;
        m_verdict.notCheckedReason = error;
        m_step = Step::Done;
        return;
    }
    if (m_step == Step::ReadTrackSource) {
        if (error.isEmpty())
            takeTrackSource(answer);
        judgeTracks();
        return;
    }
    const QJsonObject object = QJsonDocument::fromJson(answer).object();
    switch (m_step) {
    case Step::CountSource:
        takeCountStep(object, error);
        break;
    case Step::DescribeInputs:
        takeInputDescription(object, error);
        break;
    case Step::ReadOutput:
        takeOutputStep(object, error);
        return;
    case Step::ReadOutputStart:
        if (error.isEmpty())
            takeOutputStart(object);
        judgeVideo();
        return;
    case Step::ReadSource:
        if (error.isEmpty())
            takeSource(object);
        judgeTracks();
        return;
    case Step::ReadTrackSource:
    case Step::Done:
        return;
    }
    advance();
}

// The source's packets counted: its length, when they tell it; the inputs
// are described next.
void OutputCheck::takeCountStep(const QJsonObject &answer, const QString &error)
{
    if (error.isEmpty())
        takeSourceCount(answer);
    if (m_sourceSeconds < 0)
        m_verdict.sourceLengthKnown = false;
    m_step = Step::DescribeInputs;
}

// One input file described: the lengths its container states for its audio
// streams (none for a container that gives every stream the file's
// length), and how many subtitle streams it has. A file that could not be
// described sets no expectation.
void OutputCheck::takeInputDescription(const QJsonObject &answer, const QString &error)
{
    InputStreams input;
    input.file = m_inputFiles.takeFirst();
    const bool stated = statesStreamLengths(
        answer.value(QStringLiteral("format")).toObject().value(QStringLiteral("format_name")).toString());
    for (const QJsonValue &value : answer.value(QStringLiteral("streams")).toArray()) {
        const QJsonObject stream = value.toObject();
        const QString type = stream.value(QStringLiteral("codec_type")).toString();
        if (type == QLatin1String("audio")) {
            input.audioSeconds << (stated ? streamSeconds(stream, -1) : -1.0);
            input.audioIndexes << stream.value(QStringLiteral("index")).toInt(-1);
            input.audioStarts << statedNumber(stream, "start_time");
        } else if (type == QLatin1String("video") && !input.videoStart) {
            input.videoStart = statedNumber(stream, "start_time");
        } else if (type == QLatin1String("subtitle")) {
            ++input.subtitles;
        }
    }
    if (error.isEmpty())
        m_inputs << input;
}

// The output read: a file ffprobe cannot read is the verdict at once.
void OutputCheck::takeOutputStep(const QJsonObject &answer, const QString &error)
{
    if (!error.isEmpty()) {
        m_output.error = error;
        finish(basicProblem(m_output));
        return;
    }
    takeOutput(answer);
}

void OutputCheck::takeSourceCount(const QJsonObject &answer)
{
    const QJsonObject video = answer.value(QStringLiteral("streams")).toArray().at(0).toObject();
    const double packets = numberOf(video, "nb_read_packets");
    double rate = streamRate(video);
    if (rate <= 0)
        rate = m_request.expected.frameRate;
    if (packets > 0 && rate > 0)
        m_sourceSeconds = packets / rate;
}

void OutputCheck::takeOutput(const QJsonObject &answer)
{
    const bool fromStart = readsFromStart() && !m_readWhole;
    const VideoRead video = readVideo(answer, fromStart);
    m_output = video.facts;
    m_videoStart = video.start;
    m_videoEnd = video.end;
    if (m_output.hasVideo && m_output.videoSeconds < 0 && !m_readWhole && hint() >= 0) {
        // A file shorter than the source whose container cannot seek past its
        // end (FLV) gives no packet from the tail: count the whole stream.
        m_readWhole = true;
        return;
    }
    m_outputStreams.clear();
    const QJsonArray packets = answer.value(QStringLiteral("packets")).toArray();
    const bool headerEnds = statesTrueAudioEnds(
        answer.value(QStringLiteral("format")).toObject().value(QStringLiteral("format_name")).toString());
    for (const QJsonValue &value : answer.value(QStringLiteral("streams")).toArray()) {
        const QJsonObject stream = value.toObject();
        OutputStream entry;
        entry.type = stream.value(QStringLiteral("codec_type")).toString();
        entry.codec = stream.value(QStringLiteral("codec_name")).toString();
        entry.index = stream.value(QStringLiteral("index")).toInt(-1);
        const double stated = numberOf(stream, "duration");
        const PacketRange range = packetRange(packets, entry.index, 0);
        entry.start = fromStart && !std::isnan(range.start) ? range.start : numberOf(stream, "start_time", 0);
        if (entry.type == QLatin1String("audio") && headerEnds && stated >= 0)
            entry.end = qMax(0.0, numberOf(stream, "start_time", 0)) + stated;
        else if (entry.type == QLatin1String("audio"))
            entry.end = range.end;
        if (entry.type == QLatin1String("audio") || entry.type == QLatin1String("subtitle"))
            m_outputStreams << entry;
    }
    if (const QString problem = basicProblem(m_output); !problem.isEmpty()) {
        finish(problem);
        return;
    }
    // Video packets without presentation times (AVI, ASF) leave only the
    // stream's stated start, which is not the picture's: the first packet
    // tells it, when it was not among the packets read.
    if (!fromStart && !video.presentationTimes) {
        m_step = Step::ReadOutputStart;
        return;
    }
    judgeVideo();
}

// The first video packet read: the picture starts there.
void OutputCheck::takeOutputStart(const QJsonObject &answer)
{
    const PacketRange range = packetRange(answer.value(QStringLiteral("packets")).toArray(), -1, 0);
    if (std::isnan(range.start))
        return;
    m_videoStart = range.start;
    if (m_videoEnd >= 0)
        m_output.videoSeconds = qMax(0.0, m_videoEnd - qMax(0.0, m_videoStart));
}

// The output's video held to the source's length, once where it starts and
// ends is known.
void OutputCheck::judgeVideo()
{
    const double source = hint();
    if (source < 0) {
        // Nothing tells the source's length: the encoder's report is all
        // there is; a problem then is frames missing.
        const QString problem = outputProblem(m_output, m_request.expected);
        m_verdict.videoShort = !problem.isEmpty();
        finish(problem);
        return;
    }
    m_problem = lengthProblem(m_output, source, m_request.expected.frameRate);
    m_videoShort = !m_problem.isEmpty() && isShorter(m_output, source, m_request.expected.frameRate);
    // An output whose video does not match the stored duration is held to
    // the source's own video stream: a source whose audio outlasts its
    // video, one whose edit list hides some of the frames it holds, or one
    // whose stated duration is wrong.
    if (!m_problem.isEmpty() && m_output.videoSeconds >= 0 && m_request.expected.duration.isValid()
        && QFileInfo(m_request.source).isFile()) {
        m_step = Step::ReadSource;
        return;
    }
    judgeTracks();
}

void OutputCheck::takeSource(const QJsonObject &answer)
{
    const MediaFacts source = readVideo(answer, readsFromStart()).facts;
    if (!source.hasVideo)
        return;
    const double rate = m_request.expected.frameRate;
    QList<double> lengths{source.videoSeconds};
    // What the stream holds, frames that an edit list hides included.
    const QJsonObject video = answer.value(QStringLiteral("streams")).toArray().at(0).toObject();
    const double stated = numberOf(video, "nb_frames");
    const double held = stated > 0 && streamRate(video) > 0 ? stated / streamRate(video) : -1;
    lengths << held;
    for (double length : lengths) {
        if (length < 0)
            continue;
        if (lengthProblem(m_output, length, rate).isEmpty())
            m_problem.clear();
        // Shown short only when shorter than every length the source has.
        if (!isShorter(m_output, length, rate))
            m_videoShort = false;
    }
    // Longer than the source shows, but no longer than it holds: some of
    // the frames it hides are in the output (a container without edit lists
    // holds them, or shifts the picture after sound that it hides), none
    // of those it shows is missing.
    if (source.videoSeconds >= 0 && m_output.videoSeconds > source.videoSeconds
        && m_output.videoSeconds <= held + lengthTolerance(rate))
        m_problem.clear();
}

// The lengths of the audio streams of the file read, from their packets'
// times (from a stream's first packet to the end of its last): those its
// container does not state.
void OutputCheck::takeTrackSource(const QByteArray &answer)
{
    InputStreams *input = nullptr;
    for (InputStreams &candidate : m_inputs) {
        if (candidate.file == m_trackSource)
            input = &candidate;
    }
    if (!input)
        return;
    QHash<int, double> firsts;
    QHash<int, double> ends;
    for (const QByteArray &line : answer.split('\n')) {
        int index = -1;
        double presentation = std::nan("");
        double decoding = std::nan("");
        double length = 0;
        for (const QByteArray &field : line.trimmed().split('|')) {
            const int eq = field.indexOf('=');
            const QByteArray key = field.left(eq);
            bool ok = false;
            const double value = field.mid(eq + 1).toDouble(&ok);
            if (key == "stream_index")
                index = field.mid(eq + 1).toInt();
            else if (key == "pts_time" && ok)
                presentation = value;
            else if (key == "dts_time" && ok)
                decoding = value;
            else if (key == "duration_time" && ok)
                length = value;
        }
        const PacketSpan span = packetSpan(presentation, decoding, length);
        if (index < 0 || std::isnan(span.start))
            continue;
        firsts[index] = qMin(firsts.value(index, span.start), span.start);
        ends[index] = qMax(ends.value(index, span.end), span.end);
    }
    for (int k = 0; k < input->audioIndexes.size(); ++k) {
        const int index = input->audioIndexes.at(k);
        if (input->audioSeconds.at(k) < 0 && ends.contains(index))
            input->audioSeconds[k] = qMax(0.0, ends.value(index) - firsts.value(index));
    }
}

// The video is judged: the tracks are, unless the video's problem decides,
// or the length of a source track must be read first.
void OutputCheck::judgeTracks()
{
    if (!m_problem.isEmpty()) {
        m_verdict.videoShort = m_videoShort;
        finish(m_problem);
        return;
    }
    QString unread;
    const QString problem = trackProblem(&unread);
    if (!unread.isEmpty()) {
        for (InputStreams &input : m_inputs) {
            if (input.file == unread)
                input.packetsRead = true;
        }
        m_trackSource = unread;
        m_step = Step::ReadTrackSource;
        return;
    }
    if (problem.isEmpty() && hint() >= 0 && m_output.videoSeconds >= 0)
        m_verdict.longerThanSource = playsOtherwise();
    finish(problem);
}

// How a whole output does not play as its source (see
// OutputVerdict::longerThanSource); empty when it plays as the source.
QString OutputCheck::playsOtherwise() const
{
    const double tolerance = lengthTolerance(m_request.expected.frameRate);
    const double picture = qMax(0.0, m_videoStart);
    double first = picture;
    double last = picture + m_output.videoSeconds;
    double sourcePlays = hint();
    QList<WantedTrack> audio;
    for (const WantedTrack &track : wantedTracks()) {
        if (track.type == QLatin1Char('a'))
            audio << track;
    }
    QString early;
    int number = 0;
    for (const OutputStream &stream : m_outputStreams) {
        if (stream.type != QLatin1String("audio"))
            continue;
        const WantedTrack track = audio.value(number++);
        // A track of another file than the source (an extra audio file)
        // plays its own length from its own start: it tells nothing of what
        // the source hides.
        if (track.input && track.input->file != m_request.source)
            continue;
        first = qMin(first, stream.start);
        if (stream.end >= 0)
            last = qMax(last, stream.end);
        sourcePlays = qMax(sourcePlays, track.sourceSeconds);
        // Before the picture by more than its source track starts before
        // its own.
        const double lead = picture - stream.start;
        if (early.isEmpty() && lead > tolerance && lead - track.sourceLead > tolerance)
            early = QStringLiteral("audio track %1 starts %2 s before the picture")
                        .arg(number)
                        .arg(QString::number(lead, 'f', 1));
    }
    if (last - first > sourcePlays + tolerance) {
        QString shown;
        const QString length = secondsPair(last - first, sourcePlays, &shown);
        const QString longer = QStringLiteral("the output is %1 s long, the source plays %2 s").arg(length, shown);
        return early.isEmpty() ? longer : longer + QStringLiteral("; its ") + early;
    }
    return early.isEmpty() ? QString() : QStringLiteral("the output's ") + early;
}

// The audio and subtitle tracks that the job asked for, each readable, the
// audio ones reaching the video's end unless their source track is shorter.
// An audio track that looks short while its source states no length sets
// `unreadSource` to the file to read it from (and gives no verdict), or,
// once that file has been read and still tells nothing, is not held to the
// video's end.
QString OutputCheck::trackProblem(QString *unreadSource) const
{
    const QList<WantedTrack> wanted = wantedTracks();
    for (const QChar type : {QLatin1Char('a'), QLatin1Char('s')}) {
        if (const std::optional<QString> verdict = trackTypeProblem(type, wanted, unreadSource))
            return *verdict;
    }
    return QString();
}

// The tracks the maps of the run ask for, in map order: every stream of its
// type that a map names in an input that was described, and a track that a
// map names beyond the input's streams unless the map is optional.
QList<OutputCheck::WantedTrack> OutputCheck::wantedTracks() const
{
    QList<WantedTrack> wanted;
    for (const TrackMap &map : m_maps) {
        const InputStreams *input = nullptr;
        for (const InputStreams &candidate : m_inputs) {
            if (candidate.file == map.file)
                input = &candidate;
        }
        if (!input)
            continue; // an input that could not be described sets no expectation
        const int count = map.type == QLatin1Char('a') ? int(input->audioSeconds.size()) : input->subtitles;
        for (int k = 0; k < count; ++k) {
            if (map.stream >= 0 && k != map.stream)
                continue;
            if (map.type == QLatin1Char('a')) {
                const std::optional<double> start = input->audioStarts.at(k);
                const double lead = input->videoStart && start ? qMax(0.0, *input->videoStart - *start) : 0.0;
                wanted << WantedTrack{map.type, input->audioSeconds.at(k), input, lead};
            } else {
                wanted << WantedTrack{map.type, -1, nullptr};
            }
        }
        if (map.stream >= count && !map.optional)
            wanted << WantedTrack{map.type, -1, nullptr};
    }
    return wanted;
}

// The wanted tracks of one type ('a' or 's') against the output's streams of
// that type, in order: a verdict (a problem, or empty with `unreadSource`
// set) as soon as one is found, none when every track passes.
std::optional<QString> OutputCheck::trackTypeProblem(QChar type, const QList<WantedTrack> &wanted,
                                                     QString *unreadSource) const
{
    const QString kind = type == QLatin1Char('a') ? QStringLiteral("audio") : QStringLiteral("subtitle");
    QList<OutputStream> present;
    for (const OutputStream &stream : m_outputStreams) {
        if (stream.type == kind)
            present << stream;
    }
    int number = 0;
    for (const WantedTrack &track : wanted) {
        if (track.type != type)
            continue;
        ++number;
        if (number > present.size())
            return QStringLiteral("output has no %1 track %2").arg(kind).arg(number);
        const OutputStream &stream = present.at(number - 1);
        if (stream.codec.isEmpty() || stream.codec == QLatin1String("none"))
            return QStringLiteral("output's %1 track %2 cannot be read (its codec is unknown)")
                .arg(kind)
                .arg(number);
        if (type != QLatin1Char('a') || hint() < 0 || m_output.videoSeconds < 0)
            continue;
        if (const std::optional<QString> verdict = audioEndProblem(number, track, stream, unreadSource))
            return verdict;
    }
    return std::nullopt;
}

// Whether audio track `number` of the output (`stream`) reaches the video's
// end, or its source track's when that is shorter: none when it does, or
// when nothing tells how long its source track is; otherwise a verdict, as
// trackTypeProblem gives it.
std::optional<QString> OutputCheck::audioEndProblem(int number, const WantedTrack &track,
                                                    const OutputStream &stream,
                                                    QString *unreadSource) const
{
    const double start = m_videoEnd >= 0 && m_output.videoSeconds >= 0 ? m_videoEnd - m_output.videoSeconds : 0;
    const double tailStart = qMax(0.0, hint() - TailSeconds);
    double due = m_output.videoSeconds;
    if (track.sourceSeconds >= 0)
        due = qMin(due, track.sourceSeconds);
    const double length = stream.end >= 0 ? stream.end - start : -1;
    if (length >= due - AudioEndTolerance)
        return std::nullopt;
    if (length < 0 && due - AudioEndTolerance < tailStart)
        return std::nullopt; // it ends before the part read, as its source track does
    if (track.sourceSeconds < 0 && track.input) {
        if (track.input->packetsRead)
            return std::nullopt; // nothing tells how long its source track is
        *unreadSource = track.input->file;
        return QString();
    }
    const QString video = QString::number(m_output.videoSeconds, 'f', 1);
    if (length < 0)
        return QStringLiteral("output's audio track %1 ends before %2 s, the video at %3 s")
            .arg(number)
            .arg(QString::number(tailStart, 'f', 1), video);
    return QStringLiteral("output's audio track %1 ends at %2 s, the video at %3 s")
        .arg(number)
        .arg(QString::number(length, 'f', 1), video);
}

void OutputCheck::finish(const QString &problem)
{
    m_verdict.checked = true;
    m_verdict.problem = problem;
    m_step = Step::Done;
}

OutputVerdict runOutputCheck(const QString &ffprobe, const OutputCheckRequest &request)
{
    OutputCheck check(request);
    while (!check.done()) {
        QByteArray answer;
        QString error;
        bool crashed = false;
        runInPlace(ffprobe, check.nextArguments(), &answer, &error, &crashed);
        check.take(answer, error, crashed);
    }
    return check.verdict();
}

QString checkFinishedOutput(const QString &ffprobe, const QString &output, const QString &source,
                            const OutputExpectation &expected, const QStringList &passArguments)
{
    const OutputVerdict verdict = runOutputCheck(ffprobe, {output, source, expected, passArguments});
    if (!verdict.checked)
        return QStringLiteral("output cannot be read (%1)").arg(verdict.notCheckedReason);
    return verdict.problem;
}
