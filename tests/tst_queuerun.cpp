// The queue run end to end: real jobs through the window, the tool worker,
// the real ffmpeg and the vspipe stand-in, on clips made with lavfi. What a
// job ends as, what it leaves behind, how the queue goes on, and the
// end-of-queue action.
#include "queuerunfixture.h"
#include "storedqueue.h"

#include "app/preview.h"
#include "app/settingsstore.h"
#include "engine/jobpaths.h"
#include "platform/system.h"

#include <QTextEdit>

#include <csignal>
#include <sys/resource.h>

using namespace queuerunfixture;

namespace {

qint64 fileSize(const QString &path)
{
    return QFileInfo(path).size();
}

// A file of the user's beside the jobs' files: made with `path`, then read
// back (empty path) to see that it is unchanged.
QString jobqueueOtherFile(const QString &path)
{
    static QString made;
    if (!path.isEmpty()) {
        made = path;
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write("a file of the user's");
    }
    QFile file(made);
    return file.open(QIODevice::ReadOnly) ? made + QLatin1Char(':') + QString::fromLatin1(file.readAll())
                                          : QString();
}

// The video arguments of job `id`.
QStringList argList(const Morvantix &w, const QString &id)
{
    return w.jobVideoArgs.value(int(w.jobIds->indexOf(id))).toStringList();
}

// ---- how a failing job of failingJob fails ----

// The failing job of one row: where it writes and what the row's steps
// keep between them.
struct BadJob
{
    Fixture *f = nullptr;
    QString folder;  // the output's folder
    QString outBase; // the output file without its extension
    QString id;
    std::shared_ptr<testenv::ReadOnlyFolder> locked;
};

using Step = void (*)(BadJob &);

void nothing(BadJob &) { }

// The queue runs to its end by itself.
void runToTheEnd(BadJob &job)
{
    QVERIFY(runQueue(*job.f->window));
}

// A failed run leaves no output that looks like a video.
void noOutput(BadJob &job)
{
    QVERIFY(!QFile::exists(job.outBase + ".mkv"));
}

// A row's failure, step by step: the output's folder (under the media
// folder) and what is done before the job is added (`prepare`), after it
// is added (`sabotage`), to run the queue (`run`), and checked of what is
// left at the output (`leftBehind`); `logText` is a text of the job's
// process log.
struct Failure
{
    QString folder;
    Step prepare = nothing;
    Step sabotage = nothing;
    Step run = runToTheEnd;
    Step leftBehind = noOutput;
    QString logText;

    Failure into(const QString &f) const { return with(&Failure::folder, f); }
    Failure before(Step s) const { return with(&Failure::prepare, s); }
    Failure then(Step s) const { return with(&Failure::sabotage, s); }
    Failure runBy(Step s) const { return with(&Failure::run, s); }
    Failure leaving(Step s) const { return with(&Failure::leftBehind, s); }
    Failure logging(const QString &t) const { return with(&Failure::logText, t); }

private:
    template<typename T>
    Failure with(T Failure::*member, const T &value) const
    {
        Failure copy = *this;
        copy.*member = value;
        return copy;
    }
};

// An unwritable output folder.
void lockOutputFolder(BadJob &job)
{
    job.locked = std::make_shared<testenv::ReadOnlyFolder>(job.folder);
    QVERIFY(job.locked->isLocked());
}

// An earlier file at the output path, in a folder where it cannot be
// removed (a player holding it open does the same on Windows).
void lockEarlierOutput(BadJob &job)
{
    QFile old(job.outBase + ".mkv");
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("an earlier output");
    old.close();
    lockOutputFolder(job);
}

// The video run still writes the temporary video; only the muxing pass
// names the unwritable output.
void videoRunWritesTheTemporaryVideo(BadJob &job)
{
    QCOMPARE(argList(*job.f->window, job.id).last(), tempVideoPath(job.id));
}

void removeOutputFolder(BadJob &job)
{
    QVERIFY(QDir(job.folder).removeRecursively());
}

void failFrameServer(BadJob &)
{
    qputenv("MORVANTIX_VSPIPE_FAIL", "1");
}

// The frame server ends after 5 of the 50 frames, with exit code 0.
void stopFrameServerEarly(BadJob &)
{
    qputenv("MORVANTIX_VSPIPE_STOP_AFTER_FRAMES", "5");
}

void deleteScript(BadJob &job)
{
    QVERIFY(QFile::remove(jobFilePath(JobFile::Script, job.id)));
}

// Starts the queue and waits for the encoder of the failing job.
QProcess *startedEncoder(Morvantix &w)
{
    w.ui->StartBttn->click();
    if (!w.loader->encodeProcess || !w.loader->encodeProcess->waitForStarted(10000))
        return nullptr;
    return w.loader->encodeProcess;
}

// The encoder dies while it waits for its first frames.
void crashEncoder(BadJob &job)
{
    Morvantix &w = *job.f->window;
    QProcess *encoder = startedEncoder(w);
    QVERIFY(encoder);
    ::kill(pid_t(encoder->processId()), SIGKILL);
    QTRY_VERIFY_WITH_TIMEOUT(isIdle(w), 90000);
}

// The disk fills up after the output's first 16 kB: ffmpeg may write no
// more to it than that.
void fillDiskAfter16k(BadJob &job)
{
    Morvantix &w = *job.f->window;
    QProcess *encoder = startedEncoder(w);
    QVERIFY(encoder);
    const struct rlimit limit
    {
        16384, 16384
    };
    QCOMPARE(::prlimit(pid_t(encoder->processId()), RLIMIT_FSIZE, &limit, nullptr), 0);
    QTRY_VERIFY_WITH_TIMEOUT(isIdle(w), 90000);
}

// The earlier file is left as it was, and nothing was encoded.
void earlierOutputKept(BadJob &job)
{
    QFile old(job.outBase + ".mkv");
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("an earlier output"));
    QVERIFY(!processLogText(job.id).contains("General process logs"));
}

// Nothing was encoded, and the folder was not made again.
void outputFolderNotMadeAgain(BadJob &job)
{
    QVERIFY(!processLogText(job.id).contains("General process logs"));
    QVERIFY(!processLogText(job.id).contains("Video encoding arguments"));
    QVERIFY(!QFileInfo::exists(job.folder));
}

} // namespace

Q_DECLARE_METATYPE(Failure)

class TestQueueRun : public QObject
{
    Q_OBJECT

    Fixture f;

private slots:
    void init() { f.setUp(); }
    void cleanup()
    {
        qunsetenv("MORVANTIX_VSPIPE_FAIL");
        qunsetenv("MORVANTIX_VSPIPE_STOP_AFTER_FRAMES");
        f.tearDown();
    }

    void onePassJobWithAudio()
    {
        Morvantix &w = *f.window;
        const QString source = makeSource(f.media + "/src.mkv");
        QVERIFY(!source.isEmpty());
        const QString id = addJob(w, source, f.media + "/out");
        QVERIFY(runQueue(w));

        QCOMPARE(statuses(w), QStringList{JobFinished});
        QCOMPARE(w.jobStates->value(0), JobFinished);
        QCOMPARE(readSetting("state").toList().value(0).toString(), JobFinished);
        QCOMPARE(w.ui->JobQueue->item(0, 2)->text(), QStringLiteral("100%"));
        const Probe p = probe(f.media + "/out.mkv");
        QCOMPARE(p.streams, (QStringList{"video:h264", "audio:flac"}));
        QCOMPARE(p.width, 160);
        QVERIFY2(qAbs(p.duration - 1.0) < 0.15, qPrintable(QString::number(p.duration)));
        // The source stays (auto delete is off), the temporary video goes.
        QVERIFY(QFile::exists(source));
        QVERIFY(!QFile::exists(tempVideoPath(id)));

        const QString log = processLogText(id);
        QVERIFY(log.startsWith("#================================================#\nMorvantix process "
                               "logs for job "
                               + id + "\nVideo encoding arguments: "));
        QVERIFY(log.contains(" | "));
        QVERIFY(log.contains("Begin audio encoding"));
        QVERIFY(log.contains("End of ffmpeg/vs logs"));
        const QStringList lines = startupwindow::logLines(w);
        QVERIFY(lines.contains("Job " + id + " complete! Checking to see if there are any other jobs..."));
        QCOMPARE(lines.count("All jobs in the queue are completed."), 1);
        QCOMPARE(f.hooks->boxTexts(), QStringList{"No more jobs to process."});
        QVERIFY(w.ui->StartBttn->isEnabled());
        QVERIFY(!w.ui->PauseBttn->isEnabled());
        QCOMPARE(w.ui->JobIDValueLabel->text(), QStringLiteral("?"));
    }

    // A clip of a fraction of a second gives an output of a few kilobytes;
    // it is a good output all the same.
    void shortClipFinishes()
    {
        Morvantix &w = *f.window;
        const QString source = makeSource(f.media + "/tiny.mkv", false, 1, "32x32", 5);
        JobShape shape;
        shape.audio = false;
        shape.width = 32;
        shape.height = 32;
        shape.frameRate = "5";
        addJob(w, source, f.media + "/tiny-out", shape);
        QVERIFY(runQueue(w));
        QCOMPARE(statuses(w), QStringList{JobFinished});
        QVERIFY(fileSize(f.media + "/tiny-out.mkv") > 0);
        QVERIFY(fileSize(f.media + "/tiny-out.mkv") < 10000);
    }

    void twoPassJob_data()
    {
        QTest::addColumn<bool>("audio");
        QTest::newRow("with audio") << true;
        QTest::newRow("without audio or subtitles") << false;
    }
    void twoPassJob()
    {
        QFETCH(bool, audio);
        Morvantix &w = *f.window;
        const QString source = makeSource(f.media + "/src.mkv", audio);
        JobShape shape;
        shape.kind = Kind::TwoPass;
        shape.audio = audio;
        const QString id = addJob(w, source, f.media + "/out", shape);
        const QStringList first = argList(w, id);
        QVERIFY(first.join(' ').contains("-f NULL"));
        QVERIFY(runQueue(w));

        QCOMPARE(statuses(w), QStringList{JobFinished});
        const Probe p = probe(f.media + "/out.mkv");
        const QStringList expected = audio ? QStringList{"video:h264", "audio:flac"} : QStringList{"video:h264"};
        QCOMPARE(p.streams, expected);
        QVERIFY2(qAbs(p.duration - 1.0) < 0.15, qPrintable(QString::number(p.duration)));
        const QString log = processLogText(id);
        QVERIFY(log.contains("Begin pass 2 video encoding..."));
        QCOMPARE(log.contains("Begin audio encoding"), audio);
        // The job's list stays its first pass. The second pass, made from it
        // for the run: "-pass 2", the job's own statistics, written to the
        // temporary video when a muxing pass follows, to the output itself
        // otherwise.
        QCOMPARE(argList(w, id), first);
        const QStringList second = passTwoArgs(log);
        QCOMPARE(second.at(second.indexOf("-pass") + 1), QStringLiteral("2"));
        QCOMPARE(second.at(second.indexOf("-passlogfile") + 1), jobFilePath(JobFile::PassLog, id));
        QCOMPARE(second.last(), audio ? tempVideoPath(id) : f.media + "/out.mkv");
        // The statistics go with the job's temporary files.
        QVERIFY(jobPassStatsFiles(id).isEmpty());
    }

    // Two finished two-pass jobs (one on a noisy clip, one on a plain one)
    // and a third; the third is removed, the two are reset, the program
    // ends and starts again: each job runs both its passes again, on its own
    // statistics, and comes out near its 300 kbit/s (reading the plain
    // clip's statistics, the noisy one comes out at about 2,000).
    void resetTwoPassJobsRunBothPassesAfterARestart()
    {
        const QString noisy = f.media + "/noisy.mkv";
        const QString plain = f.media + "/plain.mkv";
        QVERIFY(!testenv::makeClip(noisy, {"testsrc2=size=160x120:rate=25:duration=2,noise=alls=60:allf=t"},
                                   {"-c:v", "ffv1"})
                     .isEmpty());
        QVERIFY(!testenv::makeClip(plain, {"testsrc2=size=160x120:rate=25:duration=2"}, {"-c:v", "ffv1"})
                     .isEmpty());
        JobShape two;
        two.kind = Kind::TwoPass;
        two.audio = false;
        two.duration = QTime(0, 0, 2);
        JobShape one = two;
        one.kind = Kind::OnePass;
        Morvantix *w = f.window.get();
        const QStringList ids{addJob(*w, noisy, f.media + "/c", two), addJob(*w, plain, f.media + "/a", two)};
        addJob(*w, plain, f.media + "/third", one);
        QVERIFY(runQueue(*w));
        QCOMPARE(statuses(*w), (QStringList{JobFinished, JobFinished, JobFinished}));

        w->jobMenuRow = 2;
        QVERIFY(QMetaObject::invokeMethod(w, "removeJob"));
        for (int row : {0, 1}) {
            w->jobMenuRow = row;
            QVERIFY(QMetaObject::invokeMethod(w, "resetJob"));
        }
        f.window.reset();
        f.window = startupwindow::makeWindow();
        w = f.window.get();
        w->ui->EnablePreviewCB->setChecked(false);
        QCOMPARE(*w->jobIds, ids);
        QCOMPARE(statuses(*w), (QStringList{JobWaiting, JobWaiting}));
        QVERIFY(runQueue(*w));
        QCOMPARE(statuses(*w), (QStringList{JobFinished, JobFinished}));
        for (int i = 0; i < 2; ++i) {
            const QString out = f.media + (i == 0 ? "/c.mkv" : "/a.mkv");
            const double kbps = fileSize(out) * 8.0 / probe(out).duration / 1000.0;
            QVERIFY2(kbps > 150 && kbps < 450, qPrintable(out + ": " + QString::number(kbps) + " kbit/s"));
            const QString log = processLogText(ids[i]);
            QVERIFY(log.contains(" -pass 1 "));
            QVERIFY(log.contains("Begin pass 2 video encoding..."));
        }
    }

    // Two two-pass jobs in a row: each has statistics of its own, which go
    // when it ends; none are left where earlier versions put every job's.
    void twoPassJobsNeverShareStatistics()
    {
        Morvantix &w = *f.window;
        const QString source = makeSource(f.media + "/src.mkv", false);
        JobShape two;
        two.kind = Kind::TwoPass;
        two.audio = false;
        const QStringList ids{addJob(w, source, f.media + "/one", two), addJob(w, source, f.media + "/two", two)};
        QVERIFY(runQueue(w));
        QCOMPARE(statuses(w), (QStringList{JobFinished, JobFinished}));
        QStringList prefixes;
        for (const QString &id : ids) {
            const QStringList second = passTwoArgs(processLogText(id));
            prefixes << second.value(second.indexOf("-passlogfile") + 1);
            QCOMPARE(prefixes.last(), jobFilePath(JobFile::PassLog, id));
            QVERIFY(jobPassStatsFiles(id).isEmpty());
        }
        QVERIFY(prefixes[0] != prefixes[1]);
        const QString temp = platform::tempFolder();
        QCOMPARE(QDir(temp).entryList({"*.log*", "*.mbtree*"}, QDir::Files), QStringList());
        QCOMPARE(QDir(temp + "/..").entryList({"*-0.log*"}, QDir::Files), QStringList());
    }

    void muxingJob()
    {
        Morvantix &w = *f.window;
        const QString source = makeSource(f.media + "/src.mkv");
        JobShape shape;
        shape.kind = Kind::Muxing;
        const QString id = addJob(w, source, f.media + "/copy", shape);
        QVERIFY(runQueue(w));
        QCOMPARE(statuses(w), QStringList{JobFinished});
        const Probe p = probe(f.media + "/copy.mkv");
        QCOMPARE(p.streams, (QStringList{"video:h264", "audio:flac"}));
        const QString log = processLogText(id);
        QVERIFY(!log.contains(" | "));
        QVERIFY(!log.contains("Audio encoding arguments"));
        QVERIFY(!log.contains("Begin audio encoding"));
    }

    void threeJobsInARow()
    {
        Morvantix &w = *f.window;
        const QString source = makeSource(f.media + "/src.mkv");
        QStringList ids;
        ids << addJob(w, source, f.media + "/a");
        JobShape muxing;
        muxing.kind = Kind::Muxing;
        ids << addJob(w, source, f.media + "/b", muxing);
        JobShape silent;
        silent.audio = false;
        ids << addJob(w, source, f.media + "/c", silent);
        QVERIFY(runQueue(w));

        QCOMPARE(statuses(w), (QStringList{JobFinished, JobFinished, JobFinished}));
        for (const char *out : {"/a.mkv", "/b.mkv", "/c.mkv"})
            QVERIFY2(probe(f.media + out).duration > 0.8, out);
        // Each job is cleared away before the next one starts, in table order.
        const QStringList lines = startupwindow::logLines(w);
        int last = -1;
        for (const QString &id : ids) {
            const int started = lines.indexOf("Starting video encoding/muxing for job: " + id);
            const int cleared = lines.indexOf("Deleting temp video file for job " + id + "...");
            QVERIFY(started > last);
            QVERIFY(cleared > started);
            last = cleared;
            QVERIFY(!QFile::exists(tempVideoPath(id)));
        }
        QCOMPARE(lines.count("All jobs in the queue are completed."), 1);
    }

    // A job whose run does not end cleanly, or whose output is not whole,
    // fails, keeps its source even with automatic deletion on, leaves no
    // broken output and no other file of the user's changed, and the queue
    // goes on with the next job. `message`: what the failure's box and red
    // line say (not checked where it is the general failure box); {output},
    // {folder} and {id} stand for the job's output file, its folder and its
    // id. `failure`: how the row brings the failure about.
    void failingJob_data()
    {
        QTest::addColumn<bool>("audio");
        QTest::addColumn<QString>("message");
        QTest::addColumn<Failure>("failure");
        const QString shortOutput = "output is 0.2 s long, the source 2.0 s";
        const QString oldOutput = "The old output file \"{output}\" of job {id} could not be removed";
        // A folder deleted (or a disk unplugged) between "Add job" and Start.
        const QString gone = "The output folder \"{folder}\" of job {id} does not exist, so the job was not "
                             "started. Connect its disk or create the folder again, then reset the job.";
        const Failure frameServerFails = Failure().then(failFrameServer).logging("vspipe ended with exit code 1");
        const Failure stopsEarly = Failure().then(stopFrameServerEarly).logging("Output check failed: " + shortOutput + ".");
        const Failure unwritable = Failure().into("out-folder").before(lockOutputFolder);
        const Failure oldOutputLocked = Failure().into("locked").before(lockEarlierOutput).leaving(earlierOutputKept);
        const Failure folderGone = Failure().into("out-folder").then(removeOutputFolder).leaving(outputFolderNotMadeAgain);
        // clang-format off
        QTest::newRow("frame server fails, one pass") << false << QString() << frameServerFails;
        QTest::newRow("frame server fails, muxing pass follows") << true << QString() << frameServerFails;
        QTest::newRow("frame server stops early") << false << shortOutput << stopsEarly;
        QTest::newRow("frame server stops early, muxing pass follows") << true << shortOutput << stopsEarly;
        QTest::newRow("encoder crashes") << false << QString() << Failure().runBy(crashEncoder).logging("ffmpeg crashed or was stopped");
        QTest::newRow("output cannot be written") << false << QString() << unwritable;
        QTest::newRow("muxing pass cannot write the output") << true << QString() << unwritable.then(videoRunWritesTheTemporaryVideo);
        QTest::newRow("script deleted") << true << QString() << Failure().then(deleteScript);
        QTest::newRow("old output cannot be removed") << false << oldOutput << oldOutputLocked;
        QTest::newRow("old output cannot be removed, muxing pass follows") << true << oldOutput << oldOutputLocked;
        QTest::newRow("disk full while the output is written") << false << QString() << Failure().runBy(fillDiskAfter16k);
        QTest::newRow("output folder gone") << false << gone << folderGone;
        QTest::newRow("output folder gone, muxing pass follows") << true << gone << folderGone;
        // clang-format on
    }
    void failingJob()
    {
        QFETCH(bool, audio);
        QFETCH(QString, message);
        QFETCH(Failure, failure);
        Morvantix &w = *f.window;
        w.ui->AutoDelSourceCB->setChecked(true);
        const QString bad = makeSource(f.media + "/bad-src.mkv", true, 2);
        const qint64 badSize = fileSize(bad);
        const QString good = makeSource(f.media + "/good-src.mkv");
        const QString other = jobqueueOtherFile(f.media + "/other.mkv");
        JobShape shape;
        shape.audio = audio;
        shape.duration = QTime(0, 0, 2);
        BadJob job{&f, QDir(f.media).filePath(failure.folder)};
        job.outBase = job.folder + "/bad";
        QVERIFY(QDir().mkpath(job.folder));
        failure.prepare(job);
        if (QTest::currentTestFailed())
            return;
        job.id = addJob(w, bad, job.outBase, shape);
        message.replace("{output}", job.outBase + ".mkv").replace("{folder}", job.folder).replace("{id}", job.id);
        failure.sabotage(job);
        if (QTest::currentTestFailed())
            return;
        const QString goodId = addJob(w, good, f.media + "/good-out");

        // The first box is the failure's: from then on the stand-in works.
        f.hooks->answer = [](const MessageBoxRequest &) {
            qunsetenv("MORVANTIX_VSPIPE_FAIL");
            qunsetenv("MORVANTIX_VSPIPE_STOP_AFTER_FRAMES");
            return QMessageBox::Ok;
        };
        failure.run(job);
        if (QTest::currentTestFailed())
            return;

        QCOMPARE(statuses(w), (QStringList{JobFailed, JobFinished}));
        QCOMPARE(w.jobStates->value(0), JobFailed);
        QVERIFY(QFile::exists(bad));
        QCOMPARE(fileSize(bad), badSize);
        QCOMPARE(jobqueueOtherFile(QString()), other);
        failure.leftBehind(job);
        if (!message.isEmpty()) {
            QVERIFY2(!f.hooks->boxTexts().filter(message).isEmpty(), qPrintable(f.hooks->boxTexts().join('\n')));
            const QStringList red = startupwindow::logLines(w).filter("Error: Job " + job.id + " failed");
            QVERIFY2(!red.filter(message).isEmpty(), qPrintable(red.join('\n')));
        }
        QVERIFY(!QFile::exists(good)); // deleted after its job finished
        QVERIFY(!QFile::exists(tempVideoPath(job.id)));
        QVERIFY(probe(f.media + "/good-out.mkv").duration > 0.8);
        const QStringList lines = startupwindow::logLines(w);
        QVERIFY(!lines.contains("Deleting source file for job " + job.id));
        QVERIFY(lines.contains("Deleting source file for job " + goodId));
        QVERIFY(!f.hooks->boxTexts().isEmpty());
        QCOMPARE(f.hooks->boxTexts().last(), QStringLiteral("No more jobs to process."));
        QVERIFY2(processLogText(job.id).contains(failure.logText), qPrintable(failure.logText));
    }

    // Outputs that are whole although their length is not the stored
    // duration: the job finishes, and only then is its source deleted.
    void wholeOutputFinishes_data()
    {
        QTest::addColumn<QString>("shape");
        QTest::newRow("source duration unknown") << "unknown";
        QTest::newRow("source's audio outlasts its video") << "longAudio";
        QTest::newRow("two passes, muxing pass follows") << "twoPass";
    }
    void wholeOutputFinishes()
    {
        QFETCH(QString, shape);
        Morvantix &w = *f.window;
        w.ui->AutoDelSourceCB->setChecked(true);
        JobShape job;
        job.duration = QTime(0, 0, 2);
        QString source = f.media + "/src.mkv";
        if (shape == "longAudio") {
            // The stored duration is the container's: the tone's 3 s.
            // clang-format off
            QVERIFY(!testenv::makeClip(source, {"testsrc2=size=160x120:rate=25:duration=2",
                                                "sine=frequency=440:duration=3"},
                                       {"-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt",
                                        "yuv420p", "-c:a", "flac"})
                         .isEmpty());
            // clang-format on
            job.duration = QTime(0, 0, 3);
        } else {
            QVERIFY(!makeSource(source, true, 2).isEmpty());
        }
        if (shape == "unknown")
            job.duration = QTime();
        if (shape == "twoPass")
            job.kind = Kind::TwoPass;
        const QString id = addJob(w, source, f.media + "/out", job);
        QVERIFY(runQueue(w));
        QCOMPARE(statuses(w), QStringList{JobFinished});
        QVERIFY(processLogText(id).contains("Output check: the output is whole."));
        QVERIFY(!QFile::exists(source));
        QVERIFY(startupwindow::logLines(w).contains("Deleting source file for job " + id));
        QVERIFY(probe(f.media + "/out.mkv").duration > 1.8);
    }

    // An output path that names the source would delete the source when the
    // job starts: the job fails without touching it.
    void outputThatIsTheSourceIsRefused()
    {
        Morvantix &w = *f.window;
        const QString source = makeSource(f.media + "/same.mkv");
        const qint64 size = fileSize(source);
        JobShape shape;
        shape.audio = false;
        addJob(w, source, f.media + "/same", shape);
        QVERIFY(runQueue(w));
        QCOMPARE(statuses(w), QStringList{JobFailed});
        QCOMPARE(fileSize(source), size);
    }

    // The second pass writes its temporary video to a full disk (/dev/full):
    // ffmpeg says "No space left on device" and may still end with exit code
    // 0. The job fails with a line and a box that say so, not as an unknown
    // error.
    void fullDiskInTheSecondPass()
    {
        Morvantix &w = *f.window;
        w.ui->ErrorMessageCB->setChecked(true);
        const QString source = makeSource(f.media + "/src.mkv");
        JobShape shape;
        shape.kind = Kind::TwoPass;
        const QString id = addJob(w, source, f.media + "/out", shape);
        w.ui->StartBttn->click();
        QCOMPARE(w.jobStatus(0), JobActive);
        // The first pass runs; it writes no video file.
        QVERIFY(!QFileInfo::exists(tempVideoPath(id)));
        QVERIFY(QFile::link(QStringLiteral("/dev/full"), tempVideoPath(id)));
        QTRY_VERIFY_WITH_TIMEOUT(isIdle(w), 90000);

        QCOMPARE(statuses(w), QStringList{JobFailed});
        QVERIFY(processLogText(id).contains("Begin pass 2 video encoding..."));
        QVERIFY(processLogText(id).contains("No space left on device"));
        // A device is no disk that can be found full: the report says where
        // the job writes.
        QVERIFY(startupwindow::logLines(w).contains(
            "Error: Job " + id + " failed. No space left on device: the disk of the output file, of "
                                 "the temporary folder or of the data folder is full."));
        const QStringList boxes = f.hooks->boxTexts();
        QVERIFY(boxes.contains("No space left on device.\nThe disk of the output file, of the "
                               "temporary folder or of the data folder is full. Free some space on "
                               "it, then reset the job (right-click it in the Jobs tab, Reset)."));
        QVERIFY(boxes.filter("An unknown error occured").isEmpty());
        QVERIFY(!QFileInfo::exists(f.media + "/out.mkv"));
    }

    // A stored temporary path that is not the one the job's id names (a
    // damaged or edited store) is never deleted: Start fails the job with a
    // red line, and the file is left as it is.
    void storedTempOfAnotherFileIsKept_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("a file of the home folder") << "/notes.txt";
        QTest::newRow("another job's temporary video") << "/AppData/Local/Temp/1999999.mkv";
    }
    void storedTempOfAnotherFileIsKept()
    {
        QFETCH(QString, name);
        f.window.reset();
        const QString home = f.home->path();
        storedqueue::Shape shape;
        shape.count = 1;
        const QString id = storedqueue::write(home, shape).value(0);
        const QString precious = home + name;
        QVERIFY(QDir().mkpath(QFileInfo(precious).path()));
        {
            QFile file(precious);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("keep");
        }
        // Edited by another program before the start.
        QSettings(QString::fromLatin1(SettingsOrganization), QString::fromLatin1(SettingsApplication))
            .setValue(QStringLiteral("temp"), QVariantList{precious});
        f.window = startupwindow::makeWindow();
        Morvantix &w = *f.window;
        QCOMPARE(*w.jobIds, QStringList{id});
        QVERIFY(runQueue(w));

        QCOMPARE(statuses(w), QStringList{JobFailed});
        QFile kept(precious);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("keep"));
        const QString reason =
            QStringLiteral("The saved temporary video path \"%1\" of job %2 is not the job's own; "
                           "the saved queue may be damaged. The job was not started and no file "
                           "was deleted for it. Remove the job and add it again.")
                .arg(precious, id);
        QVERIFY(startupwindow::logLines(w).contains("Error: Job " + id + " failed. " + reason));
        QVERIFY(f.hooks->boxTexts().contains(reason));
    }

    void livePreviewFrames()
    {
        Morvantix &w = *f.window;
        w.ui->EnablePreviewCB->setChecked(true);
        const QString source = makeSource(f.media + "/src.mkv", true, 3);
        JobShape shape;
        shape.duration = QTime(0, 0, 3);
        const QString id = addJob(w, source, f.media + "/out", shape);
        bool sawFrames = false;
        connect(w.loader, &FFLoader::setProgress, this, [&] {
            sawFrames = sawFrames || QFile::exists(platform::dataFolder() + "/Preview/2.jpg");
        });
        QVERIFY(runQueue(w));
        QCOMPARE(statuses(w), QStringList{JobFinished});
        QVERIFY(startupwindow::logLines(w).contains("Extracting frames for job " + id));
        QVERIFY(sawFrames);
        QVERIFY(w.previewDialog->isVisible());
        QVERIFY(!QDir(platform::dataFolder() + "/Preview").exists());
    }

    // "Cancel" asks about the job running at that moment. Answered after
    // that job has ended (the next one running), Yes cancels nothing; answered
    // while it still runs, it cancels that job and the queue goes on.
    void cancelQuestionBelongsToItsJob_data()
    {
        QTest::addColumn<bool>("endsWhileAsked");
        QTest::newRow("the job ends while the question is open") << true;
        QTest::newRow("the job still runs at the answer") << false;
    }
    void cancelQuestionBelongsToItsJob()
    {
        QFETCH(bool, endsWhileAsked);
        Morvantix &w = *f.window;
        w.ui->AutoDelSourceCB->setChecked(true);
        const QString first = makeSource(f.media + "/first.mkv");
        const QString second = makeSource(f.media + "/second.mkv");
        const QString firstId = addJob(w, first, f.media + "/first-out");
        const QString secondId = addJob(w, second, f.media + "/second-out");
        f.hooks->answer = [&](const MessageBoxRequest &r) -> QMessageBox::StandardButton {
            if (r.title != QLatin1String("Cancel confirmation"))
                return QMessageBox::Ok;
            // The box's own event loop: the queue goes on meanwhile.
            QElapsedTimer asked;
            asked.start();
            while (endsWhileAsked && w.jobStatus(1) != JobActive && asked.elapsed() < 60000)
                QTest::qWait(20);
            return QMessageBox::Yes;
        };
        w.ui->StartBttn->click();
        QCOMPARE(w.jobStatus(0), JobActive);
        w.ui->CancelBttn->click();
        QTRY_VERIFY_WITH_TIMEOUT(isIdle(w), 90000);

        const QStringList lines = startupwindow::logLines(w);
        if (endsWhileAsked) {
            QCOMPARE(statuses(w), (QStringList{JobFinished, JobFinished}));
            QVERIFY(f.hooks->boxTexts().contains(
                "Job " + firstId + " ended before it could be canceled, so no job was canceled."));
            QVERIFY(lines.filter("canceled by user").isEmpty());
            QVERIFY(!QFile::exists(second)); // deleted after its true success
        } else {
            QCOMPARE(statuses(w), (QStringList{JobCanceled, JobFinished}));
            QCOMPARE(w.jobStates->value(0), JobCanceled);
            QVERIFY(lines.contains("Job " + firstId + " canceled by user"));
            QVERIFY(QFile::exists(first));
        }
        QVERIFY(!lines.contains("Job " + secondId + " canceled by user"));
        QCOMPARE(w.jobStates->value(1), JobFinished);
    }

    // A paused job is cancelled as a running one is, from the Cancel button
    // and from the job menu: the question first, then the job "Canceled",
    // its tools ended (none left stopped), and the window can close.
    void pausedJobIsCanceled_data()
    {
        QTest::addColumn<QString>("slot");
        QTest::addColumn<QString>("logLine"); // %1: the job's id
        // clang-format off
        QTest::newRow("Cancel button") << "cancelMain"     << "Job %1 canceled by user";
        QTest::newRow("job menu")      << "cancelClick"    << "Job %1 canceled by user";
        QTest::newRow("Cancel all")    << "cancelAllClick" << "All jobs in the queue have been canceled.";
        // clang-format on
    }
    void pausedJobIsCanceled()
    {
        QFETCH(QString, slot);
        QFETCH(QString, logLine);
        Morvantix &w = *f.window;
        const QString source = makeSource(f.media + "/long.mkv", false, 20);
        JobShape shape;
        shape.audio = false;
        shape.duration = QTime(0, 0, 20);
        const QString id = addJob(w, source, f.media + "/out", shape);
        w.ui->StartBttn->click();
        QTRY_VERIFY_WITH_TIMEOUT(w.loader->encodeProcess && w.loader->encodeProcess->state() == QProcess::Running,
                                 30000);
        const QList<qint64> pids{w.loader->encodeProcess->processId(),
                                 w.loader->vspipeProcess ? w.loader->vspipeProcess->processId() : 0};
        w.ui->PauseBttn->click();
        QCOMPARE(w.jobStatus(0), JobPaused);
        QTRY_COMPARE(processState(pids[0]), 'T');

        w.jobMenuRow = 0;
        QVERIFY(QMetaObject::invokeMethod(&w, qPrintable(slot)));
        QTRY_VERIFY_WITH_TIMEOUT(isIdle(w), 30000);
        QCOMPARE(f.hooks->boxes().value(0).title, QStringLiteral("Cancel confirmation"));
        QVERIFY(f.hooks->boxTexts().filter("A job must be running to cancel it").isEmpty());
        QVERIFY(f.hooks->boxTexts().filter("paused process could not be canceled").isEmpty());
        QCOMPARE(statuses(w), QStringList{JobCanceled});
        QCOMPARE(w.jobStates->value(0), JobCanceled);
        QVERIFY(startupwindow::logLines(w).contains(logLine.contains("%1") ? logLine.arg(id) : logLine));
        QCOMPARE(w.ui->PauseBttn->text(), QStringLiteral("Pause"));
        for (qint64 pid : pids) {
            if (pid > 0)
                QTRY_COMPARE(processState(pid), '-');
        }
        QVERIFY(!QFile::exists(f.media + "/out.mkv"));
        w.show();
        QVERIFY(w.close());
        QVERIFY(f.hooks->boxTexts().filter("before closing").isEmpty());
    }

    // Each job's process log holds every line of its own runs (the closing
    // lines of its last run too) and none of the next job's.
    void eachProcessLogHoldsItsOwnLines()
    {
        Morvantix &w = *f.window;
        const QString source = makeSource(f.media + "/src.mkv");
        JobShape twoWithAudio;
        twoWithAudio.kind = Kind::TwoPass;
        JobShape silent;
        silent.audio = false;
        const QStringList ids{addJob(w, source, f.media + "/first", twoWithAudio),
                              addJob(w, source, f.media + "/second", silent)};
        QVERIFY(runQueue(w));
        QCOMPARE(statuses(w), (QStringList{JobFinished, JobFinished}));
        const QStringList logs{processLogText(ids[0]), processLogText(ids[1])};
        // Three runs (two passes, the muxing pass), then one.
        QCOMPARE(logs[0].count("General process logs: Unknown/No error"), 3);
        QCOMPARE(logs[1].count("General process logs: Unknown/No error"), 1);
        for (int i = 0; i < 2; ++i) {
            const QString &log = logs[i];
            QVERIFY(log.startsWith("#================================================#\nMorvantix process logs for job "
                                   + ids[i] + "\n"));
            QVERIFY(log.lastIndexOf("General process logs") < log.indexOf("End of ffmpeg/vs logs"));
            QVERIFY(log.trimmed().endsWith("End of ffmpeg/vs logs\n#================================================#"));
            QVERIFY(!log.contains("for job " + ids[1 - i] + "\n"));
            QVERIFY(!log.contains(i == 0 ? "/second" : "/first"));
        }
    }

    void noWaitingJob()
    {
        Morvantix &w = *f.window;
        w.ui->StartBttn->click();
        QCOMPARE(f.hooks->boxTexts(), QStringList{"There are no waiting jobs in the queue."});
        QVERIFY(startupwindow::logLines(w).filter("Attempting").isEmpty());
        QVERIFY(w.ui->StartBttn->isEnabled());
    }

    // The end-of-queue choice is carried out when the last job ended by
    // itself, never when the user cancelled it.
    void endOfQueueAction_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<QString>("command");
        const auto joined = [](platform::SessionAction a) {
            const platform::ShellCommand c = platform::sessionCommand(a);
            return (QStringList{c.program} + c.arguments).join(' ');
        };
        const QString signOut = joined(platform::SessionAction::SignOut);
        const QString shutdown = joined(platform::SessionAction::Shutdown);
        QTest::newRow("close app") << 1 << false << QString();
        QTest::newRow("sign out") << 2 << false << signOut;
        QTest::newRow("shutdown") << 3 << false << shutdown;
        QTest::newRow("sign out, cancelled") << 2 << true << QString();
        QTest::newRow("shutdown, cancelled") << 3 << true << QString();
        QTest::newRow("do nothing, cancelled") << 0 << true << QString();
    }
    void endOfQueueAction()
    {
        QFETCH(int, action);
        QFETCH(bool, cancel);
        QFETCH(QString, command);
        Morvantix &w = *f.window;
        w.ui->WhenEncCompleteDD->setCurrentIndex(action);
        const QString source = makeSource(f.media + "/src.mkv");
        JobShape copy;
        copy.kind = Kind::Muxing;
        addJob(w, source, f.media + "/out", cancel ? JobShape() : copy);
        if (cancel) {
            w.ui->StartBttn->click();
            QCOMPARE(w.jobStatus(0), JobActive);
            QVERIFY(QMetaObject::invokeMethod(&w, "cancelMain"));
            QVERIFY(isIdle(w));
            QCOMPARE(w.jobStatus(0), JobCanceled);
        } else {
            QVERIFY(runQueue(w));
            QCOMPARE(w.jobStatus(0), JobFinished);
        }
        QCOMPARE(testenv::detachedCommands(), command.isEmpty() ? QStringList() : QStringList{command});
        const QStringList boxes = f.hooks->boxTexts();
        QCOMPARE(boxes.contains("No more jobs to process."), action == 0);
    }

private:
    // The arguments of ffmpeg's second pass, as the process log names them.
    static QStringList passTwoArgs(const QString &log)
    {
        const QString line = log.split('\n').filter("Pass 2 video encoding arguments: ").value(0);
        return line.section(" | ", 1).split(' ').mid(1);
    }
};

QTEST_MAIN(TestQueueRun)
#include "tst_queuerun.moc"
