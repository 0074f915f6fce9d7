/*
 * Reads ffmpeg's progress lines and keeps the latest figures in g_progress, which the accessors at
 * the end read and write directly. An encoder line goes through four patterns, then position,
 * percent, elapsed time and time left are worked out, and the record is written only once they are
 * all ready. Preview extraction shares that record. Neither it nor the pattern list is locked, so
 * calls must stay on one thread.
 */
#include "engine/progressparser.h"

#include "engine/probeparser.h"

#include <QList>
#include <QRegularExpression>

#include <cmath>

namespace {

constexpr int kMaxParsedLine = 4096;

ProgressState g_progress;
QList<QRegularExpression> progressRegexes;

// The values are indexes into progressRegexes, so their order must match the order in which
// progressRx() appends the patterns.
enum ProgressPattern {
    FramePattern,
    FpsPattern,
    BitratePattern,
    TimePattern,
};

const QRegularExpression &progressRx(ProgressPattern p)
{
    // The patterns are compiled on the first call and reused for later lines. The list must not
    // change after that, as callers receive a reference into it.
    if (progressRegexes.isEmpty()) {
        // Numbers keep at most one decimal: "fps=23.98" captures "23.9". The digits may be
        // missing, so a bare "frame=" still matches with an empty text, but "bitrate=N/A" does
        // not, since "kbits/s" must follow the number.
        progressRegexes << QRegularExpression(QStringLiteral("frame=\\s*([0-9]*)"))
                        << QRegularExpression(QStringLiteral("fps=\\s*([0-9]*\\.?[0-9]?)"))
                        << QRegularExpression(QStringLiteral("bitrate=\\s*([0-9]*\\.?[0-9]?)kbits/s"))
                        << QRegularExpression(QStringLiteral(
                               "time=\\s*([0-9]*):([0-9]*):([0-9]*)\\.([0-9]*)"));
    }
    return progressRegexes.at(p);
}

qint64 msOf(const Duration &t)
{
    return t.msecs();
}

Duration positionOf(const QRegularExpressionMatch &time)
{
    // A line without a readable time, such as "time=N/A", counts as position 0 and so as 0
    // percent.
    if (!time.hasMatch())
        return Duration::fromMSecs(0);
    return timeFromParts(time.captured(1), time.captured(2), time.captured(3), time.captured(4));
}

// Whole seconds of any length; a negative count is 0.
Duration wholeSeconds(double seconds)
{
    if (!std::isfinite(seconds) || seconds <= 0)
        return Duration::fromMSecs(0);
    // Far beyond any real encode: kept where qint64 milliseconds still hold it.
    return Duration::fromMSecs(qint64(qMin(seconds, 1e12)) * 1000);
}

Duration timeLeftOf(qint64 elapsedSeconds, int frames, int totalFrames)
{
    // Average time per frame times the frames still to come: 10 s for 100 of 400 frames gives 0.1
    // * 300 = 30 s. Zero frames make the result infinite or NaN, and a count past the total makes
    // it negative; wholeSeconds() turns each of these into 0.
    return wholeSeconds(double(elapsedSeconds) / frames * (double(totalFrames) - frames));
}

QString head(const QString &line)
{
    return line.size() > kMaxParsedLine ? line.left(kMaxParsedLine) : line;
}

} // namespace

int expectedFrames(const QString &frameRate, const Duration &duration)
{
    bool ok = false;
    const double rate = frameRate.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(rate) || !duration.isValid())
        return 0;
    // Integer division drops the part second: 10500 ms at "25" counts as 10 s, hence 250 frames.
    const double frames = rate * (msOf(duration) / 1000);
    // Converting a double outside the int range is undefined, so such products end here.
    if (frames <= 0 || frames >= 2147483647.0)
        return 0;
    return int(frames);
}

double progressPercentOf(const Duration &position, const Duration &duration)
{
    const qint64 pos = msOf(position);
    const qint64 dur = msOf(duration);
    if (pos <= 0)
        return 0.0;
    if (dur <= 0)
        return 100.0;
    // Scaled to hundredths before rounding up: 1000 of 3000 ms is 3333.33, which becomes 3334 and
    // then 33.34.
    const double percent = std::ceil(double(pos) * 10000.0 / double(dur)) / 100.0;
    return percent > 100.0 ? 100.0 : percent;
}

bool parseEncodeProgress(const QString &fullLine, const Duration &duration, int totalFrames,
                         const QElapsedTimer &timer, const Duration &offset)
{
    if (!fullLine.contains(QLatin1Char('=')))
        return false;
    const QString line = head(fullLine);
    const QRegularExpressionMatch frame = progressRx(FramePattern).match(line);
    const QRegularExpressionMatch fps = progressRx(FpsPattern).match(line);
    const QRegularExpressionMatch bitrate = progressRx(BitratePattern).match(line);
    const QRegularExpressionMatch time = progressRx(TimePattern).match(line);
    // One matching field is enough to accept the line; the missing ones become 0 or "0.0" and
    // replace what the record held.
    if (!frame.hasMatch() && !fps.hasMatch() && !bitrate.hasMatch() && !time.hasMatch())
        return false;

    const int frames = frame.captured(1).toInt();
    QString fpsText = fps.captured(1);
    QString bitrateText = bitrate.captured(1);
    const Duration position = positionOf(time);

    const qint64 elapsedMs = (timer.isValid() ? timer.elapsed() : 0) + msOf(offset);
    const qint64 elapsedSeconds = elapsedMs / 1000;

    const double percent = progressPercentOf(position, duration);
    const Duration left = timeLeftOf(elapsedSeconds, frames, totalFrames);
    const Duration elapsed = wholeSeconds(double(elapsedSeconds));

    if (fpsText.isEmpty())
        fpsText = QStringLiteral("0.0");
    if (bitrateText.isEmpty())
        bitrateText = QStringLiteral("0.0");

    g_progress.timeLeft = left;
    g_progress.elapsedTime = elapsed;
    g_progress.frame = frames;
    g_progress.totalFrames = totalFrames;
    g_progress.position = position;
    g_progress.fps = fpsText;
    g_progress.bitrate = bitrateText;
    g_progress.percent = percent;
    return true;
}

bool parseExtractProgress(const QString &fullLine, const Duration &duration)
{
    if (!fullLine.contains(QLatin1String("time=")))
        return false;
    const QRegularExpressionMatch time = progressRx(TimePattern).match(head(fullLine));
    if (!time.hasMatch())
        return false;
    g_progress.percent = progressPercentOf(positionOf(time), duration);
    return true;
}

double progressPercent() { return g_progress.percent; }
void setProgressPercent(double value) { g_progress.percent = value; }
QString progressFps() { return g_progress.fps; }
void setProgressFps(const QString &value) { g_progress.fps = value; }
QString progressBitrate() { return g_progress.bitrate; }
void setProgressBitrate(const QString &value) { g_progress.bitrate = value; }
Duration progressPosition() { return g_progress.position; }
void setProgressPosition(const Duration &value) { g_progress.position = value; }
Duration progressElapsed() { return g_progress.elapsedTime; }
void setProgressElapsed(const Duration &value) { g_progress.elapsedTime = value; }
Duration progressTimeLeft() { return g_progress.timeLeft; }
void setProgressTimeLeft(const Duration &value) { g_progress.timeLeft = value; }
void setProgressFrame(int value) { g_progress.frame = value; }
void setProgressTotalFrames(int value) { g_progress.totalFrames = value; }

ProgressState progressStateSnapshot()
{
    return g_progress;
}
