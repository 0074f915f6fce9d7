// Source deletion through the window, the tool worker, the real ffmpeg and
// the vspipe stand-in: with the preference on, a finished job's source goes
// only once no other job of the queue reads that file, and a job that reads a
// file that is gone cannot be reset.
#include "queuerunfixture.h"

#include <QRegularExpression>
#include <QTimer>

#include <unistd.h>

using namespace queuerunfixture;

namespace {

// The user-log lines that say what became of sources, in their order.
QStringList deletionLines(const Morvantix &w)
{
    QStringList said;
    for (const QString &line : startupwindow::logLines(w)) {
        if (line.startsWith("Keeping the source file") || line.startsWith("Deleting source file")
            || line.startsWith("The source file of job"))
            said << line;
    }
    return said;
}

// The line that says the source of job `owner`, finished, is kept because
// job `reader` of the queue still reads that file.
QString keptLine(const QString &owner, const QString &reader)
{
    return QStringLiteral("Keeping the source file of job %1: job %2 of the queue still reads it. "
                          "It is deleted when the last job that reads it has finished, unless one of "
                          "the jobs that read it keeps the file as its own source. The file stays "
                          "if that job is "
                          "removed from the queue, source deletion is turned off or Morvantix is "
                          "closed first.")
        .arg(owner, reader);
}

// The same line when the jobs `readers` (more than one) still read it.
QString keptLine(const QString &owner, const QStringList &readers)
{
    QStringList named;
    for (const QString &reader : readers)
        named << "job " + reader;
    const QString last = named.takeLast();
    return QStringLiteral("Keeping the source file of job %1: %2 and %3 of the queue still read it. "
                          "It is deleted when the last job that reads it has finished, unless one of "
                          "the jobs that read it keeps the file as its own source. The file stays "
                          "if all those jobs are removed from the queue, source deletion is turned off "
                          "or Morvantix is closed first.")
        .arg(owner, named.join(", "), last);
}

// The line that says the source of job `owner` went once job `last`, the
// last job that read it, had finished.
QString goneAfterLine(const QString &owner, const QString &last)
{
    return QStringLiteral("Deleting source file for job %1: job %2, the last job that read it, has "
                          "finished.")
        .arg(owner, last);
}

// The shape of a job of a tiny source (makeSource's "64x36").
JobShape tinyShape()
{
    JobShape shape;
    shape.width = 64;
    shape.height = 36;
    return shape;
}

// Answers Yes to the question of a cancel, Ok to every other box.
QMessageBox::StandardButton confirmCancels(const MessageBoxRequest &r)
{
    return r.title == QLatin1String("Cancel confirmation") ? QMessageBox::Yes : QMessageBox::Ok;
}

// A clip of 6 s cut to 2.7 s with an edit list: an MP4 whose copy keeps
// the frames the edit list hides.
QString makeTrimmedClip(const QString &media)
{
    const QString full = media + "/full.mp4";
    if (testenv::makeClip(full, {"testsrc2=size=64x36:rate=25:duration=6"},
                          {"-c:v", "libx264", "-preset", "ultrafast", "-g", "100", "-pix_fmt", "yuv420p"})
            .isEmpty())
        return QString();
    const QString trimmed = media + "/trim.mp4";
    return testenv::runFfmpeg({"-ss", "1.3", "-i", full, "-t", "2.7", "-c", "copy", trimmed}) ? trimmed
                                                                                              : QString();
}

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
    // source goes only once no other job of the queue that may run again
    // reads it (a failed or cancelled one can be reset), after the last job
    // that reads it has finished, under each name a finished job gave it; a
    // line says why it is kept, and names the job that still reads it. The
    // queue always runs to its end.
    void sharedSourceGoesAfterItsLastReader_data()
    {
        QTest::addColumn<bool>("asAudio");       // the second job reads it as an extra audio file
        QTest::addColumn<QStringList>("ends");   // how each job ends
        QTest::addColumn<QStringList>("lines");  // %1, %2: the jobs' ids
        QTest::addColumn<bool>("sharedDeleted"); // the shared file is gone at the end
        const QString keep = keptLine("%1", "%2");
        const QString keepSecond = keptLine("%2", "%1");
        const QString firstAfterSecond = goneAfterLine("%1", "%2");
        const QString second = "Deleting source file for job %2";
        const QStringList finished{JobFinished, JobFinished};
        // clang-format off
        QTest::newRow("source, Finished then Finished") << false << finished << QStringList{keep, second, firstAfterSecond} << true;
        QTest::newRow("source, Finished then Failed") << false << QStringList{JobFinished, JobFailed} << QStringList{keep} << false;
        QTest::newRow("source, Finished then Canceled") << false << QStringList{JobFinished, JobCanceled} << QStringList{keep} << false;
        QTest::newRow("source, Failed then Finished") << false << QStringList{JobFailed, JobFinished} << QStringList{keepSecond} << false;
        QTest::newRow("source, Canceled then Finished") << false << QStringList{JobCanceled, JobFinished} << QStringList{keepSecond} << false;
        QTest::newRow("audio, Finished then Finished") << true << finished << QStringList{keep, second, firstAfterSecond} << true;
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
        JobShape shape = tinyShape();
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
        f.hooks->answer = confirmCancels;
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
        lines.replaceInStrings("%1", ids.at(0)).replaceInStrings("%2", ids.at(1));
        QCOMPARE(deletionLines(w), lines);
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
        w.ui->AutoDelSourceCB->setChecked(gone == "own");
        const QString shared = makeSource(f.media + "/shared.mkv", true, 1, "64x36");
        const QString own = makeSource(f.media + "/own.mkv", true, 1, "64x36");
        QVERIFY(!shared.isEmpty() && !own.isEmpty());
        JobShape shape = tinyShape();
        // "other": the job reset reads the file as an extra audio file and
        // finishes while source deletion is off, so that its own source
        // stays; with source deletion on, a job added after it has the file
        // as its source, finishes and deletes it (a finished job no longer
        // reads its files).
        const bool other = gone == "other";
        const QString id = addJob(w, other ? own : shared, f.media + "/reset", shape);
        if (other)
            readAsExtraAudio(w, 0, shared);
        QVERIFY(runQueue(w));
        QString next;
        if (other) {
            w.ui->AutoDelSourceCB->setChecked(true);
            next = addJob(w, shared, f.media + "/next", shape);
            QVERIFY(runQueue(w));
            QCOMPARE(statuses(w).last(), JobFinished);
        }
        QCOMPARE(statuses(w).first(), JobFinished);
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

    // Three jobs of one film; the second is cancelled as its video pass
    // starts, or fails (its output folder is gone at its start). A job that
    // failed or was cancelled can be reset, so it still reads the film: the
    // other two finish and keep it, each with a line naming every job that
    // still reads it (the first's names the second and the third). Reset
    // then is not refused, and once the job has run again and finished, its
    // end deletes the film, for all three jobs. Removed from the queue
    // instead, it leaves the film where it is.
    void aFailedOrCanceledReaderKeepsTheSource_data()
    {
        QTest::addColumn<QString>("end"); // how the second job ends
        QTest::addColumn<bool>("reset");  // it is reset and run again; else removed
        for (const QString &end : {JobCanceled, JobFailed}) {
            QTest::newRow(qPrintable(end + ", then reset")) << end << true;
            QTest::newRow(qPrintable(end + ", then removed")) << end << false;
        }
    }
    void aFailedOrCanceledReaderKeepsTheSource()
    {
        QFETCH(QString, end);
        QFETCH(bool, reset);
        // The frame server renders no faster than the clip plays, so that a
        // video pass lasts long enough to be canceled.
        if (end == JobCanceled)
            qputenv("MORVANTIX_VSPIPE_REALTIME", "1");
        Morvantix &w = *f.window;
        w.ui->AutoDelSourceCB->setChecked(true);
        const QString film = makeSource(f.media + "/film.mkv", true, 1, "64x36");
        QVERIFY(!film.isEmpty());
        JobShape shape = tinyShape();
        QStringList ids;
        for (int i = 1; i <= 3; ++i) {
            const QString folder = f.media + QStringLiteral("/out%1").arg(i);
            QVERIFY(QDir().mkpath(folder));
            ids << addJob(w, film, folder + "/version", shape);
        }
        const QString secondFolder = f.media + "/out2";
        if (end == JobFailed)
            QVERIFY(QDir(secondFolder).removeRecursively());
        f.hooks->answer = confirmCancels;
        const QMetaObject::Connection cancel =
            connect(w.jobRun, &JobRun::phaseChanged, this, [&](JobRun::Phase phase) {
                if (end == JobCanceled && phase == JobRun::Phase::VideoPass && w.jobRun->jobId() == ids.at(1))
                    QMetaObject::invokeMethod(&w, "cancelMain", Qt::QueuedConnection);
            });
        QVERIFY(runQueue(w, 60000));
        disconnect(cancel);
        qunsetenv("MORVANTIX_VSPIPE_REALTIME");

        QCOMPARE(statuses(w), (QStringList{JobFinished, end, JobFinished}));
        QVERIFY(QFile::exists(film));
        const QStringList kept{keptLine(ids.at(0), QStringList{ids.at(1), ids.at(2)}), keptLine(ids.at(2), ids.at(1))};
        QCOMPARE(deletionLines(w), kept);
        clearRecordedMessageBoxes();
        w.jobMenuRow = 1;
        if (!reset) {
            QVERIFY(QMetaObject::invokeMethod(&w, "removeJob"));
            QCOMPARE(statuses(w), (QStringList{JobFinished, JobFinished}));
            QVERIFY(QFile::exists(film));
            QCOMPARE(deletionLines(w), kept);
            return;
        }
        QVERIFY(QDir().mkpath(secondFolder));
        QVERIFY(QMetaObject::invokeMethod(&w, "resetJob"));
        QVERIFY2(f.hooks->boxTexts().isEmpty(), qPrintable(f.hooks->boxTexts().join('\n')));
        QCOMPARE(w.jobStatus(1), JobWaiting);
        QVERIFY(runQueue(w, 60000));
        QCOMPARE(statuses(w), (QStringList{JobFinished, JobFinished, JobFinished}));
        QVERIFY(probe(secondFolder + "/version.mkv").duration > 0.9);
        QVERIFY(!QFile::exists(film));
        const QStringList gone{"Deleting source file for job " + ids.at(1), goneAfterLine(ids.at(0), ids.at(1)),
                               goneAfterLine(ids.at(2), ids.at(1))};
        QCOMPARE(deletionLines(w), kept + gone);
    }

    // Source deletion on; jobs 1, 3, 4 (and 5) read one film, job 2 another
    // file. While job 2 runs the user removes some of the film's other
    // readers. Each job's end that keeps the film names every job that
    // still reads it, and the film stays only if all of them are removed:
    // otherwise the last one's end deletes it, for every finished job.
    void keptLineNamesEveryReader_data()
    {
        QTest::addColumn<int>("films");          // jobs reading the film after the second
        QTest::addColumn<QList<int>>("removed"); // rows removed while the second job runs
        QTest::addColumn<QStringList>("lines");  // %1...: the ids of jobs 1...
        QTest::addColumn<bool>("filmGone");
        const QString deleted = "Deleting source file for job %1";
        // clang-format off
        QTest::newRow("two other readers, one removed")
            << 2 << QList<int>{2}
            << QStringList{keptLine("%1", QStringList{"%3", "%4"}), deleted.arg("%2"), deleted.arg("%4"), goneAfterLine("%1", "%4")} << true;
        QTest::newRow("two other readers, both removed")
            << 2 << QList<int>{2, 3} << QStringList{keptLine("%1", QStringList{"%3", "%4"}), deleted.arg("%2")} << false;
        QTest::newRow("three other readers")
            << 3 << QList<int>{}
            << QStringList{keptLine("%1", QStringList{"%3", "%4", "%5"}), deleted.arg("%2"), keptLine("%3", QStringList{"%4", "%5"}),
                           keptLine("%4", "%5"), deleted.arg("%5"), goneAfterLine("%1", "%5"),
                           goneAfterLine("%3", "%5"), goneAfterLine("%4", "%5")} << true;
        // clang-format on
    }
    void keptLineNamesEveryReader()
    {
        QFETCH(int, films);
        QFETCH(QList<int>, removed);
        QFETCH(QStringList, lines);
        QFETCH(bool, filmGone);
        Morvantix &w = *f.window;
        w.ui->AutoDelSourceCB->setChecked(true);
        const QString film = makeSource(f.media + "/film.mkv", true, 1, "64x36");
        const QString other = makeSource(f.media + "/other.mkv", true, 2, "64x36");
        QVERIFY(!film.isEmpty() && !other.isEmpty());
        JobShape shape = tinyShape();
        QStringList ids;
        for (int i = 0; i < 2 + films; ++i) {
            const QString folder = f.media + QStringLiteral("/out%1").arg(i + 1);
            QVERIFY(QDir().mkpath(folder));
            JobShape own = shape;
            if (i == 1)
                own.duration = QTime(0, 0, 2);
            ids << addJob(w, i == 1 ? other : film, folder + "/out", own);
        }
        // The rows are removed from the job menu while the second job runs.
        QStringList gone;
        for (int row : removed)
            gone << ids.at(row);
        const QMetaObject::Connection removal =
            connect(w.jobRun, &JobRun::phaseChanged, this, [&](JobRun::Phase phase) {
                if (phase != JobRun::Phase::VideoPass || w.jobRun->jobId() != ids.at(1))
                    return;
                QMetaObject::invokeMethod(
                    this,
                    [&] {
                        for (const QString &id : std::as_const(gone)) {
                            w.jobMenuRow = int(w.jobIds->indexOf(id));
                            QVERIFY(QMetaObject::invokeMethod(&w, "removeJob"));
                        }
                    },
                    Qt::QueuedConnection);
            });
        QVERIFY(runQueue(w, 60000));
        disconnect(removal);

        QCOMPARE(w.jobCount(), ids.size() - int(removed.size()));
        QCOMPARE(statuses(w), QStringList(w.jobCount(), JobFinished));
        for (int i = 0; i < ids.size(); ++i)
            lines.replaceInStrings(QStringLiteral("%%1").arg(i + 1), ids.at(i));
        QCOMPARE(deletionLines(w), lines);
        QCOMPARE(!QFile::exists(film), filmGone);
    }

    // One film under three names, each a job's source: the film, a link l1
    // to it and a link l2 to l1, queued in several orders. The last job's
    // end looks at every name before any goes, so that each is found to be
    // the film, and removes them all; each job's line says what became of
    // its name. A name that another file has taken by then, or that cannot
    // be removed, stays, and its job's line says why; so does the last job's
    // own name when the film is gone before its end.
    void everyNameIsLookedAtBeforeAnyGoes_data()
    {
        QTest::addColumn<QStringList>("sources"); // in queue order
        QTest::addColumn<QString>("change");      // what becomes of a name while the last job runs
        QTest::addColumn<QStringList>("left");    // the names there at the end
        QTest::addColumn<QStringList>("last");    // the last job's lines: %1...: the ids, %l1, %l2: the links
        const QString deleted = "Deleting source file for job %3";
        const QStringList allGo{deleted, goneAfterLine("%1", "%3"), goneAfterLine("%2", "%3")};
        // clang-format off
        QTest::newRow("l1, l2, film") << QStringList{"l1", "l2", "film"} << "" << QStringList{} << allGo;
        QTest::newRow("film, l1, l2") << QStringList{"film", "l1", "l2"} << "" << QStringList{} << allGo;
        QTest::newRow("l2, l1, film") << QStringList{"l2", "l1", "film"} << "" << QStringList{} << allGo;
        QTest::newRow("l1, l2, film; l1 replaced by another file")
            << QStringList{"l1", "l2", "film"} << "replace l1" << QStringList{"l1", "l2"}
            << QStringList{deleted,
                           "The source file of job %1 was not deleted: \"%l1\" now names another file.",
                           "The source file of job %2 was not deleted: \"%l2\" now names another file."};
        QTest::newRow("l1, l2, film; l1 moved away")
            << QStringList{"l1", "l2", "film"} << "move l1" << QStringList{"l2"}
            << QStringList{deleted,
                           "The source file of job %1 was not deleted: \"%l1\" is no longer there.",
                           "The source file of job %2 was not deleted: \"%l2\" is no longer there."};
        QTest::newRow("l1, l2, film; the film moved away once encoded")
            << QStringList{"l1", "l2", "film"} << "move film" << QStringList{"l1", "l2"}
            << QStringList{"The source file of job %3 was not deleted: \"%film\" is no longer there."};
        QTest::newRow("l1, l2, film; l2's folder locked")
            << QStringList{"l1", "l2", "film"} << "lock l2" << QStringList{"l2"}
            << QStringList{deleted, goneAfterLine("%1", "%3"),
                           "The source file of job %2 was not deleted: \"%l2\" could not be deleted (Operation not permitted)."};
        // clang-format on
    }
    void everyNameIsLookedAtBeforeAnyGoes()
    {
        QFETCH(QStringList, sources);
        QFETCH(QString, change);
        QFETCH(QStringList, left);
        QFETCH(QStringList, last);
        Morvantix &w = *f.window;
        w.ui->AutoDelSourceCB->setChecked(true);
        const QDir names(f.media + "/names");
        QVERIFY(QDir().mkpath(names.filePath("locked")));
        const QString film = names.filePath("film.mkv");
        QHash<QString, QString> paths{{"film", film}, {"l1", names.filePath("l1.mkv")}, {"l2", names.filePath(change == "lock l2" ? "locked/l2.mkv" : "l2.mkv")}};
        QVERIFY(!makeSource(film, true, 1, "64x36").isEmpty());
        QVERIFY(QFile::link(film, paths["l1"]));
        QVERIFY(QFile::link(paths["l1"], paths["l2"]));
        JobShape shape = tinyShape();
        shape.audio = false; // the source is read by the video pass alone
        QStringList ids;
        for (int i = 0; i < sources.size(); ++i) {
            const QString folder = f.media + QStringLiteral("/out%1").arg(i);
            QVERIFY(QDir().mkpath(folder));
            ids << addJob(w, paths[sources.at(i)], folder + "/out", shape);
        }
        // While the last job runs (the film: once it is encoded), another
        // hand changes a name.
        std::unique_ptr<testenv::ReadOnlyFolder> locked;
        const QMetaObject::Connection changing =
            connect(w.jobRun, &JobRun::phaseChanged, this, [&](JobRun::Phase phase) {
                const JobRun::Phase at = change == "move film" ? JobRun::Phase::OutputCheck : JobRun::Phase::VideoPass;
                if (phase != at || w.jobRun->jobId() != ids.last())
                    return;
                if (change == "move film") {
                    QVERIFY(QFile::rename(film, f.media + "/film-moved.mkv"));
                } else if (change == "replace l1") {
                    QVERIFY(QFile::remove(paths["l1"]));
                    QVERIFY(!makeSource(paths["l1"], false, 1, "64x36").isEmpty());
                } else if (change == "move l1") {
                    QVERIFY(QFile::rename(paths["l1"], f.media + "/l1-moved.mkv"));
                } else if (change == "lock l2") {
                    locked = std::make_unique<testenv::ReadOnlyFolder>(names.filePath("locked"));
                    QVERIFY(locked->isLocked());
                }
            });
        QVERIFY(runQueue(w, 60000));
        disconnect(changing);
        const bool l2Stays = QFileInfo(paths["l2"]).isSymLink();
        locked.reset();

        QCOMPARE(statuses(w), QStringList(sources.size(), JobFinished));
        QStringList there;
        for (const QString &name : {"film", "l1", "l2"}) {
            if (QFileInfo(paths[name]).exists() || QFileInfo(paths[name]).isSymLink())
                there << name;
        }
        QCOMPARE(there, left);
        QCOMPARE(l2Stays, left.contains("l2"));
        // The first two jobs kept the film for the others; the last one's
        // lines say what became of each name.
        QStringList lines{keptLine("%1", QStringList{"%2", "%3"}), keptLine("%2", "%3")};
        lines << last;
        for (int i = 0; i < ids.size(); ++i)
            lines.replaceInStrings(QStringLiteral("%%1").arg(i + 1), ids.at(i));
        lines.replaceInStrings("%l1", paths["l1"]).replaceInStrings("%l2", paths["l2"]).replaceInStrings("%film", film);
        QCOMPARE(deletionLines(w), lines);
    }

    // Jobs whose sources are names of files: s and a hard link hl to it, t
    // and a symbolic link sl to it, and a symbolic link ul to a file u that
    // no job names. All finish. Once the last job that reads a file has
    // finished, every name a finished job gave that file has gone, each
    // name itself (a link is removed, not followed), and each job's
    // deletion was said; no other name goes.
    void everyNameOfASourceGoes_data()
    {
        QTest::addColumn<QStringList>("sources"); // the jobs' sources, in queue order
        QTest::addColumn<QStringList>("left");    // the names there at the end
        // clang-format off
        QTest::newRow("s, hl, t, sl") << QStringList{"s", "hl", "t", "sl"} << QStringList{"u", "ul"};
        QTest::newRow("the hard link first") << QStringList{"hl", "s"} << QStringList{"sl", "t", "u", "ul"};
        QTest::newRow("the symbolic link first") << QStringList{"sl", "t"} << QStringList{"hl", "s", "u", "ul"};
        QTest::newRow("a symbolic link to a file no job names") << QStringList{"ul"} << QStringList{"hl", "s", "sl", "t", "u"};
        // clang-format on
    }
    void everyNameOfASourceGoes()
    {
        QFETCH(QStringList, sources);
        QFETCH(QStringList, left);
        Morvantix &w = *f.window;
        w.ui->AutoDelSourceCB->setChecked(true);
        const QDir names(f.media + "/names");
        QVERIFY(QDir().mkpath(names.path()));
        const auto name = [&](const QString &n) { return names.filePath(n + ".mkv"); };
        for (const QString &file : {"s", "t", "u"})
            QVERIFY(!makeSource(name(file), true, 1, "64x36").isEmpty());
        QCOMPARE(::link(QFile::encodeName(name("s")).constData(), QFile::encodeName(name("hl")).constData()), 0);
        QVERIFY(QFile::link(name("t"), name("sl")));
        QVERIFY(QFile::link(name("u"), name("ul")));
        JobShape shape = tinyShape();
        QStringList ids;
        for (int i = 0; i < sources.size(); ++i) {
            const QString folder = f.media + QStringLiteral("/out%1").arg(i);
            QVERIFY(QDir().mkpath(folder));
            ids << addJob(w, name(sources.at(i)), folder + "/out", shape);
        }
        QVERIFY(runQueue(w, 60000));

        QCOMPARE(statuses(w), QStringList(sources.size(), JobFinished));
        QStringList there = names.entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        QCOMPARE(there.replaceInStrings(QRegularExpression("\\.mkv$"), QString()), left);
        QVERIFY(QFileInfo(name("u")).isFile() && !QFileInfo(name("u")).isSymLink());
        const QStringList said = deletionLines(w);
        for (const QString &id : ids) {
            const QRegularExpression gone("^Deleting source file for job " + id + "($|: )");
            QVERIFY2(said.filter(gone).size() == 1, qPrintable(id + ": " + said.join('\n')));
        }
    }

    // A clip trimmed with an edit list, read by two jobs: an x264 encode,
    // which finishes and would let it go, then a "Muxing" job, whose copy
    // keeps the frames the edit list hides, so that only the source plays as
    // the trim says. The last job that reads the file keeps it as its own
    // source: so it is kept for the first job too, whether the second names
    // it by the same name or by a hard link of its own.
    void aLastReaderThatKeepsItsSourceKeepsTheFile_data()
    {
        QTest::addColumn<bool>("hardLink");
        QTest::addColumn<bool>("laterReader"); // a third job reads the file after the one that keeps it
        QTest::newRow("the same name") << false << false;
        QTest::newRow("a hard link") << true << false;
        QTest::newRow("a reader after the one that keeps it") << false << true;
    }
    void aLastReaderThatKeepsItsSourceKeepsTheFile()
    {
        QFETCH(bool, hardLink);
        QFETCH(bool, laterReader);
        Morvantix &w = *f.window;
        w.ui->AutoDelSourceCB->setChecked(true);
        const QString trimmed = makeTrimmedClip(f.media);
        QVERIFY(!trimmed.isEmpty());
        QString second = trimmed;
        if (hardLink) {
            second = f.media + "/trim-link.mp4";
            QCOMPARE(::link(QFile::encodeName(trimmed).constData(), QFile::encodeName(second).constData()), 0);
        }
        JobShape shape = tinyShape();
        shape.audio = false;
        shape.duration = QTime(0, 0, 2, 700);
        const QString encoded = addJob(w, trimmed, f.media + "/encoded", shape);
        JobShape muxing = shape;
        muxing.kind = Kind::Muxing;
        const QString muxed = addJob(w, second, f.media + "/muxed", muxing);
        const QString later = laterReader ? addJob(w, trimmed, f.media + "/later", shape) : QString();
        QVERIFY(runQueue(w));

        QCOMPARE(statuses(w), QStringList(laterReader ? 3 : 2, JobFinished));
        QVERIFY(QFile::exists(trimmed));
        QVERIFY(QFile::exists(second));
        const QString asWell = QStringLiteral("Keeping the source file of job %1 as well: it is the same "
                                              "file as the source of job %2, which is kept.");
        const QStringList said = deletionLines(w);
        QCOMPARE(said.size(), laterReader ? 4 : 3);
        QCOMPARE(said.at(0), laterReader ? keptLine(encoded, QStringList{muxed, later}) : keptLine(encoded, muxed));
        QVERIFY2(said.at(1).startsWith("Keeping the source file of job " + muxed + ": the output is "),
                 qPrintable(said.at(1)));
        QCOMPARE(said.at(2), asWell.arg(encoded, muxed));
        if (laterReader)
            QCOMPARE(said.at(3), asWell.arg(later, muxed));
    }
};

QTEST_MAIN(TestSourceDeletion)
#include "tst_sourcedeletion.moc"
