// The job queue actions on tables of job states: the context menu, cancelling
// one job, the running job or all jobs, removing, resetting, clearing, and
// opening a job's files and folders.
#include "jobqueuefixture.h"

#include "engine/argtemplates.h"
#include "engine/jobpaths.h"
#include "queue/joboutputs.h"
#include "queue/jobrun.h"

#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QTimer>

using namespace jobqueue;

namespace {
const QString kCancelSelected = QStringLiteral(
    "Are you sure you want to cancel the selected job? All progress will be lost.");
const QString kCancelRunning = QStringLiteral(
    "Are you sure you want to cancel the currently running job? All current progress will be lost.");
const QString kCancelAll =
    QStringLiteral("Are you sure you want to cancel ALL jobs? All curent progress will be lost.");
const QString kPausedWarning = QStringLiteral(
    "The currently paused process could not be canceled. Please resume it first then cancel it.");
} // namespace

class TestJobActions : public QObject, private Session
{
    Q_OBJECT
private:
    QProcess *encoder = nullptr;
    QProcess *feeder = nullptr;

    // The worker runs job `row`: an encoder fed by a frame server, in the
    // video pass of the job under way.
    void runJob(int row)
    {
        encoder = longRun();
        feeder = longRun();
        w->loader->encodeProcess = encoder;
        w->loader->vspipeProcess = feeder;
        w->jobRun->setRow(row);
        w->jobRun->enter(JobRun::Phase::VideoPass);
    }
    QStringList storedStates() const
    {
        QStringList states;
        for (const QVariant &v : stored("state").toList())
            states << v.toString();
        return states;
    }
    QPoint cellCentre(int row) const
    {
        return w->ui->JobQueue->visualItemRect(w->ui->JobQueue->item(row, 0)).center();
    }
    QMenu *openMenu(int row)
    {
        w->ui->JobQueue->resize(560, 260);
        if (!callAt("jobContext", cellCentre(row)))
            return nullptr;
        const QList<QMenu *> menus = w->findChildren<QMenu *>(QString(), Qt::FindDirectChildrenOnly);
        return menus.isEmpty() ? nullptr : menus.last();
    }
    // Job `row` has run, and its finished output is being checked: the
    // probe reads until the worker ends its runs (at cleanup).
    void checkOutputSlowly(int row)
    {
        w->jobRun->setRow(row);
        w->jobRun->enter(JobRun::Phase::OutputCheck);
        const QString probe = writeFile(home->path() + QStringLiteral("/slow-probe"), "#!/bin/sh\nexec sleep 30\n");
        QVERIFY(QFile::setPermissions(probe, QFile::ReadOwner | QFile::ExeOwner));
        OutputCheckRequest request;
        request.output = w->jobOutputs->at(row);
        request.source = w->jobInputs->at(row);
        w->loader->checkOutput(request, probe);
        QVERIFY(w->loader->checkingOutput());
    }
    // Chooses a menu entry the way the menu does: it hides first; the
    // entry acts once the menu is done with the click.
    void choose(QMenu *menu, const QString &label)
    {
        for (QAction *a : menu->actions()) {
            if (a->text() == label) {
                menu->hide();
                a->trigger();
                QCoreApplication::sendPostedEvents(w.get(), QEvent::MetaCall);
                return;
            }
        }
        QFAIL(qPrintable(label));
    }

private slots:
    void init() { open(); }
    void cleanup()
    {
        // Processes closed by the actions are the worker's to release;
        // the ones left over are ours.
        for (QProcess *p : {encoder, feeder}) {
            if (p) {
                p->kill();
                p->waitForFinished();
                delete p;
            }
        }
        encoder = feeder = nullptr;
        if (w && w->loader) {
            w->loader->encodeProcess = nullptr;
            w->loader->vspipeProcess = nullptr;
            // An output check still reading ends with its probe.
            if (w->loader->checkingOutput())
                w->loader->endAllRuns();
        }
        close();
    }

    // ---- context menu ----

    // While the output of the running job is checked no tool of it runs:
    // "Pause / Resume" is disabled then, as the Pause button is.
    void menuEntriesFollowTheStatus_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<bool>("checking");
        QTest::newRow("Waiting") << JobWaiting << false << false;
        QTest::newRow("Finished") << JobFinished << false << false;
        QTest::newRow("Failed") << JobFailed << false << false;
        QTest::newRow("Canceled") << JobCanceled << false << false;
        QTest::newRow("Active") << JobActive << true << false;
        QTest::newRow("Paused") << JobPaused << true << false;
        QTest::newRow("Active, its output checked") << JobActive << true << true;
        // The run's answer holds whatever the cell says (a status of its own
        // for the check, say).
        QTest::newRow("its output checked, the cell \"Checking\"") << QStringLiteral("Checking") << true << true;
    }
    void menuEntriesFollowTheStatus()
    {
        QFETCH(QString, status);
        QFETCH(bool, busy);
        QFETCH(bool, checking);
        addJobs(*w, home->path(), {JobWaiting, status});
        if (checking)
            checkOutputSlowly(1);
        else if (busy)
            runJob(1);
        QMenu *menu = openMenu(1);
        QVERIFY(menu);
        QCOMPARE(w->jobMenuRow, 1);
        QCOMPARE(w->ui->JobQueue->selectionMode(), QAbstractItemView::SingleSelection);
        QVERIFY(w->ui->JobQueue->selectionModel()->isRowSelected(1, QModelIndex()));
        QStringList labels;
        QList<bool> enabled;
        for (QAction *a : menu->actions()) {
            labels << a->text();
            enabled << a->isEnabled();
        }
        QCOMPARE(labels, QStringList({"Open input directory", "Open output directory",
                                      "Pause / Resume", "Cancel", "Remove", "Reset"}));
        QCOMPARE(enabled, QList<bool>({true, true, busy && !checking, busy, !busy, !busy}));
        QCOMPARE(menu->font(), w->font());

        QPointer<QMenu> guard(menu);
        menu->hide();
        QCOMPARE(w->ui->JobQueue->selectionMode(), QAbstractItemView::NoSelection);
        QVERIFY(w->ui->JobQueue->selectedItems().isEmpty());
        QVERIFY(!w->ui->JobQueue->currentIndex().isValid());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(guard.isNull());
        QCOMPARE(w->jobMenuRow, 1);
    }

    // A box that an entry shows (its question, or why it is refused) opens
    // once the menu has handled the click, never inside it: the menu goes
    // when it hides, and a box run inside its click would let it be deleted
    // under its own feet. Real boxes, a real click on the entry.
    void aBoxOfAnEntryOpensOnceTheMenuIsDone_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("checked"); // the job's output is checked by the click
        QTest::addColumn<QString>("box");  // %1: the job's id
        const QString running = QStringLiteral("Please cancel the current job before %1.");
        QTest::newRow("Cancel") << "Cancel" << false << kCancelSelected;
        QTest::newRow("Remove") << "Remove" << false << running.arg("removing it from the queue");
        QTest::newRow("Reset") << "Reset" << false << running.arg("resetting it");
        QTest::newRow("Pause / Resume") << "Pause / Resume" << true
                                        << "Job %1 cannot be paused: its output is being checked, "
                                           "and no tool of the job runs that a pause could stop.";
    }
    void aBoxOfAnEntryOpensOnceTheMenuIsDone()
    {
        QFETCH(QString, label);
        QFETCH(bool, checked);
        QFETCH(QString, box);
        // Remove and Reset are offered for a job that waits; it is running
        // when they are chosen.
        const bool offeredWaiting = label == QLatin1String("Remove") || label == QLatin1String("Reset");
        const QStringList ids = addJobs(*w, home->path(), {JobFinished, offeredWaiting ? JobWaiting : JobActive});
        if (!offeredWaiting)
            runJob(1);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QPointer<QMenu> menu = openMenu(1);
        QVERIFY(menu);
        QVERIFY(QTest::qWaitForWindowExposed(menu.data()));
        if (offeredWaiting) {
            w->setJobStatus(1, JobActive);
            runJob(1);
        }
        if (checked)
            w->jobRun->enter(JobRun::Phase::OutputCheck);
        QAction *entry = nullptr;
        for (QAction *a : menu->actions())
            entry = a->text() == label ? a : entry;
        QVERIFY(entry && entry->isEnabled());

        setMessageBoxAnswerer({});
        bool clickHandled = false;
        QStringList seen;
        bool seenInsideTheClick = false;
        QTimer watch;
        connect(&watch, &QTimer::timeout, this, [&] {
            auto *shown = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!shown || !shown->isVisible())
                return;
            seen << shown->text();
            seenInsideTheClick = seenInsideTheClick || !clickHandled;
            shown->reject();
        });
        watch.start(10);
        QTest::mouseClick(menu.data(), Qt::LeftButton, {}, menu->actionGeometry(entry).center());
        clickHandled = true;
        QTRY_COMPARE(seen.size(), 1);
        watch.stop();
        hooks.reset();
        hooks = std::make_unique<startupwindow::Hooks>();

        QCOMPARE(seen.first(), box.arg(ids[1]));
        QVERIFY(!seenInsideTheClick);
        QCOMPARE(w->jobCount(), 2);
        QCOMPARE(w->jobStatus(1), JobActive);
    }

    // The program ends while a job is under way (the window closes, or the
    // system asks): whatever its cell says, the run's answer holds. What the
    // job wrote goes, and the user log names it as left unfinished.
    void anEndLeavesNothingOfTheJobUnderWay_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<JobRun::Phase>("phase");
        QTest::newRow("Active, its video pass") << JobActive << JobRun::Phase::VideoPass;
        QTest::newRow("Paused, its muxing pass") << JobPaused << JobRun::Phase::MuxingPass;
        QTest::newRow("\"Checking\", its output check") << QStringLiteral("Checking") << JobRun::Phase::OutputCheck;
    }
    void anEndLeavesNothingOfTheJobUnderWay()
    {
        QFETCH(QString, status);
        QFETCH(JobRun::Phase, phase);
        const QStringList ids = addJobs(*w, home->path(), {JobFinished, JobWaiting});
        w->setJobStatus(1, status);
        w->jobRun->setRow(1);
        w->jobRun->enter(phase);
        const QStringList written{jobFilePath(JobFile::TempVideo, ids[1]), jobFilePath(JobFile::SourceIndex, ids[1])};
        for (const QString &file : written)
            writeFile(file);
        queuerun::abandonRunningJob(w.get());
        for (const QString &file : written)
            QVERIFY2(!QFileInfo::exists(file), qPrintable(file));
        QCOMPARE(startupwindow::logLines(*w).filter("was left unfinished").size(), 1);
        QVERIFY(startupwindow::logLines(*w).filter("was left unfinished").first().startsWith("Job " + ids[1] + " "));
    }

    void menuOnEmptyAreaOpensNothing()
    {
        addJobs(*w, home->path(), {JobWaiting});
        w->jobMenuRow = 7;
        w->ui->JobQueue->resize(560, 260);
        QVERIFY(callAt("jobContext", QPoint(200, 220)));
        QVERIFY(w->findChildren<QMenu *>(QString(), Qt::FindDirectChildrenOnly).isEmpty());
        QCOMPARE(w->jobMenuRow, 7);
    }

    void menuEntriesReachTheirActions()
    {
        addJobs(*w, home->path(), {JobWaiting, JobFailed});
        choose(openMenu(1), QStringLiteral("Open input directory"));
        QCOMPARE(hooks->urls.value(0),
                 QUrl::fromLocalFile(QFileInfo(w->jobInputs->at(1)).absolutePath()));
        choose(openMenu(1), QStringLiteral("Reset"));
        QCOMPARE(w->jobStatus(1), JobWaiting);
        answer(QMessageBox::Yes);
        choose(openMenu(0), QStringLiteral("Remove"));
        QCOMPARE(w->jobCount(), 1);
        QCOMPARE(outOfStep(*w), QString());
    }

    // ---- cancelling ----

    void cancelChosenJob_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("running");
        QTest::addColumn<QMessageBox::StandardButton>("reply");
        QTest::addColumn<QString>("error");
        // clang-format off
        QTest::newRow("running job") << JobActive << true << QMessageBox::Yes << QString();
        QTest::newRow("answered No") << JobActive << true << QMessageBox::No << QString();
        // A paused job is cancelled as a running one is.
        QTest::newRow("paused job") << JobPaused << true << QMessageBox::Yes << QString();
        QTest::newRow("waiting job") << JobWaiting << false << QMessageBox::Yes << "A job must be running to cancel it.";
        // clang-format on
    }
    void cancelChosenJob()
    {
        QFETCH(QString, status);
        QFETCH(bool, running);
        QFETCH(QMessageBox::StandardButton, reply);
        QFETCH(QString, error);
        const QStringList ids = addJobs(*w, home->path(), {JobFinished, status, JobWaiting});
        if (running)
            runJob(1);
        answer(reply);
        w->jobMenuRow = 1;
        QVERIFY(call("cancelClick"));

        QCOMPARE(hooks->boxes().first().kind, int(QuestionBox));
        QCOMPARE(hooks->boxes().first().title, QStringLiteral("Cancel confirmation"));
        QCOMPARE(hooks->boxes().first().text, kCancelSelected);
        const bool cancels = reply == QMessageBox::Yes && error.isEmpty();
        if (!error.isEmpty()) {
            QCOMPARE(hooks->boxes().size(), 2);
            QCOMPARE(hooks->boxes()[1].kind, int(CriticalBox));
            QCOMPARE(hooks->boxes()[1].title, QStringLiteral("Morvantix error"));
            QCOMPARE(hooks->boxes()[1].text, error);
        }
        QCOMPARE(w->jobStatus(1), cancels ? JobCanceled : status);
        QCOMPARE(storedStates().value(1), cancels ? JobCanceled : w->jobStates->at(1));
        if (running)
            QCOMPARE(encoder->state() == QProcess::NotRunning, cancels);
        QCOMPARE(startupwindow::logLines(*w).contains(
                     QStringLiteral("Job %1 canceled by user").arg(ids[1])),
                 cancels);
        QCOMPARE(w->jobStatus(2), JobWaiting);
    }

    // The chosen row's cell says "Active", but the run runs another job: the
    // run's answer holds, that job is not under way, the cancel is refused and
    // nothing of the run is closed.
    void cancelChosenJobLeavesOtherProcesses()
    {
        addJobs(*w, home->path(), {JobActive, JobActive});
        runJob(0);
        answer(QMessageBox::Yes);
        w->jobMenuRow = 1;
        QVERIFY(call("cancelClick"));
        QCOMPARE(hooks->boxTexts().value(1), QStringLiteral("A job must be running to cancel it."));
        QCOMPARE(w->jobStatus(1), JobActive);
        QCOMPARE(encoder->state(), QProcess::Running);
        QCOMPARE(feeder->state(), QProcess::Running);
    }

    void cancelRunningJob_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("cancels");
        QTest::newRow("active") << JobActive << true;
        QTest::newRow("paused") << JobPaused << true;
        QTest::newRow("finished") << JobFinished << false;
    }
    void cancelRunningJob()
    {
        QFETCH(QString, status);
        QFETCH(bool, cancels);
        const QStringList ids = addJobs(*w, home->path(), {JobWaiting, status, JobWaiting});
        runJob(1);
        answer(QMessageBox::Yes);
        QVERIFY(call("cancelMain"));
        QCOMPARE(hooks->boxes().first().text, kCancelRunning);
        QCOMPARE(w->jobStatus(1), cancels ? JobCanceled : status);
        QCOMPARE(feeder->state() == QProcess::NotRunning, cancels);
        QCOMPARE(encoder->state() == QProcess::NotRunning, cancels);
        if (cancels) {
            QCOMPARE(hooks->boxes().size(), 1);
            QCOMPARE(storedStates(), QStringList({JobWaiting, JobCanceled, JobWaiting}));
            QVERIFY(startupwindow::logLines(*w).contains(
                QStringLiteral("Job %1 canceled by user").arg(ids[1])));
        } else {
            QCOMPARE(hooks->boxes().size(), 2);
            QCOMPARE(hooks->boxes()[1].text, QStringLiteral("A job must be running to cancel it"));
        }
    }

    void cancelAllWithEmptyTableDoesNothing()
    {
        QVERIFY(call("cancelAllClick"));
        QVERIFY(hooks->boxes().isEmpty());
        QVERIFY(!stored("state").isValid() || stored("state").toList().isEmpty());
    }

    void cancelAll_data()
    {
        QTest::addColumn<QStringList>("statuses");
        QTest::addColumn<int>("runningRow");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<int>("warnings");
        QTest::addColumn<bool>("cleared");
        // clang-format off
        QTest::newRow("queue with a running job") << QStringList{JobFinished, JobActive, JobWaiting, JobFailed} << 1 << QStringList{JobCanceled, JobCanceled, JobCanceled, JobCanceled} << 0 << true;
        // A paused job is cancelled as a running one is, without a warning.
        QTest::newRow("queue with a paused job") << QStringList{JobWaiting, JobPaused, JobFinished} << 1 << QStringList{JobCanceled, JobCanceled, JobCanceled} << 0 << true;
        QTest::newRow("finished queue") << QStringList{JobFinished, JobFinished} << -1 << QStringList{JobCanceled, JobCanceled} << 0 << true;
        // The worker's row was left beyond the last row: it counts as empty.
        QTest::newRow("worker row beyond the table") << QStringList{JobWaiting} << 5 << QStringList{JobCanceled} << 0 << true;
        // clang-format on
    }
    void cancelAll()
    {
        QFETCH(QStringList, statuses);
        QFETCH(int, runningRow);
        QFETCH(QStringList, after);
        QFETCH(int, warnings);
        QFETCH(bool, cleared);
        addJobs(*w, home->path(), statuses);
        if (runningRow >= 0 && runningRow < statuses.size())
            runJob(runningRow);
        else if (runningRow >= 0)
            w->jobRun->setRow(runningRow);
        w->ui->ProgressBarLabel->setText(QStringLiteral("Job 2/4 - 20%"));
        w->ui->progressBar->setValue(20);
        answer(QMessageBox::Yes);
        QVERIFY(call("cancelAllClick"));

        QCOMPARE(hooks->boxes().first().text, kCancelAll);
        int warningBoxes = 0;
        for (const MessageBoxRequest &r : hooks->boxes()) {
            if (r.kind == WarningBox) {
                QCOMPARE(r.title, QStringLiteral("Morvantix warning"));
                QCOMPARE(r.text, kPausedWarning);
                ++warningBoxes;
            }
        }
        QCOMPARE(warningBoxes, warnings);
        QCOMPARE(column(*w, 1), after);
        QStringList expectedStored = after;
        expectedStored.replaceInStrings(JobPaused, JobWaiting);
        QCOMPARE(storedStates(), expectedStored);
        if (encoder)
            QTRY_COMPARE(encoder->state(), QProcess::NotRunning);
        QCOMPARE(w->ui->ProgressBarLabel->text().isEmpty(), cleared);
        QCOMPARE(w->ui->progressBar->value(), cleared ? 0 : 20);
        QCOMPARE(startupwindow::logLines(*w).contains(
                     QStringLiteral("All jobs in the queue have been canceled.")),
                 cleared);
        // The Progress cells keep their text.
        QCOMPARE(column(*w, 2), QStringList(statuses.size(), QStringLiteral("0%")));
    }

    // ---- removing ----

    void removeRunningJobIsRefused_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("workerRow");
        QTest::newRow("the worker's row") << JobCanceled << 1;
        QTest::newRow("paused") << JobPaused << 1;
    }
    void removeRunningJobIsRefused()
    {
        QFETCH(QString, status);
        QFETCH(int, workerRow);
        addJobs(*w, home->path(), {JobWaiting, status});
        runJob(workerRow);
        w->jobMenuRow = 1;
        QVERIFY(call("removeJob"));
        QCOMPARE(hooks->boxes().size(), 1);
        QCOMPARE(hooks->boxes()[0].text,
                 QStringLiteral("Please cancel the current job before removing it from the queue."));
        QCOMPARE(w->jobCount(), 2);
    }

    // Removing a row above the running job keeps the worker on that job.
    void removingAboveTheRunningJobFollowsIt()
    {
        const QStringList ids =
            addJobs(*w, home->path(), {JobFinished, JobWaiting, JobActive, JobWaiting});
        runJob(2);
        w->jobMenuRow = 0;
        QVERIFY(call("removeJob"));
        QCOMPARE(w->jobRun->row(), 1);
        QCOMPARE(w->jobIds->at(w->jobRun->row()), ids[2]);
        QCOMPARE(jobFrameRate(w->jobRun->row()), QStringLiteral("25"));
        QTRY_VERIFY(!QFileInfo::exists(jobFilePath(JobFile::Folder, ids[0])));
        QCOMPARE(outOfStep(*w), QString());
        QCOMPARE(encoder->state(), QProcess::Running);
    }

    // The worker's row once the queue has ended: the job there may go.
    void finishedJobOnTheWorkersRowCanGo()
    {
        addJobs(*w, home->path(), {JobFinished});
        w->jobRun->setRow(0);
        w->jobMenuRow = 0;
        QVERIFY(call("removeJob"));
        QCOMPARE(w->jobCount(), 0);
        QVERIFY(hooks->boxes().isEmpty());
    }

    void clearFinished()
    {
        const QStringList ids = addJobs(
            *w, home->path(), {JobFinished, JobWaiting, JobFinished, JobActive, JobFinished});
        runJob(3);
        QVERIFY(call("clearFinished"));
        QCOMPARE(*w->jobIds, QStringList({ids[1], ids[3]}));
        QCOMPARE(w->jobRun->row(), 1);
        QVERIFY(hooks->boxes().isEmpty());
        QCOMPARE(outOfStep(*w), QString());
        for (int i : {0, 2, 4})
            QTRY_VERIFY(!QFileInfo::exists(jobFilePath(JobFile::Folder, ids[i])));
    }

    void clearSavedData_data()
    {
        QTest::addColumn<QMessageBox::StandardButton>("reply");
        QTest::newRow("Yes") << QMessageBox::Yes;
        QTest::newRow("No") << QMessageBox::No;
    }
    void clearSavedData()
    {
        QFETCH(QMessageBox::StandardButton, reply);
        const QStringList ids = addJobs(*w, home->path(),
                                        {JobWaiting, JobCanceled, JobPaused, JobFinished});
        runJob(2);
        answer(reply);
        QVERIFY(call("clearBttn"));
        QCOMPARE(hooks->boxes().first().kind, int(WarningBox));
        QCOMPARE(hooks->boxes().first().title, QStringLiteral("Warning"));
        if (reply == QMessageBox::No) {
            QCOMPARE(*w->jobIds, ids);
            QCOMPARE(hooks->boxes().size(), 1);
            return;
        }
        QCOMPARE(*w->jobIds, QStringList{ids[2]});
        QCOMPARE(w->jobRun->row(), 0);
        QCOMPARE(w->jobStatus(0), JobPaused);
        QCOMPARE(outOfStep(*w), QString());
        QCOMPARE(hooks->boxes().size(), 2);
        QCOMPARE(hooks->boxes()[1].title, QStringLiteral("Saved data deleted"));
        QCOMPARE(hooks->boxes()[1].text, QStringLiteral("Save data was cleared successfully."));
    }

    // ---- resetting ----

    // The lists are written with "<temp>" for the temporary folder,
    // "<stats1>" / "<stats2>" for the x265 statistics settings of the passes
    // in it (where earlier versions put every job's), and "<own1>" and
    // "<prefix>" for the job's own statistics (the folders are only known
    // once the test's home is set up). A reset job starts again from its own
    // first pass.
    void reset_data()
    {
        const QStringList nullOut{QStringLiteral("-f"), QStringLiteral("NULL"), QStringLiteral("nul")};
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QStringList>("expected");
        const QStringList x264Head{"-y", "-i", "-", "-c:v", "libx264", "-b:v", "5000k", "-pass"};
        // clang-format off
        QTest::newRow("AVC second pass") << (x264Head + QStringList{"2", "<temp>/1200010.mkv"}) << (x264Head + QStringList{"1"} + nullOut);
        QTest::newRow("HEVC second pass with further settings") << QStringList{"-c:v", "libx265", "-x265-params", "no-slow-firstpass=1:<stats2>", "<temp>/1200010.mkv"} << (QStringList{"-c:v", "libx265", "-x265-params", "no-slow-firstpass=1:<own1>"} + nullOut);
        const QStringList firstPass =
            x264Head + QStringList{"1", "-passlogfile", "<prefix>"} + nullOut;
        QTest::newRow("never ran") << firstPass << firstPass;
        QTest::newRow("never ran, statistics of an earlier version") << (x264Head + QStringList{"1", "-passlogfile", "<temp>"} + nullOut) << firstPass;
        const QStringList onePass{"-y", "-i", "-", "-c:v", "libx264", "-crf", "20",
                                  "<temp>/1200010.mkv"};
        QTest::newRow("one pass") << onePass << onePass;
        // Words of a path are not pass options.
        const QStringList named{"-y", "-i", "-", "-c:v", "libx264", "/videos/pass 2.mkv"};
        QTest::newRow("\"pass 2\" in a file name") << named << named;
        // clang-format on
    }
    void reset()
    {
        QFETCH(QStringList, args);
        QFETCH(QStringList, expected);
        const QString temp = platform::tempFolder();
        const QStringList ids = addJobs(*w, home->path(), {JobFailed});
        for (QStringList *list : {&args, &expected}) {
            list->replaceInStrings(QStringLiteral("<stats1>"), x265StatsParam(1, temp));
            list->replaceInStrings(QStringLiteral("<stats2>"), x265StatsParam(2, temp));
            list->replaceInStrings(QStringLiteral("<own1>"),
                                   x265StatsParam(1, jobFilePath(JobFile::Folder, ids[0])));
            list->replaceInStrings(QStringLiteral("<prefix>"), jobFilePath(JobFile::PassLog, ids[0]));
            list->replaceInStrings(QStringLiteral("<temp>"), temp);
        }
        w->jobVideoArgs[0] = args;
        w->jobMenuRow = 0;
        QVERIFY(call("resetJob"));
        QCOMPARE(w->jobVideoArgs[0].toStringList(), expected);
        QCOMPARE(w->jobStatus(0), JobWaiting);
        QCOMPARE(storedStates(), QStringList{JobWaiting});
        QCOMPARE(column(*w, 2), QStringList{QStringLiteral("0%")});
        QVERIFY(startupwindow::logLines(*w).contains(
            QStringLiteral("Job %1 has been reset.").arg(ids[0])));
    }

    // A running job is refused as Remove refuses it, and left as it is.
    void resetLeavesABusyJobAlone()
    {
        addJobs(*w, home->path(), {JobActive});
        runJob(0);
        w->jobMenuRow = 0;
        QVERIFY(call("resetJob"));
        QCOMPARE(w->jobStatus(0), JobActive);
        QCOMPARE(hooks->boxTexts(), QStringList{"Please cancel the current job before resetting it."});
    }

    // A failed job's output path that a job added since writes again: the
    // reset is refused, so that two jobs never write one file.
    void resetRefusedWhileAnotherJobWritesItsOutput_data()
    {
        QTest::addColumn<QString>("otherStatus");
        QTest::addColumn<bool>("refused");
        QTest::newRow("waiting") << JobWaiting << true;
        QTest::newRow("finished") << JobFinished << true;
        QTest::newRow("failed too") << JobFailed << false;
    }
    void resetRefusedWhileAnotherJobWritesItsOutput()
    {
        QFETCH(QString, otherStatus);
        QFETCH(bool, refused);
        const QStringList ids = addJobs(*w, home->path(), {JobFailed, otherStatus});
        (*w->jobOutputs)[1] = w->jobOutputs->at(0);
        w->jobMenuRow = 0;
        QVERIFY(call("resetJob"));
        QCOMPARE(w->jobStatus(0), refused ? JobFailed : JobWaiting);
        QCOMPARE(storedStates().value(0), refused ? JobFailed : JobWaiting);
        const QStringList boxes = hooks->boxTexts();
        QCOMPARE(boxes.size(), refused ? 1 : 0);
        if (refused)
            QCOMPARE(boxes.first(), QStringLiteral("Job %1 cannot be reset: its output file \"%2\" "
                                                   "is now the output of job %3 in the queue. "
                                                   "Remove one of the two jobs first.")
                                        .arg(ids[0], w->jobOutputs->at(0), ids[1]));
    }

    // ---- opening ----

    void openFoldersAndFiles()
    {
        const QStringList ids = addJobs(*w, home->path(), {JobWaiting, JobWaiting});
        w->jobMenuRow = 1;
        QVERIFY(call("inputClick"));
        QVERIFY(call("outputClick"));
        QVERIFY(call("openOutput"));
        QVERIFY(call("openJobLogs"));
        const QList<QUrl> expected{
            QUrl::fromLocalFile(QFileInfo(w->jobInputs->at(1)).absolutePath()),
            QUrl::fromLocalFile(QFileInfo(w->jobOutputs->at(1)).absolutePath()),
            QUrl::fromLocalFile(QFileInfo(w->jobOutputs->at(1)).absolutePath()),
            QUrl::fromLocalFile(jobFilePath(JobFile::Folder, ids[1]))};
        QCOMPARE(hooks->urls, expected);
    }

    // The slots of the menu's entries act on the job the menu was opened
    // on, by its id: the finished job above it was cleared while the menu
    // was open, or the job itself went.
    void menuSlotsActOnTheMenusJob_data()
    {
        QTest::addColumn<QString>("slot");
        QTest::addColumn<bool>("itsJobGone");
        QTest::newRow("openOutput") << "openOutput" << false;
        QTest::newRow("openJobLogs") << "openJobLogs" << false;
        QTest::newRow("openJobLogs, its job gone") << "openJobLogs" << true;
    }
    void menuSlotsActOnTheMenusJob()
    {
        QFETCH(QString, slot);
        QFETCH(bool, itsJobGone);
        const QStringList ids = addJobs(*w, home->path(), {JobFinished, itsJobGone ? JobFinished : JobWaiting, JobWaiting});
        for (int row = 0; row < 3; ++row)
            (*w->jobOutputs)[row] = home->path() + QStringLiteral("/out%1/film.mkv").arg(row);
        QMenu *menu = openMenu(1);
        QVERIFY(menu);
        menu->hide();
        QVERIFY(call("clearFinished"));
        QVERIFY(call(qPrintable(slot)));
        const QUrl expected = slot == "openOutput" ? QUrl::fromLocalFile(home->path() + "/out1")
                                                   : QUrl::fromLocalFile(jobFilePath(JobFile::Folder, ids[1]));
        QCOMPARE(hooks->urls, itsJobGone ? QList<QUrl>() : QList<QUrl>{expected});
    }

    void inputPathBox()
    {
        addJobs(*w, home->path(), {JobWaiting});
        answer(QMessageBox::Open);
        w->inputPathButtons->at(0)->click();
        QCOMPARE(hooks->boxes()[0].kind, int(InformationBox));
        QCOMPARE(hooks->boxes()[0].buttons, QMessageBox::Open | QMessageBox::Ok);
        QCOMPARE(hooks->urls, QList<QUrl>{QUrl::fromLocalFile(w->jobInputs->at(0))});
    }

    void outputPathBoxOffersOpenForFinishedOutput_data()
    {
        QTest::addColumn<QString>("storedState");
        QTest::addColumn<bool>("outputExists");
        QTest::addColumn<bool>("offered");
        QTest::newRow("finished, file there") << JobFinished << true << true;
        QTest::newRow("finished, file gone") << JobFinished << false << false;
        QTest::newRow("failed, file there") << JobFailed << true << false;
    }
    void outputPathBoxOffersOpenForFinishedOutput()
    {
        QFETCH(QString, storedState);
        QFETCH(bool, outputExists);
        QFETCH(bool, offered);
        addJobs(*w, home->path(), {storedState});
        if (outputExists)
            writeFile(w->jobOutputs->at(0));
        // The saved status decides, not the cell.
        w->setJobStatus(0, JobCanceled);
        answer(offered ? QMessageBox::Open : QMessageBox::Ok);
        w->outputPathButtons->at(0)->click();
        const QMessageBox::StandardButtons buttons =
            offered ? (QMessageBox::Open | QMessageBox::Ok) : QMessageBox::StandardButtons(QMessageBox::Ok);
        QCOMPARE(hooks->boxes()[0].buttons, buttons);
        QCOMPARE(hooks->boxes()[0].text, QStringLiteral("Path: \"%1\"").arg(w->jobOutputs->at(0)));
        QCOMPARE(hooks->urls.size(), offered ? 1 : 0);
    }

    // The box's Open is judged when it is answered: a job reset (its output
    // to be written again) or removed while the box was open opens nothing.
    void outputPathBoxOpenIsJudgedWhenAnswered_data()
    {
        QTest::addColumn<QString>("meanwhile"); // a slot run while the box is open
        QTest::addColumn<bool>("opens");
        QTest::newRow("nothing") << QString() << true;
        QTest::newRow("reset") << "resetJob" << false;
        QTest::newRow("removed") << "removeJob" << false;
    }
    void outputPathBoxOpenIsJudgedWhenAnswered()
    {
        QFETCH(QString, meanwhile);
        QFETCH(bool, opens);
        addJobs(*w, home->path(), {JobFinished});
        writeFile(w->jobOutputs->at(0));
        hooks->answer = [&](const MessageBoxRequest &) {
            w->jobMenuRow = 0;
            if (!meanwhile.isEmpty())
                call(qPrintable(meanwhile));
            return QMessageBox::Open;
        };
        w->outputPathButtons->at(0)->click();
        QCOMPARE(hooks->boxes()[0].buttons, QMessageBox::Open | QMessageBox::Ok);
        QCOMPARE(hooks->urls.size(), opens ? 1 : 0);
    }
};

QTEST_MAIN(TestJobActions)
#include "tst_jobactions.moc"
