// The end of a job hands the run over to the next waiting job: whatever the
// user did to the job that ended (a pause while its output was checked), the
// next one starts as a job of its own, unpaused, with the run buttons saying
// so.
#include "queuerunfixture.h"

#include "queue/jobrun.h"

#include <QTimer>

using namespace queuerunfixture;

class TestJobEnd : public QObject
{
    Q_OBJECT

    Fixture f;

private slots:
    void init() { f.setUp(); }
    void cleanup()
    {
        f.tearDown();
        qunsetenv("MORVANTIX_VSPIPE_REALTIME");
    }

    // Pause pressed while the first job's output is checked (the encoder
    // has ended; only ffprobe reads): the next job starts with its button
    // reading "Pause", and Pause then pauses that job, Resume resumes it.
    void pauseDuringTheOutputCheckLeavesTheNextJobUnpaused()
    {
        // The frame server renders no faster than the clip plays, so that
        // the second job runs long enough to be paused.
        qputenv("MORVANTIX_VSPIPE_REALTIME", "1");
        Morvantix &w = *f.window;
        const QString source = makeSource(f.media + QStringLiteral("/src.mkv"), false, 2, QStringLiteral("64x36"));
        QVERIFY(!source.isEmpty());
        JobShape shape;
        shape.audio = false;
        shape.width = 64;
        shape.height = 36;
        shape.duration = QTime(0, 0, 2);
        addJob(w, source, f.media + QStringLiteral("/first"), shape);
        addJob(w, source, f.media + QStringLiteral("/second"), shape);

        bool pausedDuringCheck = false;
        QString buttonAtNextStart;
        QString statusAfterPause;
        QTimer watch;
        watch.setInterval(0);
        connect(&watch, &QTimer::timeout, [&] {
            if (!pausedDuringCheck && w.jobRun->row() == 0 && w.loader->checkingOutput()) {
                w.ui->PauseBttn->click();
                pausedDuringCheck = w.jobStatus(0).contains(JobPaused);
            }
            if (buttonAtNextStart.isNull() && w.jobStatus(1).contains(JobActive)
                && FFLoader::isRunning(w.loader->encodeProcess)) {
                buttonAtNextStart = w.ui->PauseBttn->text();
                w.ui->PauseBttn->click();
                statusAfterPause = w.jobStatus(1);
                w.ui->PauseBttn->click();
            }
        });
        watch.start();
        QVERIFY(runQueue(w));
        watch.stop();

        QVERIFY(pausedDuringCheck);
        QCOMPARE(buttonAtNextStart, QStringLiteral("Pause"));
        QCOMPARE(statusAfterPause, JobPaused);
        QCOMPARE(statuses(w), (QStringList{JobFinished, JobFinished}));
        QCOMPARE(w.ui->PauseBttn->text(), QStringLiteral("Pause"));
    }
};

QTEST_MAIN(TestJobEnd)
#include "tst_jobend.moc"
