// The queue run end to end: real jobs through the window, the tool worker,
// the real ffmpeg and the vspipe stand-in, on clips made with lavfi. What a
// job ends as, what it leaves behind, how the queue goes on, and the
// end-of-queue action.
#include "queuerunfixture.h"

#include "preview.h"
#include "settingsstore.h"
#include "system.h"

#include <QTextEdit>

#include <csignal>

using namespace queuerunfixture;

namespace {

qint64 fileSize(const QString &path)
{
    return QFileInfo(path).size();
}

} // namespace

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
                               "logs for job " + id + "\nVideo encoding arguments: "));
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
        QVERIFY(argList(w, id).join(' ').contains("-f NULL"));
        QVERIFY(runQueue(w));

        QCOMPARE(statuses(w), QStringList{JobFinished});
        const Probe p = probe(f.media + "/out.mkv");
        const QStringList expected = audio ? QStringList{"video:h264", "audio:flac"} : QStringList{"video:h264"};
        QCOMPARE(p.streams, expected);
        QVERIFY2(qAbs(p.duration - 1.0) < 0.15, qPrintable(QString::number(p.duration)));
        const QString log = processLogText(id);
        QVERIFY(log.contains("Begin pass 2 video encoding..."));
        QCOMPARE(log.contains("Begin audio encoding"), audio);
        // The second pass: "-pass 2", written to the temporary video when a
        // muxing pass follows, to the output itself otherwise.
        const QStringList second = argList(w, id);
        QCOMPARE(second.at(second.indexOf("-pass") + 1), QStringLiteral("2"));
        QCOMPARE(second.last(), audio ? tempVideoPath(id) : f.media + "/out.mkv");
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

    // A job whose run does not end cleanly fails, keeps its source even with
    // automatic deletion on, and the queue goes on with the next job.
    void failingJob_data()
    {
        QTest::addColumn<QString>("cause");
        QTest::addColumn<bool>("audio");
        QTest::newRow("frame server fails, one pass") << "fail" << false;
        QTest::newRow("frame server fails, muxing pass follows") << "fail" << true;
        QTest::newRow("frame server stops early") << "stop" << false;
        QTest::newRow("encoder crashes") << "crash" << false;
        QTest::newRow("output cannot be written") << "unwritable" << false;
        QTest::newRow("muxing pass cannot write the output") << "unwritable" << true;
        QTest::newRow("script deleted") << "noscript" << true;
    }
    void failingJob()
    {
        QFETCH(QString, cause);
        QFETCH(bool, audio);
        Morvantix &w = *f.window;
        w.ui->AutoDelSourceCB->setChecked(true);
        const QString bad = makeSource(f.media + "/bad-src.mkv", true, 2);
        const QString good = makeSource(f.media + "/good-src.mkv");
        JobShape shape;
        shape.audio = audio;
        shape.duration = QTime(0, 0, 2);
        const QString outBase = cause == "unwritable" ? f.media + "/missing-folder/bad" : f.media + "/bad";
        const QString badId = addJob(w, bad, outBase, shape);
        if (cause == "unwritable" && audio) {
            // The video run still writes the temporary video; only the
            // muxing pass names the unwritable output.
            QCOMPARE(argList(w, badId).last(), tempVideoPath(badId));
        }
        const QString goodId = addJob(w, good, f.media + "/good-out");

        if (cause == "fail")
            qputenv("MORVANTIX_VSPIPE_FAIL", "1");
        if (cause == "stop") {
            qputenv("MORVANTIX_VSPIPE_STOP_AFTER_FRAMES", "5");
            qputenv("MORVANTIX_VSPIPE_FAIL", "1");
        }
        if (cause == "noscript")
            QVERIFY(QFile::remove(jobScriptPath(badId)));
        // The first box is the failure's: from then on the stand-in works.
        f.hooks->answer = [](const MessageBoxRequest &) {
            qunsetenv("MORVANTIX_VSPIPE_FAIL");
            qunsetenv("MORVANTIX_VSPIPE_STOP_AFTER_FRAMES");
            return QMessageBox::Ok;
        };
        if (cause == "crash") {
            // The encoder dies while it waits for its first frames.
            w.ui->StartBttn->click();
            QVERIFY(w.loader->encodeProcess);
            QVERIFY(w.loader->encodeProcess->waitForStarted(10000));
            ::kill(pid_t(w.loader->encodeProcess->processId()), SIGKILL);
            QTRY_VERIFY_WITH_TIMEOUT(isIdle(w), 90000);
        } else {
            QVERIFY(runQueue(w));
        }

        QCOMPARE(statuses(w), (QStringList{JobFailed, JobFinished}));
        QCOMPARE(w.jobStates->value(0), JobFailed);
        QVERIFY(QFile::exists(bad));
        QVERIFY(!QFile::exists(good)); // deleted after its job finished
        QVERIFY(!QFile::exists(tempVideoPath(badId)));
        QVERIFY(probe(f.media + "/good-out.mkv").duration > 0.8);
        const QStringList lines = startupwindow::logLines(w);
        QVERIFY(!lines.contains("Deleting source file for job " + badId));
        QVERIFY(lines.contains("Deleting source file for job " + goodId));
        QVERIFY(!f.hooks->boxTexts().isEmpty());
        QCOMPARE(f.hooks->boxTexts().last(), QStringLiteral("No more jobs to process."));
        if (cause == "fail" || cause == "stop")
            QVERIFY(processLogText(badId).contains("vspipe ended with exit code 1"));
        if (cause == "crash")
            QVERIFY(processLogText(badId).contains("ffmpeg crashed or was stopped"));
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
    static QStringList argList(const Morvantix &w, const QString &id)
    {
        return w.jobVideoArgs.value(int(w.jobIds->indexOf(id))).toStringList();
    }
};

QTEST_MAIN(TestQueueRun)
#include "tst_queuerun.moc"
