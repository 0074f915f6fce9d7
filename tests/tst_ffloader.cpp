// The tool worker with real processes: probes, encoder runs with and without
// a feeder (ffmpeg's own frame stream and the vspipe stand-in), pause and
// resume, closing a running encoder, tools that cannot be started, the next
// run started from a finish slot, and error output written in pieces.
#include "testenv.h"

#include "engine/errorscan.h"
#include "engine/ffloader.h"
#include "engine/probeparser.h"
#include "engine/progressparser.h"
#include "engine/stores.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A bare name, so the program is looked up through PATH; the encoder runs below use the machine's
// real ffmpeg.
const QString kFfmpeg = QStringLiteral("ffmpeg");

// Every signal of the worker, counted; the text signals keep their lines.
struct Spies
{
    // Each spy connects as it is constructed, so a Spies object has to exist before the run it
    // watches is started. It is declared after the worker in every test, which also means it is
    // destroyed before it. Being connected first has a further use: a test's own slot on the same
    // signal runs after the spy has already counted the emission.
    explicit Spies(FFLoader *w)
        : videoInfo(w, &FFLoader::setVideoInfo)
        , batchInfo(w, &FFLoader::setBatchInfo)
        , audioInfo(w, &FFLoader::setAudioInfo)
        , subtitleInfo(w, &FFLoader::setSubtitleInfo)
        , progress(w, &FFLoader::setProgress)
        , completed(w, &FFLoader::completed)
        , vk(w, &FFLoader::vkComplete)
        , rpu(w, &FFLoader::rpuFinished)
        , extractInfo(w, &FFLoader::extractInfo)
        , extractComplete(w, &FFLoader::extractComplete)
        , logs(w, &FFLoader::logs)
        , errorLogs(w, &FFLoader::errorLogs)
    {
    }
    QSignalSpy videoInfo, batchInfo, audioInfo, subtitleInfo, progress, completed, vk, rpu,
        extractInfo, extractComplete, logs, errorLogs;

    // value(0) yields an invalid QVariant, and so an empty string, for an emission without
    // arguments; the list therefore has one entry per emission and its indexes match the order of
    // the signals.
    static QStringList texts(const QSignalSpy &spy)
    {
        QStringList out;
        for (const QList<QVariant> &args : spy)
            out << args.value(0).toString();
        return out;
    }
    QStringList logLines() const { return texts(logs); }
    QStringList bannerLines() const { return texts(errorLogs); }
};

// The state letter of /proc/<pid>/stat ("R", "S", "T" for stopped, ...).
QChar processState(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return QChar();
    // Files under /proc report a size of zero, so the text is read to its end rather than by size.
    const QByteArray text = stat.readAll();
    // The second field is the command name in parentheses, and that name may itself hold spaces or
    // a ')'. Searching from the right finds the bracket that really ends it. In "4711 (ffmpeg) T
    // 1" the bracket is at index 12 and the state letter two further on, at 14.
    const int close = text.lastIndexOf(')');
    // The null QChar returned for unreadable or cut-off text differs from 'T'. A check for
    // "stopped" therefore fails on a process that is gone, while a check for "not stopped" passes,
    // so the latter alone does not prove that the process is alive.
    return close >= 0 && close + 2 < text.size() ? QChar::fromLatin1(text.at(close + 2)) : QChar();
}

QStringList lavfiToY4m(const QString &graph)
{
    // The Y4M stream carries frame size and rate in its header, so the reading side needs no
    // options beyond the format. The log level keeps ffmpeg's banner and progress off the feeder's
    // standard error, leaving only real errors there.
    return {"-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i", graph, "-f",
            "yuv4mpegpipe", "-"};
}

QStringList encodeFromPipe(const QString &output)
{
    // Both "-" and the format name match what lavfiToY4m writes; changing the format on one side
    // alone breaks the pair. With -y an output file that already exists is replaced instead of
    // refused.
    return {"-hide_banner", "-f", "yuv4mpegpipe", "-i", "-", "-c:v", "mpeg4", "-y", output};
}

// Frames of the first video stream of a file, counted by ffprobe.
int frameCount(const QString &path)
{
    // -count_frames makes ffprobe decode the stream, so the result is the number of frames that
    // can be read, not a figure taken from the container's header.
    const QString out = testenv::runFfprobe({"-v", "error", "-count_frames", "-select_streams",
                                             "v:0", "-show_entries", "stream=nb_read_frames",
                                             "-of", "csv=p=0", path});
    // toInt gives 0 for text that is no number, so a file ffprobe cannot count fails the
    // comparison with 25.
    return out.trimmed().toInt();
}

// What the main window resets before the main input's probe.
void resetProbeStores()
{
    // The stores are reached through free functions and outlive any single worker, so results of
    // an earlier test would still be readable and could make a probe that stored nothing look
    // successful.
    resetVideoInfo();
    clearAudioStreams();
    clearSubtitleStreams();
    clearDurationLine();
}

} // namespace

// Every test makes its own worker, but the temporary folder, the source clip and the process-wide
// stores and error flags are shared. Tests therefore write under file names of their own and reset
// whichever store they are about to check.
class TestFFLoader : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_clip; // 1 s, 25 fps, with a mono audio track

    QString path(const QString &name) const { return m_dir.filePath(name); }

private slots:
    void initTestCase()
    {
        // A check that fails in initTestCase makes Qt Test skip the test functions, so they can
        // rely on the folder and the clip being there.
        QVERIFY(m_dir.isValid());
        m_clip = testenv::makeClip(path(QStringLiteral("clip.mkv")),
                                   {QStringLiteral("testsrc2=size=64x48:rate=25:duration=1"),
                                    QStringLiteral("sine=duration=1")},
                                   {"-c:v", "libx264", "-colorspace", "bt470bg", "-color_primaries",
                                    "bt470bg", "-color_trc", "gamma28", "-c:a", "aac",
                                    "-metadata:s:a:0", "language=eng"});
        QVERIFY(!m_clip.isEmpty());
    }

    void probeInput()
    {
        FFLoader worker;
        Spies spies(&worker);
        resetProbeStores();
        worker.probeInput({"-hide_banner", "-i", m_clip}, QStringLiteral("ffprobe"));
        // The call returns while the probe is still under way; its result arrives through the
        // event loop.
        QVERIFY(FFLoader::isRunning(worker.probeProcess));
        // wait() returns true only for an emission that happens after it is called, so nothing
        // between the start and this line may run the event loop for long. The count that follows
        // then rules out a second report.
        QVERIFY(spies.videoInfo.wait(20000));
        QCOMPARE(spies.videoInfo.count(), 1);
        // The member goes back to null when a run is over, so a non-null pointer means a probe in
        // progress.
        QCOMPARE(worker.probeProcess, nullptr);
        QCOMPARE(videoCodec(), QStringLiteral("AVC"));
        QCOMPARE(videoResolution(), QStringLiteral("64x48"));
        QCOMPARE(videoColorMatrix(), QStringLiteral("bt470bg"));
        // The clip was made with the option value gamma28, but ffprobe prints that transfer curve
        // under the name bt470bg, so the two spellings do belong together.
        QCOMPARE(videoColorTransfer(), QStringLiteral("bt470bg"));
        QCOMPARE(videoFrameRate(), QStringLiteral("25"));
        QVERIFY(videoDuration().isValid());
        QCOMPARE(audioStreamCount(), 1);
        // The clip was tagged with "eng"; the store hands the code out in capitals.
        QCOMPARE(audioStreamLanguage(0), QStringLiteral("ENG"));
        // Probe lines are never logged.
        QCOMPARE(spies.logs.count(), 0);
        QCOMPARE(spies.errorLogs.count(), 0);
    }

    // ffprobe writes one line in several pieces; whatever the pieces, the
    // description comes out the same as from the whole text.
    void probeOutputInPieces_data()
    {
        QTest::addColumn<int>("pieceBytes");
        // Pieces this small cut through words, numbers and line ends alike, so a line can only be
        // recognised after its parts have been put together again.
        QTest::newRow("3 bytes") << 3;
        QTest::newRow("17 bytes") << 17;
        QTest::newRow("64 bytes") << 64;
    }

    void probeOutputInPieces()
    {
        QFETCH(int, pieceBytes);
        QString err;
        // The text to replay is taken from a real ffprobe run on the same clip, so the expected
        // values are those of the direct probe.
        testenv::runFfprobe({"-hide_banner", "-i", m_clip}, &err);
        // Without its last line feed: the rest is handed on at the end of the run.
        const QByteArray text = err.trimmed().toUtf8();

        FFLoader worker;
        Spies spies(&worker);
        resetProbeStores();
        // A "probe" that passes on what it reads, piece by piece, to its
        // standard error.
        worker.probeInput({"-c", "cat >&2"}, QStringLiteral("/bin/sh"));
        // The worker's own QProcess is used as the way in: whatever is written to its standard
        // input comes back on its standard error, where the worker reads.
        QVERIFY(worker.probeProcess->waitForStarted(5000));
        // mid() shortens the last piece by itself: 100 bytes in pieces of 64 are sent as 64 and
        // 36.
        for (int at = 0; at < text.size(); at += pieceBytes) {
            worker.probeProcess->write(text.mid(at, pieceBytes));
            // write() only fills QProcess's buffer. Without waiting for the bytes to go out,
            // several pieces would be sent as one and the splitting would not be tested; the short
            // event loop run after it lets the worker read in between.
            QVERIFY(worker.probeProcess->waitForBytesWritten(1000));
            QTest::qWait(1);
        }
        // cat ends only at the end of its input, so without this the probe would go on running and
        // the signal would not come.
        worker.probeProcess->closeWriteChannel();
        QVERIFY(spies.videoInfo.wait(30000));
        QCOMPARE(spies.videoInfo.count(), 1);
        QCOMPARE(videoCodec(), QStringLiteral("AVC"));
        QCOMPARE(videoResolution(), QStringLiteral("64x48"));
        QCOMPARE(videoFrameRate(), QStringLiteral("25"));
        QCOMPARE(videoColorPrimaries(), QStringLiteral("bt470bg"));
        QVERIFY(videoDuration().isValid());
        // The audio stream line is the last one, without a line feed.
        QCOMPARE(audioStreamCount(), 1);
        // The sine source has a single channel. This also shows that the unterminated last line
        // was parsed in full and not just up to some earlier piece.
        QCOMPARE(audioStreamChannels(0), QStringLiteral("Mono"));
    }

    void encodeWithoutFeeder()
    {
        FFLoader worker;
        Spies spies(&worker);
        // Duration times rate gives the frame total that progress is measured against: 1 s at 25
        // frames per second is the 25 checked below.
        const JobTiming job{QTime(0, 0, 1), QStringLiteral("25")};
        // The short statistics period makes ffmpeg report every 50 ms instead of at its slower
        // default, so that even a brief run has progress lines.
        worker.startEncode({"-hide_banner", "-stats_period", "0.05", "-f", "lavfi", "-i",
                            "testsrc2=size=64x48:rate=25:duration=1", "-c:v", "mpeg4", "-y",
                            path(QStringLiteral("alone.mkv"))},
                           {}, kFfmpeg, QString(), false, job);
        // An empty list of feeder arguments means a run without a feeder, whatever is passed as
        // its program.
        QCOMPARE(worker.vspipeProcess, nullptr);
        QVERIFY(worker.encodeTimer && worker.encodeTimer->isValid());
        QVERIFY(worker.elapsedOffset && *worker.elapsedOffset == QTime(0, 0));
        QVERIFY(spies.completed.wait(30000));
        QCOMPARE(spies.completed.count(), 1);
        // How many reports there are depends on the machine's speed, so only a lower bound is
        // checked.
        QVERIFY(spies.progress.count() >= 1);
        QCOMPARE(worker.encodeProcess, nullptr);
        // The last frame of the 1 s clip starts at 0.96 s; the run counts the
        // frames of the job it was started for.
        QVERIFY(progressPercent() >= 96.0);
        QCOMPARE(progressStateSnapshot().totalFrames, 25);
        // Progress lines are not logged; the rest of ffmpeg's output is.
        const QStringList logged = spies.logLines();
        QVERIFY(!logged.isEmpty());
        for (const QString &line : logged)
            QVERIFY2(!line.startsWith(QLatin1String("frame=")), qPrintable(line));
        QVERIFY(logged.join(QLatin1Char('\n')).contains(QLatin1String("Stream mapping:")));
        // The summary at the end of a run comes as three separate emissions, and the middle one
        // names the outcome. Other tests read just that one with value(1).
        QCOMPARE(spies.bannerLines(),
                 (QStringList{"\n#================================================#",
                              "General process logs: Unknown/No error",
                              "#================================================#\n"}));
        QCOMPARE(frameCount(path(QStringLiteral("alone.mkv"))), 25);
    }

    // The job's duration reaches the run's percent whatever its length: a
    // 30 h source at 15 h is half done.
    void dayLongJobProgress()
    {
        FFLoader worker;
        Spies spies(&worker);
        // QTime ends at 23:59:59.999 and cannot hold 30 h, hence Duration. The total is 30 * 3600
        // s * 25 = 2,700,000 frames.
        const JobTiming job{Duration::fromParts(30, 0, 0), QStringLiteral("25")};
        // A shell prints one progress line in ffmpeg's form and exits, which spares a real 30 h
        // encode. Its frame number and its time both stand at half of the job: 1,350,000 of
        // 2,700,000 frames, 15 of 30 hours.
        worker.startEncode({"-c", "echo 'frame=1350000 fps=25 time=15:00:00.00 bitrate= 1.0kbits/s' >&2"},
                           {}, QStringLiteral("/bin/sh"), QString(), false, job);
        QVERIFY(spies.completed.wait(30000));
        QVERIFY(spies.progress.count() >= 1);
        QCOMPARE(progressPercent(), 50.0);
        QCOMPARE(progressStateSnapshot().totalFrames, 2700000);
    }

    void encodeFedByFfmpeg()
    {
        FFLoader worker;
        Spies spies(&worker);
        const JobTiming job{QTime(0, 0, 1), QStringLiteral("25")};
        const QString out = path(QStringLiteral("piped.mkv"));
        worker.startEncode(encodeFromPipe(out),
                           lavfiToY4m(QStringLiteral("testsrc2=size=64x48:rate=25:duration=1")),
                           kFfmpeg, kFfmpeg, false, job);
        QVERIFY(worker.vspipeProcess);
        // The QPointer turns null when the process object is deleted. It has to be taken now,
        // because the worker's member is cleared at the end of the run and could no longer show
        // whether the object was released.
        QPointer<QProcess> feeder = worker.vspipeProcess;
        QVERIFY(spies.completed.wait(30000));
        QCOMPARE(spies.completed.count(), 1);
        QCOMPARE(worker.vspipeProcess, nullptr);
        QCOMPARE(worker.encodeProcess, nullptr);
        // Deletion may come later than the completed signal, so it is polled for rather than
        // checked once.
        QTRY_VERIFY(feeder.isNull()); // released once it has ended
        QCOMPARE(frameCount(out), 25);
    }

    void encodeFedByVspipeStandIn()
    {
        const QString vspipe = testenv::buildDir() + QStringLiteral("/tools/vspipe/vspipe");
        if (!QFileInfo(vspipe).isExecutable())
            QSKIP("the vspipe stand-in is not built");
        QFile plugin(path(QStringLiteral("liblsmashsource.dll")));
        QVERIFY(plugin.open(QIODevice::WriteOnly));
        plugin.close();
        QFile script(path(QStringLiteral("job.vpy")));
        QVERIFY(script.open(QIODevice::WriteOnly));
        // arg() with several strings fills all the places in one pass, so a '%' followed by a
        // digit in one of the paths is not taken for another place.
        script.write(QStringLiteral("import vapoursynth as vs\nfrom vapoursynth import core\n"
                                    "core.std.LoadPlugin(path=\"%1\")\n"
                                    "clip = core.lsmas.LWLibavSource(source=\"%2\", cachefile=\"%3\")\n"
                                    "clip.set_output()\n")
                         .arg(plugin.fileName(), m_clip, path(QStringLiteral("clip.lwi")))
                         .toUtf8());
        script.close();

        FFLoader worker;
        Spies spies(&worker);
        const JobTiming job{QTime(0, 0, 1), QStringLiteral("25")};
        // Hits are kept from run to run until they are cleared, so both the published flags and
        // the hits go; otherwise the checks at the end could pass on an earlier test's failure
        // lines.
        resetErrorFlags();
        clearErrorHits();
        // A child process receives the environment as it is when it is started. The variable is
        // therefore set before startEncode and removed right after it, which keeps the line out of
        // the tools started by later tests.
        qputenv("MORVANTIX_VSPIPE_STDERR_LINE", "vkQueueSubmit failed -4");
        const QString out = path(QStringLiteral("vspipe.mkv"));
        worker.startEncode(encodeFromPipe(out), {"-c", "y4m", script.fileName(), "-"}, kFfmpeg,
                           vspipe, false, job);
        qunsetenv("MORVANTIX_VSPIPE_STDERR_LINE");
        QVERIFY(spies.completed.wait(30000));
        QCOMPARE(spies.completed.count(), 1);
        // The failure line is only text on the feeder's standard error: it is logged and flagged,
        // but the run still goes to its end with all 25 frames.
        QCOMPARE(frameCount(out), 25);
        const QStringList logged = spies.logLines();
        QVERIFY(logged.contains(QStringLiteral("vkQueueSubmit failed -4")));
        for (const QString &line : logged)
            QVERIFY2(!line.contains(QLatin1String("Creating lwi index file")), qPrintable(line));
        QVERIFY(QFile::exists(path(QStringLiteral("clip.lwi"))));
        // The feeder's lines are scanned for failures.
        QVERIFY(vulkanQueueSubmitFailed());
        QVERIFY(fatalErrorFound());
    }

    void brokenFrameStream()
    {
        FFLoader worker;
        Spies spies(&worker);
        const JobTiming job{QTime(0, 0, 1), QStringLiteral("25")};
        resetErrorFlags();
        clearErrorHits();
        // The feeder is a shell that writes one sentence in place of a frame stream, so ffmpeg
        // starts normally and then finds nothing it can decode on its input.
        worker.startEncode({"-hide_banner", "-i", "-", "-f", "null", "-"},
                           {"-c", "echo this is no video stream"}, kFfmpeg,
                           QStringLiteral("/bin/sh"), false, job);
        QVERIFY(spies.completed.wait(30000));
        // A recognised failure line that is no progress line is still logged.
        QVERIFY(spies.logLines().contains(
            QStringLiteral("pipe:: Invalid data found when processing input")));
        QVERIFY(invalidPipeData());
        // A broken pipe stream has a flag of its own and does not count as a fatal error.
        QVERIFY(!fatalErrorFound());
    }

    void pauseAndResume()
    {
        FFLoader worker;
        Spies spies(&worker);
        const JobTiming job{QTime(0, 0, 20), QStringLiteral("25")};
        // -re: the encoder works in real time, so the run lasts.
        worker.startEncode({"-hide_banner", "-stats_period", "0.05", "-re", "-f", "lavfi", "-i",
                            "testsrc2=size=64x48:rate=25:duration=20", "-f", "null", "-"},
                           {}, kFfmpeg, QString(), false, job);
        // The first progress report proves that the encoder is really working before its state is
        // examined.
        QVERIFY(spies.progress.wait(15000));
        const qint64 pid = worker.encodeProcess->processId();
        QVERIFY(processState(pid) != QLatin1Char('T'));

        worker.pauseProcess(worker.encodeProcess, true);
        // The stop takes effect a moment after it is requested, so the state is polled for up to a
        // second.
        QTRY_COMPARE_WITH_TIMEOUT(processState(pid), QLatin1Char('T'), 1000);
        QTest::qWait(200); // lines written before the stop
        const int before = spies.progress.count();
        // At one report every 50 ms, a process that had gone on would send about twelve in this
        // time.
        QTest::qWait(600);
        QCOMPARE(spies.progress.count(), before);
        QCOMPARE(processState(pid), QLatin1Char('T'));
        // A stopped process still counts as running; code that asks isRunning cannot tell a paused
        // job from an active one.
        QVERIFY(FFLoader::isRunning(worker.encodeProcess));

        worker.pauseProcess(worker.encodeProcess, false);
        QTRY_VERIFY_WITH_TIMEOUT(processState(pid) != QLatin1Char('T'), 1000);
        QVERIFY(spies.progress.wait(5000));
        QCOMPARE(spies.completed.count(), 0);

        // Paused again, then closed (a cancel): the end of the run arrives
        // inside the close.
        worker.pauseProcess(worker.encodeProcess, true);
        QTRY_COMPARE_WITH_TIMEOUT(processState(pid), QLatin1Char('T'), 1000);
        worker.closeProcess(worker.encodeProcess);
        // No event loop run stands between the close and this check, so the end must have been
        // handled before closeProcess returned, even though the process was stopped at the time.
        QCOMPARE(spies.completed.count(), 1);
        QCOMPARE(worker.encodeProcess, nullptr);
        QCOMPARE(spies.bannerLines().value(1), QStringLiteral("General process logs: Crashed/Canceled"));
    }

    void closeRunningPipedEncode()
    {
        FFLoader worker;
        Spies spies(&worker);
        const JobTiming job{QTime(0, 0, 30), QStringLiteral("25")};
        // Here -re belongs to the encoder's input and holds it to real time; otherwise the 30 s of
        // small frames could be encoded before the close is tried.
        worker.startEncode({"-hide_banner", "-stats_period", "0.05", "-f", "yuv4mpegpipe", "-re",
                            "-i", "-", "-f", "null", "-"},
                           lavfiToY4m(QStringLiteral("testsrc2=size=64x48:rate=25:duration=30")),
                           kFfmpeg, kFfmpeg, false, job);
        QVERIFY(spies.progress.wait(15000));
        QPointer<QProcess> feeder = worker.vspipeProcess;
        QVERIFY(FFLoader::isRunning(feeder));
        // The cancel action: the feeder first, then the encoder.
        worker.closeProcess(worker.vspipeProcess);
        // Closing the feeder ends the encoder's input, so the encoder may finish on its own or be
        // ended here. Either way the run has to be reported exactly once.
        worker.closeProcess(worker.encodeProcess);
        QCOMPARE(spies.completed.count(), 1);
        QCOMPARE(worker.encodeProcess, nullptr);
        QCOMPARE(worker.vspipeProcess, nullptr);
        QTRY_VERIFY(feeder.isNull());
        // Time for a late finish signal to arrive, which would show up as a second report.
        QTest::qWait(100);
        QCOMPARE(spies.completed.count(), 1);
    }

    void toolThatCannotStart_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<bool>("withFeeder");
        QTest::newRow("missing file") << path(QStringLiteral("no-such-tool")) << false;
        QTest::newRow("no run bit") << path(QStringLiteral("not-runnable")) << false;
        QTest::newRow("not an executable") << path(QStringLiteral("garbage")) << false;
        // With feeder arguments given, both processes fail to start, and the two failures must
        // still add up to one completed signal.
        QTest::newRow("feeder missing too") << path(QStringLiteral("no-such-tool")) << true;
    }

    void toolThatCannotStart()
    {
        QFETCH(QString, program);
        QFETCH(bool, withFeeder);
        QFile script(path(QStringLiteral("not-runnable")));
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\necho hello\n");
        script.close();
        // Without any execute bit the script exists and can be read but cannot be started, which
        // is a different case from a missing file.
        QVERIFY(script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        QFile garbage(path(QStringLiteral("garbage")));
        QVERIFY(garbage.open(QIODevice::WriteOnly));
        // The length covers the four leading bytes and the eleven characters after them. The file
        // gets its run bit below, so only its content keeps it from starting.
        garbage.write(QByteArray("\x7f\x45\x4c\x46 not really", 15));
        garbage.close();
        QVERIFY(garbage.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                       | QFileDevice::ExeOwner));

        FFLoader worker;
        Spies spies(&worker);
        const JobTiming job{QTime(0, 0, 1), QStringLiteral("25")};
        // The same program is passed for encoder and feeder; the feeder's is used only in the row
        // that has feeder arguments.
        worker.startEncode({"-i", "-"}, withFeeder ? QStringList{"x"} : QStringList{}, program,
                           program, false, job);
        QVERIFY(spies.completed.wait(10000));
        // QProcess emits no finished signal when a program fails to start, so the end comes by
        // another path than usual; the pause would reveal a second report.
        QTest::qWait(200);
        QCOMPARE(spies.completed.count(), 1);
        QCOMPARE(worker.encodeProcess, nullptr);
        QCOMPARE(worker.vspipeProcess, nullptr);
        QCOMPARE(spies.bannerLines().value(1), QStringLiteral("General process logs: Failed to start"));
        QVERIFY(spies.logLines().value(0).startsWith(QLatin1String("Could not start")));

        // A probe that cannot start ends too, and reports once.
        worker.probeInput({"-hide_banner", "-i", m_clip}, program);
        // The same worker is used again on purpose: a failed start must leave it ready for the
        // next run.
        QVERIFY(spies.videoInfo.wait(10000));
        QTest::qWait(100);
        QCOMPARE(spies.videoInfo.count(), 1);
        QCOMPARE(worker.probeProcess, nullptr);
    }

    void feederThatCannotStartEndsTheRun()
    {
        FFLoader worker;
        Spies spies(&worker);
        const JobTiming job{QTime(0, 0, 1), QStringLiteral("25")};
        // The encoder itself starts here and waits on its standard input. As no feeder will ever
        // write to it, the feeder's failure has to end the whole run.
        worker.startEncode({"-hide_banner", "-f", "yuv4mpegpipe", "-i", "-", "-f", "null", "-"},
                           {"-c", "y4m", "script.vpy", "-"}, kFfmpeg,
                           path(QStringLiteral("no-such-vspipe")), false, job);
        QVERIFY(spies.completed.wait(10000));
        QCOMPARE(spies.completed.count(), 1);
        // The first logged line names the program that could not be started, so the user can tell
        // it from the encoder.
        QVERIFY(spies.logLines().value(0).contains(QLatin1String("no-such-vspipe")));
        QCOMPARE(worker.encodeProcess, nullptr);
        QCOMPARE(worker.vspipeProcess, nullptr);
    }

    // The slot of a run's end may start the next run in the same member: the
    // finish handling must leave that new run in place.
    void nextRunStartedFromTheFinishSlot()
    {
        FFLoader worker;
        Spies spies(&worker);
        const JobTiming job{QTime(0, 0, 1), QStringLiteral("25")};
        const QStringList pass = {"-hide_banner", "-f", "lavfi", "-i",
                                  "testsrc2=size=64x48:rate=25:duration=0.4", "-f", "null", "-"};
        QProcess *second = nullptr;
        bool secondRunning = false;
        connect(&worker, &FFLoader::completed, this, [&] {
            // The spy was connected before this slot, so its count is already 1 at the first end.
            // The condition stops the chain there: the second end starts nothing.
            if (spies.completed.count() == 1) {
                // The second run has a feeder although the first had none, so both members are put
                // to the test.
                worker.startEncode(pass, lavfiToY4m(QStringLiteral("testsrc2=size=64x48:duration=0.4")),
                                   kFfmpeg, kFfmpeg, false, job);
                second = worker.encodeProcess;
            }
        });
        worker.startEncode(pass, {}, kFfmpeg, QString(), false, job);
        QVERIFY(spies.completed.wait(20000));
        QVERIFY(second);
        // Clearing the member after the signal had been sent, instead of before, would lose the
        // new process here.
        QCOMPARE(worker.encodeProcess, second);
        QVERIFY(worker.vspipeProcess);
        secondRunning = FFLoader::isRunning(worker.encodeProcess);
        // On a fast machine the second run may already be over, which is accepted too.
        QVERIFY(secondRunning || spies.completed.count() == 2);
        QTRY_COMPARE_WITH_TIMEOUT(spies.completed.count(), 2, 20000);
        QCOMPARE(worker.encodeProcess, nullptr);
        QCOMPARE(worker.vspipeProcess, nullptr);

        // The batch probe: each file's end starts the next file's probe.
        clearBatchInfo();
        int probes = 0;
        connect(&worker, &FFLoader::setBatchInfo, this, [&] {
            // One explicit start below and two from this slot, at probes 1 and 2, make the three
            // reports expected.
            if (++probes < 3) {
                clearDurationLine();
                worker.probeBatchFile({"-hide_banner", "-i", m_clip}, QStringLiteral("ffprobe"));
                QVERIFY(FFLoader::isRunning(worker.probeProcess));
            }
        });
        clearDurationLine();
        worker.probeBatchFile({"-hide_banner", "-i", m_clip}, QStringLiteral("ffprobe"));
        QTRY_COMPARE_WITH_TIMEOUT(spies.batchInfo.count(), 3, 30000);
        QCOMPARE(batchCount(), 3);
        // Entries add up over the probes, so index 2 is the third file. The batch store keeps
        // ffprobe's own codec name, where the main input's store gives "AVC" for the same clip.
        QCOMPARE(batchCodec(2), QStringLiteral("h264"));
        QCOMPARE(worker.probeProcess, nullptr);
    }

    void probeReplacedWhileRunning()
    {
        FFLoader worker;
        Spies spies(&worker);
        clearAudioStreams();
        // A shell that sleeps takes the place of a slow probe; left alone it would outlast the
        // real one started next.
        worker.probeAudio({"-c", "sleep 20"}, QStringLiteral("/bin/sh"));
        QPointer<QProcess> first = worker.probeProcess;
        QVERIFY(first);
        worker.probeAudio({"-hide_banner", "-i", m_clip}, QStringLiteral("ffprobe"));
        QVERIFY(spies.audioInfo.wait(20000));
        QTRY_VERIFY(first.isNull()); // the abandoned probe was ended and released
        QTest::qWait(100);
        // The replaced probe must end without a report, or its empty result would be taken for
        // that of the second.
        QCOMPARE(spies.audioInfo.count(), 1);
        QCOMPARE(audioStreamCount(), 1);
    }

    void extraction()
    {
        FFLoader worker;
        Spies spies(&worker);
        const JobTiming job{QTime(0, 0, 1), QStringLiteral("25")};
        // ffmpeg does not create missing folders for its output files.
        QDir(m_dir.path()).mkpath(QStringLiteral("Preview"));
        // The flag true marks the run as an extraction: its reports go out through extractInfo and
        // extractComplete, while completed, progress and logs stay silent. One picture per second
        // of a 1 s clip gives at least 1.jpg.
        worker.startEncode({"-hide_banner", "-stats_period", "0.05", "-i", m_clip, "-vf", "fps=1",
                            "-y", path(QStringLiteral("Preview/%d.jpg"))},
                           {}, kFfmpeg, QString(), true, job);
        // The timer object exists but has not been started, unlike in an encode.
        QVERIFY(worker.encodeTimer && !worker.encodeTimer->isValid());
        QVERIFY(spies.extractComplete.wait(20000));
        QCOMPARE(spies.extractComplete.count(), 1);
        QVERIFY(spies.extractInfo.count() >= 1);
        QCOMPARE(spies.completed.count(), 0);
        QCOMPARE(spies.progress.count(), 0);
        QCOMPARE(spies.logs.count(), 0); // extraction lines are never logged
        QCOMPARE(spies.errorLogs.count(), 3);
        QVERIFY(QFile::exists(path(QStringLiteral("Preview/1.jpg"))));
    }

    void rpuExtraction()
    {
        FFLoader worker;
        Spies spies(&worker);
        resetErrorFlags();
        clearErrorHits();
        // An AVC source: the HEVC bitstream filter refuses it.
        const QString rpu = path(QStringLiteral("copy.bin"));
        // ffmpeg's output is piped into a second tool. cat takes that tool's place: without
        // arguments it reads its input to the end and exits, so dovi_tool need not be installed.
        worker.extractRPU({"-hide_banner", "-i", m_clip, "-c:v", "copy", "-bsf:v", "hevc_mp4toannexb",
                           "-f", "hevc", "-"},
                          {}, QStringLiteral("cat"), kFfmpeg);
        QPointer<QProcess> dovi = worker.doviProcess;
        QVERIFY(dovi);
        QVERIFY(spies.rpu.wait(20000));
        QCOMPARE(spies.rpu.count(), 1);
        QCOMPARE(worker.rpuProcess, nullptr);
        // The flag is set from ffmpeg's error output, which names the refused bitstream filter.
        QVERIFY(dolbyVisionRpuError());
        QTRY_VERIFY(dovi.isNull()); // dovi_tool ended by itself and was released
        QCOMPARE(worker.doviProcess, nullptr);
        Q_UNUSED(rpu);
    }

    void vulkanCheckFromAnotherFolder()
    {
        // The check runs "vs/vspipe.exe" in the application folder (staged
        // beside the test): from a folder without it the machine's devices
        // (lavapipe at least) are listed all the same.
        const QString old = QDir::currentPath();
        QVERIFY(QDir::setCurrent(m_dir.path()));
        FFLoader worker;
        Spies spies(&worker);
        // Devices left from an earlier check would satisfy the count below.
        clearVulkanDevices();
        worker.checkVulkan();
        QVERIFY(spies.vk.wait(10000));
        // The current folder belongs to the whole process, so it is put back before the results
        // are checked and a failing comparison does not carry it into later code.
        QDir::setCurrent(old);
        QCOMPARE(spies.vk.count(), 1);
        // Which devices are found depends on the machine, so only their presence is checked.
        QVERIFY(vulkanDeviceCount() > 0);
        QCOMPARE(worker.vulkanProcess, nullptr);
    }
};

// The tests need an event loop for QProcess and the spies but no windows, so a QCoreApplication is
// enough and no display is required.
QTEST_GUILESS_MAIN(TestFFLoader)
#include "tst_ffloader.moc"
