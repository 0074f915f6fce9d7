// The end of a job hands the run over to the next waiting job. While the
// output of a job is checked no tool of it runs: Pause cannot be pressed
// (and the job menu's "Pause / Resume" is refused with a word), the progress
// line says that the output is being checked, and the next job starts by
// itself, unpaused, with Pause to be pressed again.
#include "queuerunfixture.h"

#include "queue/jobrun.h"

#include <QLabel>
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

    // The first job's output is checked (its encoder has ended; only
    // ffprobe reads): Pause is disabled, its slot (the job menu's "Pause /
    // Resume" too) says why and leaves the job "Active", and the line over
    // the bar reads that the output is checked. The second job starts by itself with
    // Pause enabled, which pauses it, and Resume resumes it.
    void pauseCannotBePressedWhileTheOutputIsChecked()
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
        const QString first = addJob(w, source, f.media + QStringLiteral("/first"), shape);
        addJob(w, source, f.media + QStringLiteral("/second"), shape);

        bool seenCheck = false;
        bool pauseEnabledInCheck = false;
        QString statusAfterMenuPause;
        QString lineInCheck;
        bool enabledAtNextStart = false;
        QString statusAfterPause;
        QTimer watch;
        watch.setInterval(0);
        connect(&watch, &QTimer::timeout, [&] {
            if (!seenCheck && w.jobRun->row() == 0 && w.loader->checkingOutput()) {
                seenCheck = true;
                pauseEnabledInCheck = w.ui->PauseBttn->isEnabled();
                lineInCheck = w.ui->ProgressBarLabel->text();
                QVERIFY(QMetaObject::invokeMethod(&w, "pauseClick"));
                statusAfterMenuPause = w.jobStatus(0);
            }
            if (statusAfterPause.isNull() && w.jobRun->runsRow(1)
                && FFLoader::isRunning(w.loader->encodeProcess)) {
                enabledAtNextStart = w.ui->PauseBttn->isEnabled();
                w.ui->PauseBttn->click();
                statusAfterPause = w.jobStatus(1);
                w.ui->PauseBttn->click();
            }
        });
        watch.start();
        QVERIFY(runQueue(w));
        watch.stop();

        QVERIFY(seenCheck);
        QVERIFY(!pauseEnabledInCheck);
        QCOMPARE(statusAfterMenuPause, JobActive);
        QCOMPARE(f.hooks->boxTexts().value(0),
                 QStringLiteral("Job %1 cannot be paused: its output is being checked, and no tool of "
                                "the job runs that a pause could stop.")
                     .arg(first));
        QCOMPARE(lineInCheck, QStringLiteral("Checking the output of job %1...").arg(first));
        QVERIFY(enabledAtNextStart);
        QCOMPARE(statusAfterPause, JobPaused);
        QCOMPARE(statuses(w), (QStringList{JobFinished, JobFinished}));
        QCOMPARE(w.ui->PauseBttn->text(), QStringLiteral("Pause"));
        // Once the queue has ended the line over the bar is empty again.
        QCOMPARE(w.ui->ProgressBarLabel->text(), QString());
    }
};

QTEST_MAIN(TestJobEnd)
#include "tst_jobend.moc"
