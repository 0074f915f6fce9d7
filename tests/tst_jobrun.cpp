// The phases of real jobs as the queue run records them (preview frames,
// video pass, second pass, muxing pass, end), with the real ffmpeg and the
// vspipe stand-in; and what the run reads from the recorded phase instead of
// the argument lists or the files on disk: the pass shown over the progress
// bar, the tool that runs, the live preview.
#include "queuerunfixture.h"

#include "app/preview.h"
#include "queue/jobrun.h"

#include <QImage>
#include <QLabel>

using namespace queuerunfixture;

using Phase = JobRun::Phase;
using Phases = QList<JobRun::Phase>;

namespace {

// What the run was doing while a progress line was shown.
struct Seen
{
    Phase phase;
    QString label;
};

} // namespace

class TestJobRun : public QObject
{
    Q_OBJECT

    Fixture f;

private slots:
    void init() { f.setUp(); }
    void cleanup() { f.tearDown(); }

    void phaseSequence_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<bool>("audio");
        QTest::addColumn<bool>("preview");
        QTest::addColumn<QString>("outName");
        QTest::addColumn<Phases>("phases");
        const Phase starting = Phase::Starting;
        const Phase video = Phase::VideoPass;
        const Phase second = Phase::SecondPass;
        const Phase muxing = Phase::MuxingPass;
        const Phase check = Phase::OutputCheck;
        const Phase ended = Phase::Ended;
        // clang-format off
        QTest::newRow("one pass, muxing pass follows") << Kind::OnePass << true << false << "out" << Phases{starting, video, muxing, check, ended};
        QTest::newRow("one pass, no audio or subtitles") << Kind::OnePass << false << false << "out" << Phases{starting, video, check, ended};
        QTest::newRow("two passes, muxing pass follows") << Kind::TwoPass << true << false << "out" << Phases{starting, video, second, muxing, check, ended};
        QTest::newRow("two passes, no audio or subtitles") << Kind::TwoPass << false << false << "out" << Phases{starting, video, second, check, ended};
        QTest::newRow("Muxing job") << Kind::Muxing << true << false << "out" << Phases{starting, video, check, ended};
        // A job that copies its video gets no preview frames.
        QTest::newRow("Muxing job, preview on") << Kind::Muxing << true << true << "out" << Phases{starting, video, check, ended};
        // The frames come from the video pass itself: no pass of their own.
        QTest::newRow("one pass, preview on") << Kind::OnePass << true << true << "out" << Phases{starting, video, muxing, check, ended};
        QTest::newRow("two passes, preview on") << Kind::TwoPass << true << true << "out" << Phases{starting, video, second, muxing, check, ended};
        // The names of the files are no pass numbers.
        QTest::newRow("one pass, output named like a pass") << Kind::OnePass << false << false << "take pass 1" << Phases{starting, video, check, ended};
        QTest::newRow("two passes, output named like the other pass") << Kind::TwoPass << false << false << "take pass 1 -f NULL" << Phases{starting, video, second, check, ended};
        // clang-format on
    }
    void phaseSequence()
    {
        QFETCH(Kind, kind);
        QFETCH(bool, audio);
        QFETCH(bool, preview);
        QFETCH(QString, outName);
        QFETCH(Phases, phases);
        Morvantix &w = *f.window;
        w.ui->EnablePreviewCB->setChecked(preview);
        // Only the job piece: the pass marker ends the label.
        for (QCheckBox *box : {w.ui->FPSCB, w.ui->BitrateCB, w.ui->TimeLeftCB, w.ui->TimeElapsedCB,
                               w.ui->PercentageCB})
            box->setChecked(false);
        w.ui->JobsCB->setChecked(true);
        const QString source = makeSource(f.media + "/src.mkv", audio, 2);
        QVERIFY(!source.isEmpty());
        JobShape shape;
        shape.kind = kind;
        shape.audio = audio;
        shape.duration = QTime(0, 0, 2);
        const QString output = f.media + "/" + outName + ".mkv";
        const QString id = addJob(w, source, f.media + "/" + outName, shape);

        // Each phase as it starts, with the tool the worker then runs.
        Phases recorded;
        QStringList tools;
        connect(w.jobRun, &JobRun::phaseChanged, this, [&](Phase phase) {
            recorded << phase;
            QCOMPARE(w.jobRun->phase(), phase);
            QCOMPARE(w.jobRun->row(), 0);
            // The job's plan is read when its encode starts, after its start.
            QCOMPARE(w.jobRun->framesExtracted(), preview && phase != Phase::Ended
                                                      && phase != Phase::Starting
                                                      && kind != Kind::Muxing);
        });
        // The worker starts the run's tools after the phase is recorded.
        QList<Seen> seen;
        connect(w.loader, &FFLoader::setProgress, this,
                [&] { seen << Seen{w.jobRun->phase(), w.ui->ProgressBarLabel->text()}; });
        connect(w.loader, &FFLoader::extractInfo, this, [&] {
            seen << Seen{w.jobRun->phase(), QString()};
        });

        QVERIFY(runQueue(w));
        QCOMPARE(statuses(w), QStringList{JobFinished});
        QCOMPARE(recorded, phases);
        QCOMPARE(w.jobRun->phase(), Phase::Ended);
        QVERIFY(!w.jobRun->framesExtracted());
        QVERIFY2(probe(output).duration > 1.8, qPrintable(output));

        // The progress lines of each run belong to its phase, and the label
        // names the pass that really runs.
        QVERIFY(!seen.isEmpty());
        for (const Seen &s : seen) {
            QVERIFY2(phases.contains(s.phase), qPrintable(QDebug::toString(s.phase)));
            QString expected = QStringLiteral("Job 1/1");
            if (s.phase == Phase::VideoPass && kind == Kind::TwoPass)
                expected += " (pass 1/2)";
            else if (s.phase == Phase::SecondPass)
                expected += " (pass 2/2)";
            else if (s.phase == Phase::MuxingPass)
                expected += " - Audio and/or Subtitle encoding";
            QCOMPARE(s.label, expected);
        }
        // The process log follows the same passes.
        const QString log = processLogText(id);
        QCOMPARE(log.contains("Begin pass 2 video encoding..."), phases.contains(Phase::SecondPass));
        QCOMPARE(log.contains("Begin audio encoding"), phases.contains(Phase::MuxingPass));
        QCOMPARE(startupwindow::logLines(w).contains("Extracting frames for job " + id),
                 preview && kind != Kind::Muxing);
    }

    // Two jobs in a row: each has its own phases, each starts on its row.
    void eachJobOfTheQueueHasItsPhases()
    {
        Morvantix &w = *f.window;
        const QString source = makeSource(f.media + "/src.mkv");
        JobShape twoPasses;
        twoPasses.kind = Kind::TwoPass;
        JobShape copy;
        copy.kind = Kind::Muxing;
        addJob(w, source, f.media + "/a", twoPasses);
        addJob(w, source, f.media + "/b", copy);
        QList<QPair<int, Phase>> recorded;
        connect(w.jobRun, &JobRun::phaseChanged, this,
                [&](Phase phase) { recorded << qMakePair(w.jobRun->row(), phase); });
        QVERIFY(runQueue(w));
        QCOMPARE(statuses(w), (QStringList{JobFinished, JobFinished}));
        // clang-format off
        const QList<QPair<int, Phase>> expected{
            {0, Phase::Starting}, {0, Phase::VideoPass},   {0, Phase::SecondPass},
            {0, Phase::MuxingPass}, {0, Phase::OutputCheck}, {0, Phase::Ended},
            {1, Phase::Starting}, {1, Phase::VideoPass},   {1, Phase::OutputCheck},
            {1, Phase::Ended}};
        // clang-format on
        QCOMPARE(recorded, expected);
    }

    // A job cancelled while its video pass writes its preview frames ends
    // there: no muxing pass starts.
    void cancelDuringPreviewFrames()
    {
        Morvantix &w = *f.window;
        w.ui->EnablePreviewCB->setChecked(true);
        const QString source = makeSource(f.media + "/src.mkv", true, 3);
        JobShape shape;
        shape.duration = QTime(0, 0, 3);
        addJob(w, source, f.media + "/out", shape);
        Phases recorded;
        connect(w.jobRun, &JobRun::phaseChanged, this, [&](Phase phase) { recorded << phase; });
        f.hooks->answer = [](const MessageBoxRequest &r) {
            return r.title == QLatin1String("Cancel confirmation") ? QMessageBox::Yes
                                                                   : QMessageBox::Ok;
        };
        w.ui->StartBttn->click();
        QCOMPARE(w.jobRun->phase(), Phase::VideoPass);
        QVERIFY(w.jobRun->framesExtracted());
        QVERIFY(QMetaObject::invokeMethod(&w, "cancelMain"));
        QVERIFY(isIdle(w));
        QCOMPARE(statuses(w), QStringList{JobCanceled});
        QCOMPARE(recorded, (Phases{Phase::Starting, Phase::VideoPass, Phase::Ended}));
    }

    // Frames left in the preview folder by an earlier session (one that did
    // not end cleanly) belong to no job: a job without preview extraction
    // neither opens the Preview window nor shows them.
    void leftoverPreviewFramesAreNotShown()
    {
        Morvantix &w = *f.window;
        const QString folder = platform::dataFolder() + "/Preview";
        QVERIFY(QDir().mkpath(folder));
        QImage frame(32, 18, QImage::Format_RGB32);
        frame.fill(Qt::darkCyan);
        for (int second = 0; second <= 3; ++second)
            QVERIFY(frame.save(folder + QStringLiteral("/%1.jpg").arg(second), "JPG"));
        const QString source = makeSource(f.media + "/src.mkv", false, 2);
        JobShape shape;
        shape.audio = false;
        shape.duration = QTime(0, 0, 2);
        addJob(w, source, f.media + "/out", shape);
        int lines = 0;
        bool shown = false;
        connect(w.loader, &FFLoader::setProgress, this, [&] {
            ++lines;
            // A frame is shown unscaled; the placeholder scaled.
            shown = shown || !w.previewDialog->previewPix()->hasScaledContents()
                    || w.previewDialog->isVisible();
        });
        QVERIFY(runQueue(w));
        QCOMPARE(statuses(w), QStringList{JobFinished});
        QVERIFY(lines > 0);
        QVERIFY(!shown);
        QVERIFY(!w.previewDialog->isVisible());
    }
};

QTEST_MAIN(TestJobRun)
#include "tst_jobrun.moc"
