// What the user sees of a running job: the line over the progress bar for
// the display preferences, the bar, the "Progress" cell, the taskbar button,
// the live preview frame and the preview extraction's progress; and pausing
// and resuming a real encode.
#include "queuerunfixture.h"

#include "app/preview.h"
#include "engine/errorscan.h"
#include "engine/progressparser.h"
#include "platform/taskbar.h"
#include "queue/jobrun.h"

#include <QImage>
#include <QLabel>
#include <QProgressBar>

using namespace queuerunfixture;

namespace {

// One bit per preference, so a data row can carry a whole set of them in a single int: Jobs |
// Percent is 33. A new entry needs the next free power of two.
enum Display {
    Jobs = 1,
    Fps = 2,
    Bitrate = 4,
    TimeLeft = 8,
    Elapsed = 16,
    Percent = 32,
};

// Sets all six boxes, the unwanted ones too, so the result does not depend on what was checked
// before. With flags 9, Jobs and Time left end up checked and the other four cleared.
void setDisplay(Morvantix &w, int flags)
{
    w.ui->JobsCB->setChecked(flags & Jobs);
    w.ui->FPSCB->setChecked(flags & Fps);
    w.ui->BitrateCB->setChecked(flags & Bitrate);
    w.ui->TimeLeftCB->setChecked(flags & TimeLeft);
    w.ui->TimeElapsedCB->setChecked(flags & Elapsed);
    w.ui->PercentageCB->setChecked(flags & Percent);
}

// Jobs that are only listed (nothing runs), each with the given video list.
void listJobs(Morvantix &w, int count, const QStringList &videoArgs, const QTime &duration)
{
    for (int i = 0; i < count; ++i) {
        QueuedJob job;
        // The number keeps the ids of one list apart: the first job gets 13000010, the second
        // 13000011. The temp path below is derived from it.
        job.id = QStringLiteral("130000%1").arg(10 + i);
        job.input = QStringLiteral("/nowhere/in.mkv");
        job.output = QStringLiteral("/nowhere/out.mkv");
        job.temp = tempVideoPath(job.id);
        job.videoArgs = videoArgs;
        job.audioArgs = QStringList{QStringLiteral("-an")};
        job.vsArgs = NoVapourSynth;
        // A null QTime stands for a source of unknown duration; label() and extractionProgress()
        // use that to switch the percentage display off.
        job.duration = duration;
        job.frameRate = QStringLiteral("25");
        w.addJobToQueue(job);
    }
}

// Writes the shared progress values directly, in place of a parsed ffmpeg line, for updateProgress
// to read. The fps and bitrate are fixed, and the expected texts in label_data() repeat them, so
// both must change together. The position matters to the preview tests, which pass their own.
void setProgressLine(double percent, const Duration &left, const Duration &elapsed,
                     const QTime &position = QTime(0, 0, 2))
{
    setProgressPercent(percent);
    setProgressFps(QStringLiteral("24.5"));
    setProgressBitrate(QStringLiteral("5120.3"));
    setProgressTimeLeft(left);
    setProgressElapsed(elapsed);
    setProgressPosition(position);
}

// Writes a small picture of one flat colour, so a single sampled pixel is enough to tell which
// file is shown. The result is false when the file could not be saved, for example because the
// folder does not exist.
bool writeJpeg(const QString &path, const QColor &color = Qt::darkCyan)
{
    QImage image(32, 18, QImage::Format_RGB32);
    image.fill(color);
    return image.save(path, "JPG");
}

} // namespace

// Most tests list jobs without running them, put the run into a state by hand, set the progress
// values and then call the window's slot by name. The progress values and error flags live outside
// the window, so a test has to set the ones it depends on. The last test runs a real encode
// instead.
class TestProgress : public QObject
{
    Q_OBJECT

    Fixture f;

private slots:
    // Qt Test calls this before each test function and again before each data row, so the rows of
    // label() do not inherit one another's queue.
    void init() { f.setUp(); }
    void cleanup()
    {
        // The Vulkan test raises a flag that is not part of the window. Clearing it here rather
        // than in the test also covers a test that stopped at a failed check, since cleanup()
        // still runs then.
        resetErrorFlags();
        f.tearDown();
    }

    // The values of a row are matched to the columns by position and type, so a new column needs a
    // value at the same place in each row.
    void label_data()
    {
        QTest::addColumn<int>("display");
        QTest::addColumn<QString>("videoArgs");
        QTest::addColumn<JobRun::Phase>("phase");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("rows");
        QTest::addColumn<double>("percent");
        QTest::addColumn<bool>("knownDuration");
        QTest::addColumn<Duration>("left");
        QTest::addColumn<Duration>("elapsed");
        QTest::addColumn<QString>("expected");
        const int all = Jobs | Fps | Bitrate | TimeLeft | Elapsed | Percent;
        const QString onePass = "-y -i - -c:v libx264 out.mkv";
        const JobRun::Phase video = JobRun::Phase::VideoPass;
        const JobRun::Phase second = JobRun::Phase::SecondPass;
        const JobRun::Phase muxing = JobRun::Phase::MuxingPass;
        const Duration left = Duration::fromParts(0, 12, 40);
        const Duration spent = Duration::fromParts(0, 3, 10);
        // clang-format off
        QTest::newRow("second pass, everything") << all << "-y -i - -pass 2 temp.mkv" << second << 0 << 3 << 20.0 << true << left << spent << "Job 1/3 (pass 2/2) - FPS: 24.5, Bitrate: 5120.3kbits/s, Time left: 00:12:40, Time elapsed: 00:03:10 - 20%";
        // The cast is needed because the column is an int and Qt Test checks the type of what is
        // streamed in. A lone enumerator keeps its enum type, while Jobs | Percent is already an
        // int.
        QTest::newRow("one pass, percentage only") << int(Percent) << onePass << video << 0 << 3 << 20.0 << true << left << spent << "20%";
        QTest::newRow("muxing pass, jobs and percentage") << (Jobs | Percent) << onePass << muxing << 0 << 3 << 55.5 << true << left << spent << "Job 1/3 - Audio and/or Subtitle encoding - 55.5%";
        // The muxing text does not depend on the preferences: it is shown even with all of them
        // off.
        QTest::newRow("muxing pass, nothing") << 0 << onePass << muxing << 0 << 1 << 55.5 << true << left << spent << "Audio and/or Subtitle encoding";
        QTest::newRow("nothing") << 0 << onePass << video << 0 << 1 << 37.5 << true << left << spent << "";
        // Rows count from 0 and the label from 1, so row 1 of 5 reads "Job 2/5".
        QTest::newRow("jobs alone, first pass") << int(Jobs) << "-y -i - -pass 1 -f NULL nul" << video << 1 << 5 << 10.0 << true << left << spent << "Job 2/5 (pass 1/2)";
        // For x265 the pass number sits inside the -x265-params value instead of following a -pass
        // argument, and has to be recognised there as well.
        QTest::newRow("jobs and fps, x265 first pass") << (Jobs | Fps) << "-y -i - -x265-params pass=1:stats='/t/x265.log' -f NULL nul" << video << 0 << 1 << 10.0 << true << left << spent << "Job 1/1 (pass 1/2) - FPS: 24.5";
        QTest::newRow("one pass: no pass marker") << (Jobs | Percent) << onePass << video << 0 << 2 << 100.0 << true << left << spent << "Job 1/2 - 100%";
        // The separators belong to the parts that are shown: without jobs and fps the text starts
        // directly with the bitrate, with no dash or comma before it.
        QTest::newRow("bitrate without fps") << (Bitrate | TimeLeft) << onePass << video << 0 << 1 << 20.0 << true << left << spent << "Bitrate: 5120.3kbits/s, Time left: 00:12:40";
        // An unset Duration gives the same text as one of a day or more, so the label does not
        // tell unknown from very long.
        QTest::newRow("times not known") << (TimeLeft | Elapsed) << onePass << video << 0 << 1 << 20.0 << true << Duration() << Duration() << "Time left: > day, Time elapsed: > day";
        QTest::newRow("times of a day or more") << (TimeLeft | Elapsed) << onePass << video << 0 << 1 << 20.0 << true << Duration::fromParts(26, 0, 0) << Duration::fromParts(24, 0, 0) << "Time left: > day, Time elapsed: > day";
        // Milliseconds are cut, not rounded. Rounding 23:59:59.999 would reach 24:00:00 and turn
        // the text into "> day".
        QTest::newRow("times just below a day") << (TimeLeft | Elapsed) << onePass << video << 0 << 1 << 20.0 << true << Duration::fromParts(23, 59, 59, 999) << Duration::fromParts(23, 59, 59) << "Time left: 23:59:59, Time elapsed: 23:59:59";
        // All preferences are on, yet elapsed time and percentage are left out when the duration
        // is unknown, while the time left stays.
        QTest::newRow("unknown duration") << all << onePass << video << 0 << 1 << 20.0 << false << left << spent << "Job 1/1 - FPS: 24.5, Bitrate: 5120.3kbits/s, Time left: 00:12:40";
        // The pass is the one the run is in, whatever the file names say.
        QTest::newRow("one pass, output named like a pass") << int(Jobs) << "-y -i - -c:v libx264 /v/take pass 1.mkv" << video << 0 << 1 << 10.0 << true << left << spent << "Job 1/1";
        // clang-format on
    }
    void label()
    {
        QFETCH(int, display);
        QFETCH(QString, videoArgs);
        QFETCH(JobRun::Phase, phase);
        QFETCH(int, row);
        QFETCH(int, rows);
        QFETCH(double, percent);
        QFETCH(bool, knownDuration);
        QFETCH(Duration, left);
        QFETCH(Duration, elapsed);
        QFETCH(QString, expected);
        Morvantix &w = *f.window;
        listJobs(w, rows, videoArgs.split(' '), knownDuration ? QTime(0, 0, 10) : QTime());
        // The run as the queue leaves it in that phase of the job's encode.
        w.jobRun->setRow(row);
        // The plan is made from the same video and audio arguments that listJobs() gave the job.
        // It has to be in place before enter() picks the phase, because the pass marker in the
        // label depends on both.
        w.jobRun->beginEncode(JobRun::planOf(videoArgs.split(' '), {"-an"}));
        w.jobRun->enter(phase);
        w.setJobStatus(row, JobActive);
        w.taskbar = TaskbarProgress::create(w.winId());
        setDisplay(w, display);
        // With minimum and maximum both 0 a QProgressBar shows its busy animation. Starting from
        // there proves that updateProgress restores the range to 100, also when the duration is
        // unknown.
        w.ui->progressBar->setMaximum(0);
        w.ui->progressBar->setValue(0);
        setProgressLine(percent, left, elapsed);

        // The call goes by name and runs at once, as the window lives in this thread, so the
        // widgets can be checked on the next line. It returns false if the slot is renamed.
        QVERIFY(QMetaObject::invokeMethod(&w, "updateProgress"));

        QCOMPARE(w.ui->ProgressBarLabel->text(), expected);
        QCOMPARE(w.ui->progressBar->maximum(), 100);
        const QString cell = w.ui->JobQueue->item(row, 2)->text();
        if (knownDuration) {
            // The bar and the taskbar take whole numbers and drop the fraction, while the cell
            // keeps it: 55.5 gives 55, 55 and "55.5%".
            QCOMPARE(w.ui->progressBar->value(), int(percent));
            QCOMPARE(cell, QString::number(percent, 'g', 6) + '%');
            QCOMPARE(TaskbarProgress::lastRecord().state, TaskbarProgress::Normal);
            QCOMPARE(TaskbarProgress::lastRecord().completed, quint64(percent));
        } else {
            // The percent was set to 20, but without a duration it must reach neither the bar nor
            // the cell.
            QCOMPARE(w.ui->progressBar->value(), 0);
            QCOMPARE(cell, QStringLiteral("0%"));
        }
    }

    // A paused job's taskbar button stays paused while lines still arrive.
    void pausedRowKeepsTaskbarPaused()
    {
        Morvantix &w = *f.window;
        listJobs(w, 1, {"-y", "-i", "-", "out.mkv"}, QTime(0, 0, 10));
        w.jobRun->setRow(0);
        w.setJobStatus(0, JobPaused);
        w.taskbar = TaskbarProgress::create(w.winId());
        // The state is set by hand as a pause would leave it. The update below must move the
        // completed value to 42 without switching the state back to Normal.
        w.taskbar->setState(TaskbarProgress::Paused);
        setProgressLine(42, QTime(0, 0, 5), QTime(0, 0, 4));
        QVERIFY(QMetaObject::invokeMethod(&w, "updateProgress"));
        QCOMPARE(TaskbarProgress::lastRecord().state, TaskbarProgress::Paused);
        QCOMPARE(TaskbarProgress::lastRecord().completed, quint64(42));
        QCOMPARE(w.ui->JobQueue->item(0, 2)->text(), QStringLiteral("42%"));
    }

    // The preview dialog shows the frame of the second the encode is at:
    // ffmpeg numbers the frames from 1, so second s is the file s+1. A frame
    // the encoder has not written yet leaves the one shown before.
    void previewFrameOfTheCurrentSecond()
    {
        Morvantix &w = *f.window;
        listJobs(w, 1, {"-y", "-i", "-", "out.mkv"}, QTime(0, 0, 10));
        w.jobRun->setRow(0);
        w.setJobStatus(0, JobActive);
        // The job's video pass runs and writes its preview frames.
        w.jobRun->beginEncode(JobRun::Plan{false, false, true, true});
        w.jobRun->enter(JobRun::Phase::VideoPass);
        const QString folder = platform::dataFolder() + "/Preview";
        QVERIFY(QDir().mkpath(folder));
        // These colours differ by 255 in at least two channels, far more than the tolerance of
        // near(), so one frame cannot pass for another.
        const QList<QColor> colors{Qt::red, Qt::green, Qt::blue};
        for (int n = 1; n <= colors.size(); ++n)
            QVERIFY(writeJpeg(folder + QStringLiteral("/%1.jpg").arg(n), colors.at(n - 1)));
        QLabel *picture = w.previewDialog->previewPix();
        // Reads the label's pixmap anew on each call, so it reflects the latest update.
        const auto shownColor = [&] { return picture->pixmap().toImage().pixelColor(8, 8); };
        // JPEG is lossy, so a saved colour may come back slightly changed. An exact comparison
        // could fail on the right frame; 40 per channel leaves room for that.
        const auto near = [](const QColor &a, const QColor &b) {
            return qAbs(a.red() - b.red()) < 40 && qAbs(a.green() - b.green()) < 40
                   && qAbs(a.blue() - b.blue()) < 40;
        };
        for (int second = 0; second < colors.size(); ++second) {
            // The 700 ms show that the second is cut, not rounded: 0.7 s must give 1.jpg, while
            // rounding up would ask for 2.jpg.
            setProgressLine(20, QTime(0, 0, 8), QTime(0, 0, 2), QTime(0, 0, second, 700));
            QVERIFY(QMetaObject::invokeMethod(&w, "updateProgress"));
            QVERIFY(!picture->hasScaledContents());
            QVERIFY2(near(shownColor(), colors.at(second)),
                     qPrintable(QStringLiteral("second %1 shows %2")
                                    .arg(second)
                                    .arg(shownColor().name())));
        }
        // Second 3's frame (4.jpg) is not written yet: second 2's stays.
        setProgressLine(20, QTime(0, 0, 8), QTime(0, 0, 2), QTime(0, 0, 3, 100));
        QVERIFY(QMetaObject::invokeMethod(&w, "updateProgress"));
        QVERIFY(near(shownColor(), colors.last()));
        // The position stays at 3.1 s and just the file is new, so a frame that was missing once
        // must be looked for again at the next line.
        QVERIFY(writeJpeg(folder + "/4.jpg", Qt::white));
        QVERIFY(QMetaObject::invokeMethod(&w, "updateProgress"));
        QVERIFY(near(shownColor(), Qt::white));
    }

    // ffmpeg's one-frame-per-second filter writes a second's frame only once
    // the encode has passed into the next second, so a progress line always
    // runs ahead of the frames on disk: each line must still show the newest
    // frame written, never stay on the placeholder.
    void previewFramesBehindTheProgress()
    {
        Morvantix &w = *f.window;
        listJobs(w, 1, {"-y", "-i", "-", "out.mkv"}, QTime(0, 0, 10));
        w.jobRun->setRow(0);
        w.setJobStatus(0, JobActive);
        // Starts from the placeholder, so a preview that is never updated fails at the first
        // colour check.
        w.previewDialog->setPreviewImage(QStringLiteral(":/Morvantix/Preview.png"));
        w.jobRun->beginEncode(JobRun::Plan{false, false, true, true});
        w.jobRun->enter(JobRun::Phase::VideoPass);
        const QString folder = platform::dataFolder() + "/Preview";
        // Leftover frames would spoil the test: at 1.3 s the wanted file is 2.jpg, and an old one
        // would be shown in place of the 1.jpg written here.
        QDir(folder).removeRecursively();
        QVERIFY(QDir().mkpath(folder));
        const QList<QColor> colors{Qt::red, Qt::green, Qt::blue, Qt::yellow};
        QLabel *picture = w.previewDialog->previewPix();
        const auto shownColor = [&] { return picture->pixmap().toImage().pixelColor(8, 8); };
        const auto near = [](const QColor &a, const QColor &b) {
            return qAbs(a.red() - b.red()) < 40 && qAbs(a.green() - b.green()) < 40
                   && qAbs(a.blue() - b.blue()) < 40;
        };
        // Runs for seconds 1 to 3. At second 1 the red 1.jpg exists and the position 1.3 s points
        // to 2.jpg, which is not there yet, so the display has to fall back to 1.jpg.
        for (int second = 1; second < colors.size(); ++second) {
            // Second `second` has begun: the frame of the second before is
            // the newest one written (file `second`).
            QVERIFY(writeJpeg(folder + QStringLiteral("/%1.jpg").arg(second), colors.at(second - 1)));
            setProgressLine(20, QTime(0, 0, 8), QTime(0, 0, 2), QTime(0, 0, second, 300));
            QVERIFY(QMetaObject::invokeMethod(&w, "updateProgress"));
            QVERIFY2(near(shownColor(), colors.at(second - 1)),
                     qPrintable(QStringLiteral("second %1 shows %2")
                                    .arg(second)
                                    .arg(shownColor().name())));
        }
    }

    // A Vulkan memory failure stops both tools at the next line; the display
    // keeps what it showed.
    void vulkanFailureStopsTheTools()
    {
        Morvantix &w = *f.window;
        listJobs(w, 1, {"-y", "-i", "-", "out.mkv"}, QTime(0, 0, 10));
        w.jobRun->setRow(0);
        w.ui->ProgressBarLabel->setText("before");
        QProcess encoder;
        QProcess feeder;
        // Both processes would sleep for 30 s, so ending within the 5 s allowed below means they
        // were stopped. Waiting for the start matters, as a process that is not running yet cannot
        // be stopped.
        for (QProcess *p : {&encoder, &feeder}) {
            p->start("sleep", {"30"});
            QVERIFY(p->waitForStarted());
        }
        w.loader->encodeProcess = &encoder;
        w.loader->vspipeProcess = &feeder;
        setVulkanAllocFailed(true);
        setProgressLine(50, QTime(0, 0, 5), QTime(0, 0, 5));
        QVERIFY(QMetaObject::invokeMethod(&w, "updateProgress"));
        // Both processes are locals of this test. The loader must let go of them before the checks
        // below, which leave the function when they fail.
        w.loader->encodeProcess = nullptr;
        w.loader->vspipeProcess = nullptr;
        QVERIFY(encoder.waitForFinished(5000));
        QVERIFY(feeder.waitForFinished(5000));
        // QProcess reports a process ended by a signal as CrashExit. Had sleep run to its end,
        // this would be NormalExit.
        QCOMPARE(encoder.exitStatus(), QProcess::CrashExit);
        QCOMPARE(w.ui->ProgressBarLabel->text(), QStringLiteral("before"));
    }

    void extractionProgress_data()
    {
        QTest::addColumn<bool>("percentage");
        QTest::addColumn<bool>("knownDuration");
        QTest::addColumn<QString>("expected");
        QTest::newRow("with percentage") << true << true << "Extracting - 37.5%";
        QTest::newRow("without percentage") << false << true << "Extracting";
        // Without a duration the label and the bar hide the percentage, but the cell still shows
        // 37.5%, unlike the "0%" that updateProgress gives in label().
        QTest::newRow("unknown duration") << true << false << "Extracting";
    }
    void extractionProgress()
    {
        QFETCH(bool, percentage);
        QFETCH(bool, knownDuration);
        QFETCH(QString, expected);
        Morvantix &w = *f.window;
        listJobs(w, 1, {"-y", "-i", "-", "out.mkv"}, knownDuration ? QTime(0, 0, 10) : QTime());
        w.jobRun->setRow(0);
        w.setJobStatus(0, JobActive);
        w.ui->PercentageCB->setChecked(percentage);
        w.ui->progressBar->setValue(0);
        // The percentage is the one value set here, because it is also the one value that
        // extraction lines write.
        setProgressPercent(37.5);
        QVERIFY(QMetaObject::invokeMethod(&w, "extracterInfo"));
        QCOMPARE(w.ui->ProgressBarLabel->text(), expected);
        QCOMPARE(w.ui->JobQueue->item(0, 2)->text(), QStringLiteral("37.5%"));
        QCOMPARE(w.ui->progressBar->value(), knownDuration ? 37 : 0);
    }

    // Pause stops the encoder itself; resume lets the job finish, and the
    // paused span is not counted as encoding time.
    void pauseAndResume()
    {
        Morvantix &w = *f.window;
        const QString source = makeSource(f.media + "/src.mkv", false, 2, "160x120");
        JobShape shape;
        shape.duration = QTime(0, 0, 2);
        shape.audio = false; // one run: its last line tells the time it counted
        addJob(w, source, f.media + "/out", shape);
        // An hour is far above the limit checked at the end, so the test fails if the new run does
        // not replace this value.
        setProgressElapsed(QTime(1, 0, 0)); // left over from an earlier run

        QElapsedTimer wall;
        wall.start();
        w.ui->StartBttn->click();
        QProcess *encoder = w.loader->encodeProcess;
        QVERIFY(encoder);
        // The process must exist before it can be paused, and its id is read further down.
        QVERIFY(encoder->waitForStarted(10000));
        w.ui->PauseBttn->click();
        QCOMPARE(w.ui->PauseBttn->text(), QStringLiteral("Resume"));
        QCOMPARE(w.jobStatus(0), JobPaused);
        QCOMPARE(w.ui->JobStatusValueLabel->text(), JobPaused);
        QCOMPARE(TaskbarProgress::lastRecord().state, TaskbarProgress::Paused);
        const qint64 pid = encoder->processId();
        // The button and the status change within the click, but the process stops a moment later,
        // so its state is polled. 'T' is the Linux state letter of a stopped process.
        QTRY_COMPARE_WITH_TIMEOUT(processState(pid), 'T', 5000);

        const int pauseMs = 1500;
        // qWait keeps the event loop running, so output that was already on its way can still
        // arrive. It must not set the job active again.
        QTest::qWait(pauseMs);
        QCOMPARE(processState(pid), 'T');
        QCOMPARE(w.jobStatus(0), JobPaused);

        w.ui->PauseBttn->click();
        QCOMPARE(w.ui->PauseBttn->text(), QStringLiteral("Pause"));
        QCOMPARE(w.jobStatus(0), JobActive);
        QTRY_VERIFY_WITH_TIMEOUT(isIdle(w), 90000);
        const qint64 total = wall.elapsed();
        QCOMPARE(statuses(w), QStringList{JobFinished});
        // The clip is 2 s long. Reaching more than 1.8 s shows that the resumed encode went on to
        // the end and did not just close the file.
        QVERIFY(probe(f.media + "/out.mkv").duration > 1.8);
        const int counted = int(progressElapsed().msecs());
        // The wall clock started before the click on Start, so it covers the pause as well. With a
        // total of 4000 ms at most 4000 - 1500 + 250 = 2750 ms may be counted; the 250 ms are
        // slack for timing.
        QVERIFY2(counted >= 0 && counted <= total - pauseMs + 250,
                 qPrintable(QStringLiteral("counted %1 ms of %2 ms").arg(counted).arg(total)));
    }
};

// The tests use real widgets, so they need the full QApplication that this macro creates.
QTEST_MAIN(TestProgress)
#include "tst_progress.moc"
