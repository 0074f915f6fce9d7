// Progress parsing: the line forms of ffmpeg's progress output, the
// percentage, elapsed time and time-left rules, and real ffmpeg output.
#include "engine/linesplitter.h"
#include "engine/progressparser.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Shows milliseconds, so the rows can check hundredths of a second. An invalid time becomes a
// word, which makes a failed comparison readable and cannot match an expected time.
QString timeText(const Duration &t)
{
    return t.isValid() ? t.toString(true) : QStringLiteral("invalid");
}

} // namespace

// The parse functions return whether a line was a progress line and leave the values in shared
// state, which the progress getters read. Nothing resets that state between tests, so each one
// parses a line of its own before it reads.
class TestProgressParser : public QObject
{
    Q_OBJECT

private slots:
    void encodeLines_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QTime>("duration");
        QTest::addColumn<int>("totalFrames");
        QTest::addColumn<QTime>("offset"); // elapsed time of the run (stopwatch not running)
        QTest::addColumn<double>("percent");
        QTest::addColumn<QString>("fps");
        QTest::addColumn<QString>("bitrate");
        QTest::addColumn<QString>("position");
        QTest::addColumn<QString>("elapsed");
        QTest::addColumn<QString>("timeLeft");

        // With 120 s as the duration, one percent is 1.2 s of position.
        const QTime twoMinutes(0, 2, 0);
        // clang-format off
        QTest::newRow("ffmpeg 5.1 line") << "frame=  100 fps= 25 q=28.0 size=     256kB time=00:01:00.00 bitrate= 118.5kbits/s speed=1.0x" << twoMinutes << 400 << QTime(0, 0, 10) << 50.0 << "25" << "118.5" << "00:01:00.000" << "00:00:10.000" << "00:00:30.000";
        // 5.12 s of 120 s is 4.2667 percent, given as 4.27. With no expected frame total the time
        // left stays zero.
        QTest::newRow("hundredths of the position") << "frame=1 fps=0.0 time=00:00:05.12 bitrate=1.0kbits/s" << twoMinutes << 0 << QTime(0, 0) << 4.27 << "0.0" << "1.0" << "00:00:05.120" << "00:00:00.000" << "00:00:00.000";
        // A line without "frame=" still counts as progress. Its missing fps and the bitrate "N/A"
        // both become "0.0", and without a frame number there is no time left.
        QTest::newRow("time only") << "size=  12kB time=00:00:30.00 bitrate=N/A speed=2x" << twoMinutes << 100 << QTime(0, 0, 5) << 25.0 << "0.0" << "0.0" << "00:00:30.000" << "00:00:05.000" << "00:00:00.000";
        // The row before left a position of 30 s, so the zero here shows that a missing field is
        // reset and not kept. The time left comes from the frames: 10 took 2 s, so the other 90
        // take 18 s.
        QTest::newRow("frame without time") << "frame=   10 fps=5.5 q=-1.0" << twoMinutes << 100 << QTime(0, 0, 2) << 0.0 << "5.5" << "0.0" << "00:00:00.000" << "00:00:02.000" << "00:00:18.000";
        // 0.01 s of an hour is about 0.0003 percent. Rounding to the nearest hundredth would give
        // 0; rounding up gives 0.01.
        QTest::newRow("ceiling at the next hundredth") << "frame=1 time=00:00:00.01" << QTime(1, 0, 0) << 0 << QTime(0, 0) << 0.01 << "0.0" << "0.0" << "00:00:00.010" << "00:00:00.000" << "00:00:00.000";
        QTest::newRow("past the end is 100") << "frame=1 time=00:03:00.00" << twoMinutes << 0 << QTime(0, 0) << 100.0 << "0.0" << "0.0" << "00:03:00.000" << "00:00:00.000" << "00:00:00.000";
        // Without a duration there is nothing to divide by: a position past zero counts as 100
        // percent, and a position of zero, in the next row, as 0.
        QTest::newRow("no duration") << "frame=5 time=00:00:01.00" << QTime() << 0 << QTime(0, 0, 1) << 100.0 << "0.0" << "0.0" << "00:00:01.000" << "00:00:01.000" << "00:00:00.000";
        QTest::newRow("no duration, no position") << "frame=0 time=00:00:00.00" << QTime() << 0 << QTime(0, 0) << 0.0 << "0.0" << "0.0" << "00:00:00.000" << "00:00:00.000" << "00:00:00.000";
        // With 500 of 400 frames done the remainder would be negative; the time left stops at zero
        // instead.
        QTest::newRow("more frames than expected") << "frame=500 time=00:01:00.00" << twoMinutes << 400 << QTime(0, 0, 10) << 50.0 << "0.0" << "0.0" << "00:01:00.000" << "00:00:10.000" << "00:00:00.000";
        // One frame took an hour and two are left, hence two hours. 1 s of 120 s is 0.8333
        // percent, rounded up to 0.84.
        QTest::newRow("hours left") << "frame=1 time=00:00:01.00" << twoMinutes << 3 << QTime(1, 0, 0) << 0.84 << "0.0" << "0.0" << "00:00:01.000" << "01:00:00.000" << "02:00:00.000";
        // A run with a second output (the preview frames): a quality per
        // output, the last marked "L" on the final line, and the first
        // output's frames, rate and bitrate.
        QTest::newRow("two outputs") << "frame=  110 fps= 46 q=27.0 q=27.0 size=       1kB time=00:00:03.24 bitrate=   1.4kbits/s speed=1.35x" << twoMinutes << 400 << QTime(0, 0, 10) << 2.7 << "46" << "1.4" << "00:00:03.240" << "00:00:10.000" << "00:00:26.000";
        // The time left is cut to whole seconds: 250 frames at 10 s per 150 are 16.67 s, shown as
        // 16.
        QTest::newRow("two outputs, last line") << "frame=  150 fps= 52 q=-1.0 Lq=27.0 size=    2029kB time=00:00:06.00 bitrate=2769.7kbits/s speed=2.08x" << twoMinutes << 400 << QTime(0, 0, 10) << 5.0 << "52" << "2769.7" << "00:00:06.000" << "00:00:10.000" << "00:00:16.000";
        QTest::newRow("two outputs, none encoded yet") << "frame=   14 fps=0.0 q=0.0 q=0.0 size=       1kB time=00:00:00.00 bitrate=N/A speed=   0x" << twoMinutes << 400 << QTime(0, 0, 1) << 0.0 << "0.0" << "0.0" << "00:00:00.000" << "00:00:01.000" << "00:00:27.000";
        // 99 frames at an hour each make 99 hours. The hours must not wrap at 24, as they would in
        // a QTime.
        QTest::newRow("a day left or more") << "frame=1 time=00:00:01.00" << twoMinutes << 100 << QTime(1, 0, 0) << 0.84 << "0.0" << "0.0" << "00:00:01.000" << "01:00:00.000" << "99:00:00.000";
        // clang-format on
    }

    // A source of 30 hours: the position 15 hours in is half of it, and the
    // elapsed time and the time left go on past a day.
    void dayLongSource()
    {
        const Duration thirtyHours = Duration::fromParts(30, 0, 0);
        // The leading colons are needed because this class has a test slot of the same name, which
        // hides the function. 30 hours are 108000 s, times 25 gives 2700000 frames.
        QCOMPARE(::expectedFrames(QStringLiteral("25"), thirtyHours), 2700000);
        // Half of the frames took 26 hours, so the other half is expected to take 26 hours as
        // well. The stopwatch is not started, so the elapsed time is the offset alone.
        QVERIFY(parseEncodeProgress(QStringLiteral("frame=1350000 fps=25 time=15:00:00.00 "
                                                   "bitrate= 1.0kbits/s"),
                                    thirtyHours, 2700000, QElapsedTimer(),
                                    Duration::fromParts(26, 0, 0)));
        QCOMPARE(progressPercent(), 50.0);
        QCOMPARE(timeText(progressPosition()), QStringLiteral("15:00:00.000"));
        QCOMPARE(timeText(progressElapsed()), QStringLiteral("26:00:00.000"));
        QCOMPARE(timeText(progressTimeLeft()), QStringLiteral("26:00:00.000"));
        // 45 hours lie past the end of the 30 hour source, so the extraction percentage is capped
        // at 100 too.
        QVERIFY(parseExtractProgress(QStringLiteral("frame=1 time=45:00:00.00"), thirtyHours));
        QCOMPARE(progressPercent(), 100.0);
    }

    void encodeLines()
    {
        QFETCH(QString, line);
        QFETCH(QTime, duration);
        QFETCH(int, totalFrames);
        QFETCH(QTime, offset);
        QFETCH(double, percent);
        QFETCH(QString, fps);
        QFETCH(QString, bitrate);
        QFETCH(QString, position);
        QFETCH(QString, elapsed);
        QFETCH(QString, timeLeft);
        QVERIFY(parseEncodeProgress(line, duration, totalFrames, QElapsedTimer(), offset));
        QCOMPARE(progressPercent(), percent);
        QCOMPARE(progressFps(), fps);
        QCOMPARE(progressBitrate(), bitrate);
        QCOMPARE(timeText(progressPosition()), position);
        QCOMPARE(timeText(progressElapsed()), elapsed);
        QCOMPARE(timeText(progressTimeLeft()), timeLeft);
        // The frame total is kept in the state exactly as it was passed in, also when it is 0.
        QCOMPARE(progressStateSnapshot().totalFrames, totalFrames);
    }

    void otherLinesLeaveTheStateAlone()
    {
        // Fills the state with values other than the defaults, 50 percent among them, so that a
        // wrongly reset state differs from an untouched one.
        QVERIFY(parseEncodeProgress(QStringLiteral("frame=7 fps=3.0 time=00:00:10.00 bitrate=9.9kbits/s"),
                                    QTime(0, 0, 20), 0, QElapsedTimer(), QTime(0, 0)));
        const ProgressState before = progressStateSnapshot();
        QVERIFY(!parseEncodeProgress(QStringLiteral("Stream mapping:"), QTime(0, 0, 20), 0,
                                     QElapsedTimer(), QTime(0, 0)));
        QVERIFY(!parseEncodeProgress(QStringLiteral("  encoder         : Lavc59.37.100 libx264"),
                                     QTime(0, 0, 20), 0, QElapsedTimer(), QTime(0, 0)));
        // The extraction parser writes to the same state, so it has to refuse foreign lines as
        // well.
        QVERIFY(!parseExtractProgress(QStringLiteral("Press [q] to stop, [?] for help"),
                                      QTime(0, 0, 20)));
        const ProgressState after = progressStateSnapshot();
        QCOMPARE(after.frame, before.frame);
        QCOMPARE(after.percent, before.percent);
        QCOMPARE(after.fps, before.fps);
        QCOMPARE(after.position, before.position);
    }

    void extractionWritesOnlyThePercent()
    {
        QVERIFY(parseEncodeProgress(QStringLiteral("frame=7 fps=3.0 time=00:00:10.00"),
                                    QTime(0, 0, 20), 0, QElapsedTimer(), QTime(0, 0)));
        // 5 s of 20 s replace the 50 percent of the encode line with 25. The fps and position in
        // this line differ from the earlier ones, so writing them by mistake would show.
        QVERIFY(parseExtractProgress(QStringLiteral("frame=  2 fps=0.0 time=00:00:05.00 speed=9x"),
                                     QTime(0, 0, 20)));
        QCOMPARE(progressPercent(), 25.0);
        QCOMPARE(progressFps(), QStringLiteral("3.0"));
        QCOMPARE(progressPosition(), QTime(0, 0, 10));
        // Extraction needs a time in the line. A frame number alone is refused here, although
        // parseEncodeProgress accepts it.
        QVERIFY(!parseExtractProgress(QStringLiteral("frame=  2 fps=0.0"), QTime(0, 0, 20)));
        QCOMPARE(progressPercent(), 25.0);
    }

    void elapsedGoesOnFromThePauseOffset()
    {
        // Paused after 1 min 30 s; resumed: the stopwatch restarts from zero.
        QElapsedTimer resumed;
        resumed.start();
        QVERIFY(parseEncodeProgress(QStringLiteral("frame=10 time=00:00:01.00"), QTime(0, 1), 0,
                                    resumed, QTime(0, 1, 30)));
        // The lower bound fails if the offset is lost, since the stopwatch alone is near zero. The
        // 5 s above it allow for a slow machine.
        QVERIFY(progressElapsed() >= QTime(0, 1, 30));
        QVERIFY(progressElapsed() < QTime(0, 1, 35));
    }

    void expectedFrames_data()
    {
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QTime>("duration");
        QTest::addColumn<int>("frames");
        // The duration is cut to whole seconds first: 10.9 s count as 10, times 25 gives 250 and
        // not 272.
        QTest::newRow("whole seconds only") << "25" << QTime(0, 0, 10, 900) << 250;
        // Blanks around the rate are ignored. 23.976 times 60 is 1438.56, cut to 1438.
        QTest::newRow("NTSC film") << " 23.976 " << QTime(0, 1, 0) << 1438;
        // A rate that is not a number gives 0 frames, which in turn leaves the time left at zero.
        QTest::newRow("no rate") << "?" << QTime(0, 1, 0) << 0;
        QTest::newRow("no duration") << "25" << QTime() << 0;
    }

    void expectedFrames()
    {
        QFETCH(QString, rate);
        QFETCH(QTime, duration);
        QFETCH(int, frames);
        QCOMPARE(::expectedFrames(rate, duration), frames);
    }

    void realFfmpegOutput_data()
    {
        QTest::addColumn<bool>("previewOutput");
        QTest::newRow("one output") << false;
        // The preview frames as a second output of the same run.
        QTest::newRow("with the preview frames") << true;
    }
    void realFfmpegOutput()
    {
        QFETCH(bool, previewOutput);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QProcess ffmpeg;
        // Both inputs are generated by ffmpeg, so no media file is needed. The short stats period
        // asks for a report every 0.05 s, as a clip this small may be done before the usual
        // interval has passed.
        QStringList arguments{"-hide_banner", "-stats_period", "0.05", "-f", "lavfi", "-i",
                              "testsrc2=size=64x48:rate=25:duration=2", "-f", "lavfi", "-i",
                              "sine=duration=2", "-c:v", "mpeg4", "-c:a", "aac", "-y",
                              dir.filePath(QStringLiteral("out.mkv"))};
        // ffmpeg applies options to the output that follows them, so these must come after out.mkv
        // to describe the second output. One frame per second makes 1.jpg and 2.jpg from the 2 s
        // clip.
        if (previewOutput)
            arguments << "-map"
                      << "0:v:0"
                      << "-vf"
                      << "fps=1"
                      << "-q:v"
                      << "27"
                      << dir.filePath(QStringLiteral("%d.jpg"));
        ffmpeg.start(QStringLiteral("ffmpeg"), arguments);
        QVERIFY(ffmpeg.waitForFinished(60000));
        const QByteArray err = ffmpeg.readAllStandardError();
        // The splitter has to break lines at carriage returns. Without one in the output the test
        // would not exercise that.
        QVERIFY2(err.contains('\r'), "ffmpeg ends its progress lines with a carriage return");

        LineSplitter splitter;
        QStringList lines = splitter.feed(err);
        // finish() hands over the text after the last line end, so it must follow feed() or a
        // final unterminated line would be missing.
        lines << splitter.finish();
        int progressLines = 0;
        const QTime duration(0, 0, 2);
        QElapsedTimer timer;
        timer.start();
        for (const QString &line : lines) {
            const bool isProgress = line.startsWith(QLatin1String("frame="));
            // Checks both directions on real output: lines starting with "frame=" must be
            // accepted, and the stream descriptions and other messages refused.
            QCOMPARE(parseEncodeProgress(line, duration, 50, timer, QTime(0, 0)), isProgress);
            if (isProgress)
                ++progressLines;
        }
        QVERIFY(progressLines >= 1);
        // The last line reports the end of the clip.
        QVERIFY2(progressPosition() >= QTime(0, 0, 1, 900), qPrintable(timeText(progressPosition())));
        // The lower bound matches the position check above: 1.9 s of 2 s is 95 percent.
        QVERIFY(progressPercent() >= 95.0 && progressPercent() <= 100.0);
        // 2 s at 25 frames per second are 50 frames. With the preview output the number must still
        // be that of the first output, not the few pictures of the second.
        QCOMPARE(progressStateSnapshot().frame, 50);
        QVERIFY(progressBitrate() != QLatin1String("0.0"));
        // Confirms that the second output was really written in the one row and is absent in the
        // other, so the two rows do test different ffmpeg output.
        QCOMPARE(QFile::exists(dir.filePath(QStringLiteral("2.jpg"))), previewOutput);
    }
};

// The parser needs no widgets, so a core application is enough and the test runs without a
// display.
QTEST_GUILESS_MAIN(TestProgressParser)
#include "tst_progressparser.moc"
