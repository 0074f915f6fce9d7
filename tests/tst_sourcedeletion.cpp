// Source deletion through the window, the tool worker, the real ffmpeg and
// the vspipe stand-in: with the preference on, a finished job's source goes
// only once no other job of the queue reads that file, and a job that reads a
// file that is gone cannot be reset.
#include "queuerunfixture.h"

#include <QTimer>

using namespace queuerunfixture;

namespace {

// Job `row`'s muxing pass also takes the audio of `file`, as a track of its
// own (an extra audio file, as the audio table adds one).
void readAsExtraAudio(Morvantix &w, int row, const QString &file)
{
    QStringList audio = w.jobAudioArgs.at(row).toStringList();
    const qsizetype map = audio.indexOf("-map");
    audio.insert(map, file);
    audio.insert(map, "-i");
    const qsizetype codec = audio.indexOf("-c:a");
    audio.insert(codec, QStringLiteral("%1:a").arg(audio.count("-i") - 1));
    audio.insert(codec, "-map");
    w.jobAudioArgs[row] = audio;
}

} // namespace

class TestSourceDeletion : public QObject
{
    Q_OBJECT

    Fixture f;

private slots:
    void init() { f.setUp(); }
    void cleanup()
    {
        qunsetenv("MORVANTIX_VSPIPE_REALTIME");
        f.tearDown();
    }

    // Source deletion on, two jobs of one queue read one file: the first as
    // its source, the second as its source or as an extra audio file (its
    // own source another). Each job ends "Finished", "Failed" (its output
    // folder is gone at its start) or "Canceled" (during its video pass). A
    // source goes only once no job that can still run reads it, after the
    // last job that reads it has finished; a line says why it is kept, and
    // names the job that still reads it. The queue always runs to its end.
    void sharedSourceGoesAfterItsLastReader_data()
    {
        QTest::addColumn<bool>("asAudio");       // the second job reads it as an extra audio file
        QTest::addColumn<QStringList>("ends");   // how each job ends
        QTest::addColumn<QStringList>("lines");  // %1, %2: the jobs' ids
        QTest::addColumn<bool>("sharedDeleted"); // the shared file is gone at the end
        const QString keep = "Keeping the source file of job %1: job %2 of the queue still reads it. "
                             "It is deleted after the last job that reads it has finished.";
        const QString first = "Deleting source file for job %1";
        const QString second = "Deleting source file for job %2";
        const QStringList finished{JobFinished, JobFinished};
        // clang-format off
        QTest::newRow("source, Finished then Finished") << false << finished << QStringList{keep, second} << true;
        QTest::newRow("source, Finished then Failed") << false << QStringList{JobFinished, JobFailed} << QStringList{keep} << false;
        QTest::newRow("source, Finished then Canceled") << false << QStringList{JobFinished, JobCanceled} << QStringList{keep} << false;
        QTest::newRow("source, Failed then Finished") << false << QStringList{JobFailed, JobFinished} << QStringList{second} << true;
        QTest::newRow("source, Canceled then Finished") << false << QStringList{JobCanceled, JobFinished} << QStringList{second} << true;
        QTest::newRow("audio, Finished then Finished") << true << finished << QStringList{keep, second, first + ": job %2, the last job that read it, has finished."} << true;
        QTest::newRow("audio, Finished then Failed") << true << QStringList{JobFinished, JobFailed} << QStringList{keep} << false;
        QTest::newRow("audio, Canceled then Finished") << true << QStringList{JobCanceled, JobFinished} << QStringList{second} << false;
        // clang-format on
    }
    void sharedSourceGoesAfterItsLastReader()
    {
        QFETCH(bool, asAudio);
        QFETCH(QStringList, ends);
        QFETCH(QStringList, lines);
        QFETCH(bool, sharedDeleted);
        // The frame server renders no faster than the clip plays, so that a
        // video pass lasts long enough to be canceled.
        if (ends.contains(JobCanceled))
            qputenv("MORVANTIX_VSPIPE_REALTIME", "1");
        Morvantix &w = *f.window;
        w.ui->AutoDelSourceCB->setChecked(true);
        const QString shared = makeSource(f.media + "/shared.mkv", true, 1, "64x36");
        // The second job names the file by a path of its own.
        QVERIFY(QDir().mkpath(f.media + "/in"));
        const QString spelled = f.media + "/in/../shared.mkv";
        const QString own = makeSource(f.media + "/own.mkv", true, 1, "64x36");
        QVERIFY(!shared.isEmpty() && !own.isEmpty());
        JobShape shape;
        shape.width = 64;
        shape.height = 36;
        QStringList ids;
        QStringList outputs;
        for (int i = 0; i < 2; ++i) {
            const QString folder = f.media + QStringLiteral("/out%1").arg(i + 1);
            QVERIFY(QDir().mkpath(folder));
            const QString source = i == 0 ? shared : asAudio ? own
                                                             : spelled;
            ids << addJob(w, source, folder + "/out", shape);
            outputs << folder + "/out.mkv";
            if (ends.at(i) == JobFailed)
                QVERIFY(QDir(folder).removeRecursively());
        }
        if (asAudio)
            readAsExtraAudio(w, 1, spelled);
        f.hooks->answer = [](const MessageBoxRequest &r) {
            return r.title == QLatin1String("Cancel confirmation") ? QMessageBox::Yes : QMessageBox::Ok;
        };
        QString canceled;
        QTimer watch;
        connect(&watch, &QTimer::timeout, [&] {
            const int row = w.jobRun->row();
            if (canceled.isEmpty() && row >= 0 && ends.at(row) == JobCanceled
                && w.jobRun->phase() == JobRun::Phase::VideoPass) {
                canceled = ids.at(row);
                QMetaObject::invokeMethod(&w, "cancelMain", Qt::QueuedConnection);
            }
        });
        watch.start(10);
        QVERIFY(runQueue(w, 60000));
        watch.stop();

        QCOMPARE(statuses(w), ends);
        QStringList said;
        for (const QString &line : startupwindow::logLines(w)) {
            if (line.startsWith("Keeping the source file") || line.startsWith("Deleting source file"))
                said << line;
        }
        lines.replaceInStrings("%1", ids.at(0)).replaceInStrings("%2", ids.at(1));
        QCOMPARE(said, lines);
        QCOMPARE(!QFile::exists(shared), sharedDeleted);
        if (asAudio)
            QCOMPARE(!QFile::exists(own), ends.at(1) == JobFinished);
        for (int i = 0; i < 2; ++i) {
            if (ends.at(i) == JobFinished)
                QVERIFY2(probe(outputs.at(i)).duration > 0.9, qPrintable(outputs.at(i)));
        }
        if (asAudio && ends.at(1) == JobFinished)
            QCOMPARE(probe(outputs.at(1)).streams.filter("audio").size(), 2);
    }

    // Reset is judged when it is chosen: a job that reads a file that is
    // gone cannot run again, and the box names the file and, where the
    // program deleted it, after which job's encode. A job whose files are
    // all there is reset.
    void resetNeedsEveryFileTheJobReads_data()
    {
        QTest::addColumn<QString>("gone"); // how the file went
        QTest::addColumn<QString>("box");  // %1: the reset job, %2: the file, %3: the other job
        QTest::newRow("source there") << ""
                                      << "";
        QTest::newRow("source deleted after the job's encode")
            << "own"
            << "Job %1 cannot be reset: its source video \"%2\" no longer exists: Morvantix deleted it "
               "after the successful encode of the job, as source deletion is on.";
        QTest::newRow("extra audio file deleted after another job's encode")
            << "other"
            << "Job %1 cannot be reset: its input file \"%2\" no longer exists: Morvantix deleted it "
               "after the successful encode of job %3, as source deletion is on.";
        QTest::newRow("source deleted by another hand")
            << "elsewhere"
            << "Job %1 cannot be reset: its source video \"%2\" is missing. Restore the file, "
               "then reset the job.";
    }
    void resetNeedsEveryFileTheJobReads()
    {
        QFETCH(QString, gone);
        QFETCH(QString, box);
        Morvantix &w = *f.window;
        w.ui->AutoDelSourceCB->setChecked(gone == "own" || gone == "other");
        const QString shared = makeSource(f.media + "/shared.mkv", true, 1, "64x36");
        const QString own = makeSource(f.media + "/own.mkv", true, 1, "64x36");
        QVERIFY(!shared.isEmpty() && !own.isEmpty());
        JobShape shape;
        shape.width = 64;
        shape.height = 36;
        // "other": the job reset reads the file as an extra audio file, and
        // fails (its output folder is gone); the job after it has it as its
        // source, finishes and deletes it.
        const bool other = gone == "other";
        QVERIFY(QDir().mkpath(f.media + "/out"));
        const QString id = addJob(w, other ? own : shared, f.media + "/out/reset", shape);
        QString next;
        if (other) {
            readAsExtraAudio(w, 0, shared);
            QVERIFY(QDir().mkpath(f.media + "/out2"));
            next = addJob(w, shared, f.media + "/out2/next", shape);
            QVERIFY(QDir(f.media + "/out").removeRecursively());
        }
        QVERIFY(runQueue(w));
        QCOMPARE(statuses(w).first(), other ? JobFailed : JobFinished);
        if (gone == "elsewhere")
            QVERIFY(QFile::remove(shared));
        QCOMPARE(QFile::exists(shared), gone.isEmpty());
        clearRecordedMessageBoxes();

        const QString before = w.jobStatus(0);
        w.jobMenuRow = 0;
        QVERIFY(QMetaObject::invokeMethod(&w, "resetJob"));
        if (box.isEmpty()) {
            QVERIFY(f.hooks->boxTexts().isEmpty());
            QCOMPARE(w.jobStatus(0), JobWaiting);
            return;
        }
        QCOMPARE(f.hooks->boxTexts(), QStringList{box.replace("%1", id).replace("%2", shared).replace("%3", next)});
        QCOMPARE(w.jobStatus(0), before);
        QCOMPARE(queuedJob(w, 0).state, before);
    }
};

QTEST_MAIN(TestSourceDeletion)
#include "tst_sourcedeletion.moc"
