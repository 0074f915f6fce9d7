#include "engine/outputcheck.h"

#include "platform/processstart.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <cmath>

namespace {

constexpr int ProbeTimeoutMs = 120000;
// The packets read to find where the video ends: those of the file's last
// seconds.
constexpr double TailSeconds = 10.0;

double toSeconds(const QTime &time)
{
    return QTime(0, 0).msecsTo(time) / 1000.0;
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

// One ffprobe run on the first video stream; its JSON answer, or why there
// is none.
QString runProbe(const QString &ffprobe, const QStringList &args, QJsonObject *answer)
{
    QProcess probe;
    platform::startBoundProcess(&probe, ffprobe, args, QIODevice::ReadOnly);
    if (!probe.waitForStarted(30000))
        return QStringLiteral("ffprobe could not be started");
    if (!probe.waitForFinished(ProbeTimeoutMs)) {
        probe.kill();
        probe.waitForFinished(5000);
        return QStringLiteral("ffprobe did not finish reading it");
    }
    if (probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0) {
        const QString why = QString::fromLocal8Bit(probe.readAllStandardError()).trimmed();
        return why.isEmpty() ? QStringLiteral("ffprobe could not read it")
                             : why.section(QLatin1Char('\n'), -1);
    }
    *answer = QJsonDocument::fromJson(probe.readAllStandardOutput()).object();
    return QString();
}

// The end of the video: the latest packet end among the packets read (in
// decoding order the last packet need not be the last frame shown).
double packetsEnd(const QJsonArray &packets, double rate)
{
    double end = -1;
    for (const QJsonValue &value : packets) {
        const QJsonObject packet = value.toObject();
        const double pts = numberOf(packet, "pts_time");
        if (pts < 0)
            continue;
        const double length = numberOf(packet, "duration_time", rate > 0 ? 1.0 / rate : 0.0);
        end = qMax(end, pts + length);
    }
    return end;
}

QStringList probeOptions(double lengthHint)
{
    const QString streamEntries =
        QStringLiteral("stream=codec_type,start_time,avg_frame_rate,nb_frames,nb_read_packets:"
                       "format=duration");
    if (lengthHint < 0)
        return {QStringLiteral("-count_packets"), QStringLiteral("-show_entries"), streamEntries};
    // A shorter file than expected ends before this point: the read then
    // starts at its last key frame.
    return {QStringLiteral("-read_intervals"),
            QString::number(qMax(0.0, lengthHint - TailSeconds), 'f', 3),
            QStringLiteral("-show_entries"),
            QStringLiteral("packet=pts_time,duration_time:") + streamEntries};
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

} // namespace

QStringList mediaFactsArguments(const QString &path, double lengthHint)
{
    QStringList args{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
                     QStringLiteral("v:0")};
    args << probeOptions(lengthHint) << QStringLiteral("-of") << QStringLiteral("json")
         << QStringLiteral("-i") << path;
    return args;
}

MediaFacts probeMediaFacts(const QString &ffprobe, const QString &path, double lengthHint)
{
    MediaFacts facts;
    if (!QFileInfo(path).isFile()) {
        facts.error = QStringLiteral("the file does not exist");
        return facts;
    }
    QJsonObject answer;
    facts.error = runProbe(ffprobe, mediaFactsArguments(path, lengthHint), &answer);
    if (!facts.error.isEmpty())
        return facts;
    facts.readable = true;
    const QJsonObject video = answer.value(QStringLiteral("streams")).toArray().at(0).toObject();
    facts.hasVideo = video.value(QStringLiteral("codec_type")).toString() == QLatin1String("video");
    if (!facts.hasVideo)
        return facts;
    const double rate = rateOf(video.value(QStringLiteral("avg_frame_rate")).toString());
    const double end = packetsEnd(answer.value(QStringLiteral("packets")).toArray(), rate);
    if (end >= 0)
        facts.videoSeconds = qMax(0.0, end - qMax(0.0, numberOf(video, "start_time", 0)));
    facts.videoFrames = qint64(numberOf(video, "nb_read_packets"));
    if (facts.videoFrames < 0)
        facts.videoFrames = qint64(numberOf(video, "nb_frames"));
    if (facts.videoSeconds < 0 && facts.videoFrames >= 0 && rate > 0)
        facts.videoSeconds = facts.videoFrames / rate;
    return facts;
}

double lengthTolerance(double frameRate)
{
    if (frameRate <= 0 || !std::isfinite(frameRate))
        return 0.25;
    return qMax(2.0 / frameRate, 0.1);
}

QString outputProblem(const MediaFacts &facts, const OutputExpectation &expected)
{
    if (!facts.readable)
        return QStringLiteral("output cannot be read (%1)").arg(facts.error);
    if (!facts.hasVideo)
        return QStringLiteral("output has no readable video stream");
    if (expected.duration.isValid()) {
        const double source = toSeconds(expected.duration);
        if (facts.videoSeconds < 0)
            return QStringLiteral("output's video length cannot be read, the source is %1 s long")
                .arg(QString::number(source, 'f', 1));
        if (std::abs(facts.videoSeconds - source) <= lengthTolerance(expected.frameRate))
            return QString();
        QString sourceText;
        const QString outputText = secondsPair(facts.videoSeconds, source, &sourceText);
        return QStringLiteral("output is %1 s long, the source %2 s").arg(outputText, sourceText);
    }
    const qint64 needed = qMax<qint64>(expected.reportedFrames, 1);
    if (facts.videoFrames < needed)
        return QStringLiteral("output has %1 video frames, the encoder reported %2")
            .arg(qMax<qint64>(facts.videoFrames, 0))
            .arg(needed);
    return QString();
}

QString checkFinishedOutput(const QString &ffprobe, const QString &output, const QString &source,
                            const OutputExpectation &expected)
{
    // Without a known duration the frames are what is compared.
    const double hint = expected.duration.isValid() ? toSeconds(expected.duration) : -1;
    const MediaFacts facts = probeMediaFacts(ffprobe, output, hint);
    const QString problem = outputProblem(facts, expected);
    if (problem.isEmpty() || !facts.hasVideo || facts.videoSeconds < 0 || hint < 0
        || !QFileInfo(source).isFile())
        return problem;
    const MediaFacts sourceFacts = probeMediaFacts(ffprobe, source, hint);
    if (sourceFacts.videoSeconds < 0)
        return problem;
    OutputExpectation ofSourceVideo = expected;
    ofSourceVideo.duration =
        QTime(0, 0).addMSecs(qint64(std::llround(sourceFacts.videoSeconds * 1000)));
    return outputProblem(facts, ofSourceVideo).isEmpty() ? QString() : problem;
}
