// The job menu's entries and the buttons that act on a job are judged when
// they are chosen, through the real queue run (the real ffmpeg and the
// vspipe stand-in, clips made with lavfi): the menu stays open while the
// queue runs on, so each entry is opened in one phase of its job and chosen
// in the next. And the end of a run belongs to the job that ran: no row
// removed or moved during the run makes another job take its verdict, its
// notification or its log lines.
#include "queuerunfixture.h"

#include "queue/jobrun.h"

#include <QMenu>
#include <QRegularExpression>
#include <QTimer>

#include <functional>

using namespace queuerunfixture;

namespace {

// Where a job stands, as the window shows it.
enum class Stage {
    Gone,     // no longer in the queue
    Waiting,  // waits to run
    Starting, // running, before its first tool
    Encode,   // its video pass runs
    Muxing,   // its audio and subtitle muxing pass runs
    Check,    // its finished output is being checked
    Finished, // finished (the next job then runs)
    Ended,    // canceled or failed
};

const char *stageName(Stage stage)
{
    switch (stage) {
    case Stage::Gone:
        return "gone";
    case Stage::Waiting:
        return "Waiting";
    case Stage::Starting:
        return "starting";
    case Stage::Encode:
        return "encode";
    case Stage::Muxing:
        return "muxing";
    case Stage::Check:
        return "the output check";
    case Stage::Finished:
        return "Finished";
    case Stage::Ended:
        return "ended";
    }
    return "?";
}

// What choosing the entry must do.
enum class Outcome {
    Disabled,    // the entry is greyed when the menu opens: nothing to choose
    OpensInput,  // the folder of the job's input is opened
    OpensOutput, // the folder of the job's output is opened
    Pauses,      // the job's running tool stops (and goes on when resumed)
    Cancels,     // the job ends "Canceled" and the queue goes on
    Refused,     // a box says why not; the job runs on to "Finished"
};

const QString RemoveRefusal = QStringLiteral("Please cancel the current job before removing it from the queue.");
const QString ResetRefusal = QStringLiteral("Please cancel the current job before resetting it.");
const QString CancelQuestion =
    QStringLiteral("Are you sure you want to cancel the selected job? All progress will be lost.");
const QString NoMoreJobs = QStringLiteral("No more jobs to process.");

// How a run's job is disturbed while it runs (runEndStaysWithItsJob).
enum class Disturbance {
    RemoveDuringCheck,         // its Remove, from a menu opened while it waited
    CancelThenRemoveAbove,     // its Cancel, then the finished job above it removed
    CancelThenClearSavedData,  // its Cancel, then "Clear saved data" (every inactive job)
    ClearFinishedDuringEncode, // "Clear all finished jobs" moves its row up
};

} // namespace

Q_DECLARE_METATYPE(Stage)
Q_DECLARE_METATYPE(Outcome)
Q_DECLARE_METATYPE(Disturbance)

class TestJobChoices : public QObject
{
    Q_OBJECT

    Fixture f;
    QStringList ids;

    Morvantix &w() { return *f.window; }

    // `count` one-pass jobs with audio (a video pass, then the muxing pass),
    // each with its source and its output in folders of its own; job 2, the
    // one the tests act on, is shaped `second`.
    void addJobs(int count, const JobShape &second = JobShape())
    {
        for (int i = 0; i < count; ++i) {
            const QString name = QStringLiteral("job%1").arg(i + 1);
            QVERIFY(QDir().mkpath(f.media + "/in-" + name));
            QVERIFY(QDir().mkpath(f.media + "/out-" + name));
            const QString source = makeSource(f.media + "/in-" + name + "/src.mkv");
            QVERIFY(!source.isEmpty());
            ids << addJob(w(), source, f.media + "/out-" + name + "/" + name, i == 1 ? second : JobShape());
        }
    }
    int rowOf(const QString &id) { return int(w().jobIds->indexOf(id)); }
    QString statusOf(const QString &id)
    {
        const int row = rowOf(id);
        return row < 0 ? QStringLiteral("gone") : w().jobStatus(row);
    }
    Stage stage(const QString &id)
    {
        const int row = rowOf(id);
        if (row < 0)
            return Stage::Gone;
        const QString status = w().jobStatus(row);
        if (status.contains(JobWaiting))
            return Stage::Waiting;
        if (status.contains(JobFinished))
            return Stage::Finished;
        if (!w().jobRun->runsRow(row) || queuerun::outcomeTold(status))
            return Stage::Ended;
        if (w().loader->checkingOutput())
            return Stage::Check;
        if (w().jobRun->phase() == JobRun::Phase::MuxingPass)
            return Stage::Muxing;
        if (w().jobRun->phase() == JobRun::Phase::VideoPass)
            return Stage::Encode;
        return Stage::Starting;
    }
    // The job menu opened on job `id`, as a right click on its row opens it.
    QMenu *openMenu(const QString &id)
    {
        QTableWidget *table = w().ui->JobQueue;
        table->resize(560, 260);
        const QPoint at = table->visualItemRect(table->item(rowOf(id), 0)).center();
        if (!QMetaObject::invokeMethod(&w(), "jobContext", Q_ARG(QPoint, at)))
            return nullptr;
        const QList<QMenu *> menus = w().findChildren<QMenu *>(QString(), Qt::FindDirectChildrenOnly);
        return menus.isEmpty() ? nullptr : menus.last();
    }
    static QAction *entry(QMenu *menu, const QString &label)
    {
        for (QAction *a : menu->actions()) {
            if (a->text() == label)
                return a;
        }
        return nullptr;
    }
    // Chooses an entry the way the menu does: it hides first; the entry
    // acts once the menu is done with the click.
    void choose(QMenu *menu, QAction *action)
    {
        menu->hide();
        action->trigger();
        QCoreApplication::sendPostedEvents(&w(), QEvent::MetaCall);
    }
    // Runs the queue with `step` called at every turn of the event loop
    // until it has ended.
    bool runWatching(const std::function<void()> &step)
    {
        QTimer watch;
        watch.setInterval(0);
        connect(&watch, &QTimer::timeout, this, step);
        watch.start();
        const bool ended = runQueue(w());
        watch.stop();
        return ended;
    }
    // The boxes shown but the end of the queue's and the cancel question.
    QStringList otherBoxes()
    {
        QStringList boxes = f.hooks->boxTexts();
        boxes.removeAll(NoMoreJobs);
        boxes.removeAll(CancelQuestion);
        return boxes;
    }
    // The lines and notifications of a finished job name it, once each, and
    // name no other job.
    void eachFinishedJobToldOnce(const QStringList &finished)
    {
        const QStringList lines = startupwindow::logLines(w());
        QStringList told;
        for (const QString &line : lines.filter(" complete! Checking to see if there are any other jobs..."))
            told << line.section(QLatin1Char(' '), 1, 1);
        QCOMPARE(told, finished);
        QStringList notified;
        for (const auto &n : f.hooks->notifications) {
            if (n.first == QLatin1String("Job finished"))
                notified << n.second.section(QLatin1Char(' '), 2, 2);
        }
        QCOMPARE(notified, finished);
    }
    // The job really ran: its output is whole.
    void ranWhole(int job)
    {
        const QString output = f.media + QStringLiteral("/out-job%1/job%1.mkv").arg(job);
        QVERIFY2(probe(output).duration > 0.8, qPrintable(output));
    }

private slots:
    void init()
    {
        f.setUp();
        ids.clear();
        w().ui->NotificationCB->setChecked(true);
    }
    void cleanup() { f.tearDown(); }

    // Three jobs; the menu of job 2 is opened in one phase of it (while it
    // waits, job 1 encoding) and the entry chosen in a later one. A greyed
    // entry cannot be chosen; an entry chosen after job 1 was cleared away
    // (its row gone, job 2's and job 3's moved up) acts on job 2 still.
    void entryChosenInTheNextPhase_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<Stage>("opened");
        QTest::addColumn<Stage>("chosen");
        QTest::addColumn<bool>("moved");
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<QString>("box"); // %1: the job's id
        const Stage waiting = Stage::Waiting;
        const Stage encode = Stage::Encode;
        const Stage muxing = Stage::Muxing;
        const Stage check = Stage::Check;
        const Stage finished = Stage::Finished;
        const QString checked = QStringLiteral("Job %1 cannot be paused: its output is being checked, "
                                               "and no tool of the job runs that a pause could stop.");
        const QString notRunning = QStringLiteral("A job must be running to pause it.");
        const QString cannotCancel = QStringLiteral("A job must be running to cancel it.");
        const struct
        {
            const char *label;
            Stage opened;
            Stage chosen;
            bool moved;
            Outcome outcome;
            QString box;
        } rows[] = {
            // clang-format off
            {"Open input directory", waiting, encode, false, Outcome::OpensInput, {}},
            {"Open input directory", encode, muxing, false, Outcome::OpensInput, {}},
            {"Open input directory", muxing, check, false, Outcome::OpensInput, {}},
            {"Open input directory", check, finished, false, Outcome::OpensInput, {}},
            {"Open input directory", waiting, encode, true, Outcome::OpensInput, {}},
            {"Open output directory", waiting, encode, false, Outcome::OpensOutput, {}},
            {"Open output directory", encode, muxing, false, Outcome::OpensOutput, {}},
            {"Open output directory", muxing, check, false, Outcome::OpensOutput, {}},
            {"Open output directory", check, finished, false, Outcome::OpensOutput, {}},
            {"Open output directory", muxing, check, true, Outcome::OpensOutput, {}},
            {"Pause / Resume", waiting, encode, false, Outcome::Disabled, {}},
            {"Pause / Resume", encode, muxing, false, Outcome::Pauses, {}},
            {"Pause / Resume", muxing, check, false, Outcome::Refused, checked},
            {"Pause / Resume", check, finished, false, Outcome::Disabled, {}},
            {"Pause / Resume", encode, finished, false, Outcome::Refused, notRunning},
            {"Pause / Resume", encode, muxing, true, Outcome::Pauses, {}},
            {"Cancel", waiting, encode, false, Outcome::Disabled, {}},
            {"Cancel", encode, muxing, false, Outcome::Cancels, {}},
            {"Cancel", muxing, check, false, Outcome::Cancels, {}},
            {"Cancel", check, finished, false, Outcome::Refused, cannotCancel},
            {"Cancel", encode, muxing, true, Outcome::Cancels, {}},
            {"Remove", waiting, encode, false, Outcome::Refused, RemoveRefusal},
            {"Remove", waiting, muxing, false, Outcome::Refused, RemoveRefusal},
            {"Remove", waiting, check, false, Outcome::Refused, RemoveRefusal},
            {"Remove", encode, muxing, false, Outcome::Disabled, {}},
            {"Remove", muxing, check, false, Outcome::Disabled, {}},
            {"Remove", check, finished, false, Outcome::Disabled, {}},
            {"Remove", waiting, encode, true, Outcome::Refused, RemoveRefusal},
            {"Reset", waiting, encode, false, Outcome::Refused, ResetRefusal},
            {"Reset", waiting, muxing, false, Outcome::Refused, ResetRefusal},
            {"Reset", waiting, check, false, Outcome::Refused, ResetRefusal},
            {"Reset", encode, muxing, false, Outcome::Disabled, {}},
            {"Reset", muxing, check, false, Outcome::Disabled, {}},
            {"Reset", check, finished, false, Outcome::Disabled, {}},
            {"Reset", waiting, encode, true, Outcome::Refused, ResetRefusal},
            // clang-format on
        };
        for (const auto &r : rows) {
            QTest::addRow("%s, opened at %s, chosen at %s%s", r.label, stageName(r.opened), stageName(r.chosen),
                          r.moved ? ", job 1 cleared first" : "")
                << QString::fromLatin1(r.label) << r.opened << r.chosen << r.moved << r.outcome << r.box;
        }
    }
    void entryChosenInTheNextPhase()
    {
        QFETCH(QString, label);
        QFETCH(Stage, opened);
        QFETCH(Stage, chosen);
        QFETCH(bool, moved);
        QFETCH(Outcome, outcome);
        QFETCH(QString, box);
        // The pass the entry is chosen in lasts as long as the clip plays:
        // its tool still runs when the entry acts. Where job 1 is cleared
        // away before an entry chosen in the output check, the muxing pass
        // before the check lasts, so that the clear falls in it.
        JobShape second;
        second.videoPassInRealTime = chosen == Stage::Encode;
        second.muxingPassInRealTime = chosen == Stage::Muxing || (moved && chosen == Stage::Check);
        addJobs(3, second);
        if (QTest::currentTestFailed())
            return;
        const QString job = ids[1];
        QMenu *menu = nullptr;
        QAction *action = nullptr;
        bool enabled = false;
        bool cleared = !moved;
        bool wasChosen = false;
        QString statusAfter;
        qint64 pid = 0;
        bool stopped = false;
        bool resumed = false;
        QString nextStatusAfter;
        const bool ended = runWatching([&] {
            if (!menu) {
                if (stage(job) == opened && (opened != Stage::Waiting || stage(ids[0]) == Stage::Encode)) {
                    menu = openMenu(job);
                    action = menu ? entry(menu, label) : nullptr;
                    enabled = action && action->isEnabled();
                    if (action && !enabled)
                        menu->hide();
                }
                return;
            }
            // Job 1 is cleared away once it has finished, a turn before the
            // entry is chosen: the clear saves the queue, and the tool the
            // entry acts on is looked up after it.
            if (enabled && !cleared) {
                if (stage(ids[0]) == Stage::Finished) {
                    w().ui->ClearJobsBttn->click();
                    cleared = true;
                }
                return;
            }
            if (enabled && !wasChosen && stage(job) == chosen) {
                if (w().loader->encodeProcess)
                    pid = w().loader->encodeProcess->processId();
                choose(menu, action);
                wasChosen = true;
                statusAfter = statusOf(job);
                nextStatusAfter = statusOf(ids[2]);
                return;
            }
            // A paused job is resumed once its tool has stopped.
            if (outcome == Outcome::Pauses && wasChosen && !resumed && pid > 0 && processState(pid) == 'T') {
                stopped = true;
                w().ui->PauseBttn->click();
                resumed = true;
            }
        });
        QVERIFY(ended);
        QVERIFY(menu && action);
        QCOMPARE(enabled, outcome != Outcome::Disabled);
        QCOMPARE(wasChosen, enabled);

        // The other jobs are as they were: job 1 finished (or cleared away),
        // job 3 ran whole after job 2.
        QCOMPARE(statusOf(ids[0]), moved ? QStringLiteral("gone") : JobFinished);
        QCOMPARE(statusOf(ids[2]), JobFinished);
        ranWhole(3);
        QCOMPARE(statusOf(job), outcome == Outcome::Cancels ? JobCanceled : JobFinished);
        QCOMPARE(otherBoxes(), box.isEmpty() ? QStringList() : QStringList{box.arg(job)});
        QList<QUrl> urls;
        const QString folderOf = outcome == Outcome::OpensInput ? "/in-job2" : "/out-job2";
        if (outcome == Outcome::OpensInput || outcome == Outcome::OpensOutput)
            urls << QUrl::fromLocalFile(f.media + folderOf);
        QCOMPARE(f.hooks->urls, urls);
        if (outcome == Outcome::Pauses) {
            QCOMPARE(statusAfter, JobPaused);
            QVERIFY(stopped);
        }
        if (outcome == Outcome::Cancels) {
            QVERIFY(startupwindow::logLines(w()).contains("Job " + job + " canceled by user"));
            QCOMPARE(w().jobStates->value(rowOf(job)), JobCanceled);
        }
        // No job but the chosen one is touched: job 3 waits or has just
        // started.
        if (wasChosen)
            QVERIFY2(nextStatusAfter == JobWaiting || nextStatusAfter == JobActive, qPrintable(nextStatusAfter));
    }

    // The run's end is bound to the job that ran, by its id: job 2 is
    // disturbed during its run; whatever rows move, its verdict, its
    // notification and its "complete" line are its own, and the job after
    // it runs for itself (never marked "Finished" without running).
    void runEndStaysWithItsJob_data()
    {
        QTest::addColumn<int>("jobs");
        QTest::addColumn<Disturbance>("disturbance");
        QTest::addColumn<QStringList>("statuses"); // each job's at the end, or "gone"
        QTest::addColumn<QList<int>>("told");      // the jobs told complete (from 0)
        const QString gone = QStringLiteral("gone");
        // clang-format off
        QTest::newRow("Remove chosen in its output check, menu opened while it waited, three jobs") << 3 << Disturbance::RemoveDuringCheck << QStringList{JobFinished, JobFinished, JobFinished} << QList<int>{0, 1, 2};
        QTest::newRow("Remove chosen in its output check, menu opened while it waited, two jobs") << 2 << Disturbance::RemoveDuringCheck << QStringList{JobFinished, JobFinished} << QList<int>{0, 1};
        QTest::newRow("canceled in its output check, the finished job above it removed before the check ends") << 3 << Disturbance::CancelThenRemoveAbove << QStringList{gone, JobCanceled, JobFinished} << QList<int>{0, 2};
        QTest::newRow("canceled in its output check, the saved data cleared before the check ends") << 3 << Disturbance::CancelThenClearSavedData << QStringList{gone, JobCanceled, gone} << QList<int>{0};
        QTest::newRow("the finished job above it cleared while it encodes") << 3 << Disturbance::ClearFinishedDuringEncode << QStringList{gone, JobFinished, JobFinished} << QList<int>{0, 1, 2};
        // clang-format on
    }
    void runEndStaysWithItsJob()
    {
        QFETCH(int, jobs);
        QFETCH(Disturbance, disturbance);
        QFETCH(QStringList, statuses);
        QFETCH(QList<int>, told);
        addJobs(jobs);
        if (QTest::currentTestFailed())
            return;
        const QString job = ids[1];
        QMenu *menu = nullptr;
        bool done = false;
        const bool ended = runWatching([&] {
            if (done)
                return;
            switch (disturbance) {
            case Disturbance::RemoveDuringCheck:
                if (!menu && stage(job) == Stage::Waiting && stage(ids[0]) == Stage::Encode)
                    menu = openMenu(job);
                if (menu && stage(job) == Stage::Check) {
                    choose(menu, entry(menu, "Remove"));
                    done = true;
                }
                break;
            case Disturbance::CancelThenRemoveAbove:
            case Disturbance::CancelThenClearSavedData:
                if (!menu && stage(job) == Stage::Muxing)
                    menu = openMenu(job);
                if (menu && stage(job) == Stage::Check) {
                    choose(menu, entry(menu, "Cancel"));
                    if (disturbance == Disturbance::CancelThenClearSavedData) {
                        w().ui->ClearBttn->click();
                    } else {
                        QMenu *above = openMenu(ids[0]);
                        choose(above, entry(above, "Remove"));
                    }
                    done = true;
                }
                break;
            case Disturbance::ClearFinishedDuringEncode:
                if (stage(job) == Stage::Encode) {
                    w().ui->ClearJobsBttn->click();
                    done = true;
                }
                break;
            }
        });
        QVERIFY(ended);
        QVERIFY(done);

        QStringList now;
        QStringList finished;
        for (int i = 0; i < ids.size(); ++i)
            now << statusOf(ids[i]);
        QCOMPARE(now, statuses);
        for (int i : told)
            finished << ids[i];
        if (disturbance == Disturbance::RemoveDuringCheck)
            QCOMPARE(otherBoxes(), QStringList{RemoveRefusal});
        // The job after it really ran, for itself.
        if (statuses.value(2) == JobFinished)
            ranWhole(3);
        eachFinishedJobToldOnce(finished);
        QVERIFY(startupwindow::logLines(w()).filter("Job  ").isEmpty());
        QVERIFY(startupwindow::logLines(w()).filter(QRegularExpression("for job \\.\\.\\.$|for job $")).isEmpty());
        // Each job's run ended in its own process log.
        for (const QString &id : ids)
            QVERIFY2(processLogText(id).contains("End of ffmpeg/vs logs") || statusOf(id) == "gone", qPrintable(id));
    }
};

QTEST_MAIN(TestJobChoices)
#include "tst_jobchoices.moc"
