// The queue actions on a restored queue of 10,000 jobs with the Jobs tab
// shown, each followed by a real paint of the window: the time of each
// action (the median of a few runs where the action can be repeated).
// "Clear finished" and "Remove" are also measured beside their yardstick:
// the same action with the store written by plain QSettings writes, as it
// was before its writes were checked (setCheckedStoreWrites), in
// alternating pairs (goal: near 0.5-0.6 s on a quiet machine). Last, the
// end of a job: the last job of the queue (a copy job of a real clip) runs,
// again and again, and the window's longest block from the end of its
// encoder to the first idle moment after it is "Finished" is measured: the
// time between two turns of the event loop (goal: at most 100 ms, the
// median, on a quiet machine). The first end of the run is shown on its own:
// it also proves the store's encoding once. "Clear finished" and "Remove" are
// also measured as the first save of a run, which proves the encoding
// (goal: at most 1 s each, the median, on a quiet machine).
//
// Through the window, on a queue of jobs as the program makes them (each
// with its folder and script, the four finished in ten with the process logs
// of their runs): "Clear finished" and "Remove" of one job as the user does
// them, the real button clicked and the real entry of the job menu chosen,
// timed from the click to the end of the job table's next paint (goal: at
// most 1 s each, the median, on a quiet machine), and from that paint until
// the folders of the jobs taken out are gone. Where that time goes is shown twice: the application's events
// from the click to that paint, by kind (the click, which runs the action;
// the deferred deletion of the removed rows' buttons; the table's delayed
// relayout; the paint), and the action's own steps run one by one as its
// slot runs them (the removal of the rows with their lists and cell widgets,
// the running row, the column widths, the buttons' rows, the save).
//
//   bench_bigqueue [JOBS] [REPEATS] [--job-end | --window]
//   (--job-end: only the end of a job; --window: only the actions through the window)
#include "benchstats.h"

#include "jobqueuefixture.h"
#include "storedqueue.h"

#include "app/settingshooks.h"
#include "app/settingsstore.h"
#include "engine/ffloader.h"
#include "engine/jobpaths.h"
#include "queue/jobrun.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QMap>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <tuple>

using namespace jobqueue;

namespace {

// The application, timing each event that the event loop delivers (not those
// sent while another is handled) by kind, while it records.
class TimedApplication : public QApplication
{
public:
    using QApplication::QApplication;
    QMap<QByteArray, double> *record = nullptr; // milliseconds by kind
    bool detailed = false;                      // kinds by event type and receiver class

    bool notify(QObject *receiver, QEvent *event) override
    {
        if (!record || depth > 0)
            return nested(receiver, event);
        const QByteArray kind = kindOf(receiver, event);
        QElapsedTimer timer;
        timer.start();
        const bool handled = nested(receiver, event);
        (*record)[kind] += timer.nsecsElapsed() / 1e6;
        return handled;
    }

private:
    int depth = 0;

    bool nested(QObject *receiver, QEvent *event)
    {
        ++depth;
        const bool handled = QApplication::notify(receiver, event);
        --depth;
        return handled;
    }

    QByteArray kindOf(QObject *receiver, QEvent *event) const
    {
        if (detailed)
            return QByteArray::number(int(event->type())) + ' ' + receiver->metaObject()->className();
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
            return "the click (the action's slot)";
        case QEvent::DeferredDelete:
            return "deferred deletion (the removed rows' buttons)";
        case QEvent::Timer:
        case QEvent::LayoutRequest:
            return "the table's delayed relayout (its timers, layout requests)";
        case QEvent::UpdateRequest:
        case QEvent::Paint:
            return "the paint";
        default:
            return "other events";
        }
    }
};

struct Bench : Session
{
    int jobs = 10000;

    template<typename Action>
    double timed(Action action)
    {
        QElapsedTimer timer;
        timer.start();
        action();
        const double ms = timer.nsecsElapsed() / 1e6;
        w->grab(); // the paint that follows the action
        QCoreApplication::processEvents();
        return ms;
    }

    void report(const char *what, const QList<double> &ms)
    {
        const QByteArray title = QByteArray(what) + " at " + QByteArray::number(jobs) + " jobs";
        benchstats::printSpread(title.constData(), ms, " ms");
    }

    // The action run once with the checked save and once with plain
    // QSettings writes, the first of the two alternating from pair to pair.
    void pairOf(int pair, const std::function<void()> &prepare, const char *slot,
                QList<double> *checked, QList<double> *plain, QList<double> *ratios)
    {
        double ms[2] = {0, 0};
        for (int k = 0; k < 2; ++k) {
            const bool checkedSide = (k == 0) == (pair % 2 == 0);
            setCheckedStoreWrites(checkedSide);
            // The checked writer reads the store again after a plain write
            // (in the program nothing else writes it): not timed.
            if (checkedSide)
                w->saveJobQueue();
            prepare();
            ms[checkedSide ? 0 : 1] = timed([&] { call(slot); });
        }
        setCheckedStoreWrites(true);
        *checked << ms[0];
        *plain << ms[1];
        *ratios << ms[0] / ms[1];
    }

    void reportPairs(const char *what, const QList<double> &checked, const QList<double> &plain,
                     const QList<double> &ratios)
    {
        const QByteArray title = QByteArray(what) + " at " + QByteArray::number(jobs) + " jobs";
        benchstats::printSpread((title + ", checked save").constData(), checked, " ms");
        benchstats::printSpread((title + ", plain QSettings writes (yardstick)").constData(), plain, " ms");
        benchstats::printSpread((title + ", ratio of the pairs").constData(), ratios, "x");
    }

    // The longest time between two turns of the event loop while `ending`
    // is true, the loop turning until `done`.
    static double longestBlock(const bool &ending, const std::function<bool()> &done)
    {
        QElapsedTimer clock;
        clock.start();
        qint64 last = clock.nsecsElapsed();
        qint64 longest = 0;
        QTimer turn;
        QObject::connect(&turn, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            if (ending)
                longest = std::max(longest, now - last);
            last = now;
        });
        turn.start(0);
        QElapsedTimer limit;
        limit.start();
        while (!done() && limit.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        // The first idle moment after it.
        const qint64 after = clock.nsecsElapsed();
        while (clock.nsecsElapsed() - after < 20 * 1000000LL)
            QCoreApplication::processEvents();
        return longest / 1e6;
    }

    // The last job runs once more, to its end; the window's longest block
    // while it ends (-1 when it did not finish).
    double jobEnd()
    {
        const int row = w->jobCount() - 1;
        QFile::remove(w->jobOutputs->at(row));
        (*w->jobStates)[row] = JobWaiting;
        w->setJobStatus(row, JobWaiting);
        // As the store holds a job that waits (not timed).
        w->saveJobStates();
        bool ending = false;
        const QMetaObject::Connection end =
            QObject::connect(w->loader, &FFLoader::completed, [&] { ending = true; });
        call("start");
        const double ms = longestBlock(ending, [&] { return w->jobStatus(row) == JobFinished; });
        QObject::disconnect(end);
        return w->jobStatus(row) == JobFinished ? ms : -1;
    }

    void markFinished(int every)
    {
        for (int row = 0; row < w->jobCount(); row += every) {
            w->setJobStatus(row, JobFinished);
            (*w->jobStates)[row] = JobFinished;
        }
    }

    int run(int repeats)
    {
        open();
        storedqueue::Shape shape;
        shape.count = jobs;
        storedqueue::write(home->path(), shape);
        QElapsedTimer timer;
        timer.start();
        restart();
        std::printf("restore          %8.1f ms (%d jobs)\n", timer.nsecsElapsed() / 1e6, jobs);
        w->resize(1000, 700);
        startupwindow::showTabOf(w->ui->JobQueue);
        w->show();
        if (!QTest::qWaitForWindowExposed(w.get()))
            return 1;
        answer(QMessageBox::Yes);

        QList<double> clearOne, clearMany, remove, reset, add;
        for (int i = 0; i < repeats; ++i) {
            markFinished(w->jobCount() / 2 + 1);
            clearOne << timed([&] { call("clearFinished"); });
        }
        report("Clear finished", clearOne);
        markFinished(10);
        clearMany << timed([&] { call("clearFinished"); });
        report("Clear 1 in 10", clearMany);
        for (int i = 0; i < repeats; ++i) {
            w->jobMenuRow = w->jobCount() / 3;
            remove << timed([&] { call("removeJob"); });
            w->jobMenuRow = w->jobCount() / 2;
            reset << timed([&] { call("resetJob"); });
            add << timed([&] { w->addJobToQueue(makeJob(home->path(), QStringLiteral("29%1").arg(i))); });
        }
        report("Remove", remove);
        report("Reset", reset);
        report("Add", add);
        // Each as the first save of a run, which proves the store's encoding.
        QList<double> clearFirst, removeFirst;
        for (int i = 0; i < repeats; ++i) {
            markFinished(w->jobCount() / 2 + 1);
            injectSettingsEncoding({});
            clearFirst << timed([&] { call("clearFinished"); });
            w->jobMenuRow = w->jobCount() / 3;
            injectSettingsEncoding({});
            removeFirst << timed([&] { call("removeJob"); });
        }
        report("Clear finished as the run's first save (goal <= 1000 ms)", clearFirst);
        report("Remove as the run's first save (goal <= 1000 ms)", removeFirst);
        QList<double> clearChecked, clearPlain, clearRatios, removeChecked, removePlain, removeRatios;
        for (int i = 0; i < 2 * repeats; ++i) {
            const auto markSome = [&] { markFinished(w->jobCount() / 2 + 1); };
            const auto pickOne = [&] { w->jobMenuRow = w->jobCount() / 3; };
            pairOf(i, markSome, "clearFinished", &clearChecked, &clearPlain, &clearRatios);
            pairOf(i, pickOne, "removeJob", &removeChecked, &removePlain, &removeRatios);
        }
        reportPairs("Clear finished", clearChecked, clearPlain, clearRatios);
        reportPairs("Remove", removeChecked, removePlain, removeRatios);
        report("Cancel all", {timed([&] { call("cancelAllClick"); })});
        report("Clear all", {timed([&] { call("clearBttn"); })});
        close();
        return jobEnds(repeats);
    }

    // ---- through the window ----

    // Sees the paints of the job table's viewport: `painted` runs once the
    // paint that follows is handled whole.
    struct PaintWatch : QObject
    {
        std::function<void()> painted;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Paint && painted) {
                QTimer::singleShot(0, this, painted);
                painted = nullptr;
            }
            return false;
        }
    };

    TimedApplication *app = nullptr;
    PaintWatch paintWatch;

    // The window's events until it is idle (a show, an untimed step),
    // deferred deletions too, as in the program's event loop.
    static void settle()
    {
        QEventLoop loop;
        QTimer::singleShot(300, &loop, &QEventLoop::quit);
        loop.exec();
    }

    // The program starts on a stored queue of `jobs` jobs as the program
    // makes them (storedqueue::asTheProgramMakesThem: folders, scripts, the
    // process logs of the finished four in ten) and its window is shown with
    // the Jobs tab, its table's paints watched.
    bool startShown()
    {
        w.reset();
        storedqueue::write(home->path(), storedqueue::asTheProgramMakesThem(jobs));
        w = startupwindow::makeWindow();
        w->resize(1000, 700);
        startupwindow::showTabOf(w->ui->JobQueue);
        w->show();
        if (!QTest::qWaitForWindowExposed(w.get()) || w->jobCount() != jobs)
            return false;
        w->ui->JobQueue->viewport()->installEventFilter(&paintWatch);
        settle();
        return true;
    }

    // The job folders of `ids` that are still there.
    static int foldersLeft(const QStringList &ids)
    {
        return int(std::count_if(ids.cbegin(), ids.cend(), [](const QString &id) {
            return QFileInfo::exists(jobFilePath(JobFile::Folder, id));
        }));
    }

    // From now until the job folders of `ids` are gone, the event loop
    // running as the program's does (-1 when some are still there after a
    // minute).
    static double untilFoldersGone(const QStringList &ids)
    {
        QElapsedTimer timer;
        timer.start();
        while (foldersLeft(ids) > 0 && timer.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        return foldersLeft(ids) > 0 ? -1 : timer.nsecsElapsed() / 1e6;
    }

    // The ids of the finished jobs.
    QStringList finishedIds() const
    {
        QStringList ids;
        for (int row = 0; row < w->jobCount(); ++row) {
            if (w->jobStatus(row).contains(JobFinished))
                ids << w->jobIds->at(row);
        }
        return ids;
    }

    using Kinds = QMap<QByteArray, QList<double>>;

    // From `click` (a click that the window handles at once) to the end of
    // the job table's next paint, the event loop running meanwhile as the
    // program's does; the application's events from the click on, by kind,
    // are added to `kinds`.
    double clickToPaint(const std::function<void()> &click, Kinds *kinds)
    {
        QMap<QByteArray, double> record;
        for (auto it = kinds->cbegin(); it != kinds->cend(); ++it)
            record[it.key()] = 0;
        QEventLoop loop;
        QElapsedTimer timer;
        qint64 ns = -1;
        app->record = &record;
        timer.start();
        click();
        paintWatch.painted = [&] {
            ns = timer.nsecsElapsed();
            loop.quit();
        };
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        loop.exec();
        app->record = nullptr;
        paintWatch.painted = nullptr;
        for (auto it = record.cbegin(); it != record.cend(); ++it)
            (*kinds)[it.key()] << it.value();
        return ns / 1e6;
    }

    void reportKinds(const char *what, const Kinds &kinds)
    {
        for (auto it = kinds.cbegin(); it != kinds.cend(); ++it) {
            const QByteArray title = QByteArray("  ") + what + ": " + it.key();
            benchstats::printSpread(title.constData(), it.value(), " ms");
        }
    }

    // Opens the job menu on `row` as a right click on its ID cell does; the
    // menu shown, or null.
    QMenu *openJobMenu(int row)
    {
        QTableWidget *table = w->ui->JobQueue;
        table->scrollToItem(table->item(row, 0), QAbstractItemView::PositionAtCenter);
        settle();
        const QPoint at = table->visualItemRect(table->item(row, 0)).center();
        QContextMenuEvent request(QContextMenuEvent::Mouse, at, table->viewport()->mapToGlobal(at));
        QApplication::sendEvent(table->viewport(), &request);
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu || !QTest::qWaitForWindowExposed(menu))
            return nullptr;
        return menu;
    }

    static QAction *entry(QMenu *menu, const QString &text)
    {
        for (QAction *action : menu->actions()) {
            if (action->text() == text)
                return action;
        }
        return nullptr;
    }

    // "Clear finished" of the four jobs in ten that are finished, the real
    // button clicked: click to paint, the events between by kind, and from
    // the paint until the cleared jobs' folders are gone.
    bool clearThroughWindow(int repeats)
    {
        QList<double> ms, gone;
        Kinds kinds;
        for (int i = 0; i < repeats; ++i) {
            if (!startShown())
                return false;
            const QStringList cleared = finishedIds();
            ms << clickToPaint([&] { QTest::mouseClick(w->ui->ClearJobsBttn, Qt::LeftButton); },
                               &kinds);
            gone << untilFoldersGone(cleared);
            if (w->jobCount() != jobs - cleared.size() || gone.last() < 0)
                return false;
        }
        const QByteArray what = "Clear finished (" + QByteArray::number(jobs * 4 / 10)
                                + " jobs as the program makes them) through the window";
        report((what + ", click to the next paint (goal <= 1000 ms)").constData(), ms);
        report((what + ", from the paint until their folders are gone").constData(), gone);
        reportKinds("Clear finished, events from the click to the paint", kinds);
        return true;
    }

    // "Remove" chosen in the job menu of the job a third down the queue,
    // clicked as the user does: click to paint, and the events between by
    // kind. A new job takes its place at the end, untimed.
    bool removeThroughWindow(int repeats)
    {
        if (!startShown())
            return false;
        QList<double> ms, gone;
        Kinds kinds;
        for (int i = 0; i < repeats; ++i) {
            const int row = w->jobCount() / 3;
            const QString id = w->jobIds->at(row);
            QMenu *menu = openJobMenu(row);
            QAction *remove = menu ? entry(menu, QStringLiteral("Remove")) : nullptr;
            if (!remove || !remove->isEnabled())
                return false;
            const QPoint at = menu->actionGeometry(remove).center();
            ms << clickToPaint([&] { QTest::mouseClick(menu, Qt::LeftButton, {}, at); }, &kinds);
            gone << untilFoldersGone({id});
            if (w->jobIds->contains(id) || w->jobCount() != jobs - 1 || gone.last() < 0)
                return false;
            w->addJobToQueue(makeJob(home->path(), QStringLiteral("28%1").arg(i, 5, 10, QLatin1Char('0'))));
            settle();
        }
        report("Remove (a job as the program makes it) through the job menu, click to the next "
               "paint (goal <= 1000 ms)",
               ms);
        report("Remove, from the paint until its folder is gone", gone);
        reportKinds("Remove, events from the click to the paint", kinds);
        return true;
    }

    using Steps = QMap<QByteArray, QList<double>>;

    // Times `step` under `name`.
    template<typename Step>
    static void step(Steps *steps, const char *name, Step &&run)
    {
        QElapsedTimer timer;
        timer.start();
        run();
        (*steps)[name] << timer.nsecsElapsed() / 1e6;
    }

    // The steps of "Clear finished" and "Remove", run one by one as their
    // slots run them, then the events to the next paint.
    bool stepsThroughWindow(int repeats)
    {
        Steps clear, remove;
        Kinds clearAfter, removeAfter;
        const auto rest = [&](Steps *steps) {
            step(steps, "4 the column widths", [&] { w->adjustJobColumnWidths(); });
            step(steps, "5 the buttons' rows", [&] { w->rebuildJobRowButtons(); });
            step(steps, "6 the saved copies and the save", [&] {
                w->syncSavedJobLists();
                w->saveJobQueue();
            });
        };
        for (int i = 0; i < repeats; ++i) {
            if (!startShown())
                return false;
            const QStringList cleared = finishedIds();
            QList<bool> finished(w->jobCount());
            for (int row = 0; row < w->jobCount(); ++row)
                finished[row] = w->jobStatus(row).contains(JobFinished);
            step(&clear, "0 the running row", [&] { w->jobRun->followRemoval(finished); });
            step(&clear, "1 the removal (lists, rows, their cell widgets)",
                 [&] { removeJobs(*w, finished); });
            rest(&clear);
            clickToPaint([] {}, &clearAfter);
            untilFoldersGone(cleared);
        }
        if (!startShown())
            return false;
        for (int i = 0; i < repeats; ++i) {
            const int row = w->jobCount() / 3;
            QList<bool> removed(w->jobCount());
            removed[row] = true;
            step(&remove, "0 the running row", [&] { w->jobRun->followRemoval(removed); });
            step(&remove, "1 the removal (lists, rows, their cell widgets)",
                 [&] { w->removeJobEntries(row); });
            rest(&remove);
            clickToPaint([] {}, &removeAfter);
            w->addJobToQueue(makeJob(home->path(), QStringLiteral("27%1").arg(i, 5, 10, QLatin1Char('0'))));
            settle();
        }
        for (const auto &[what, steps, after] :
             {std::tuple("Clear finished, its steps", &clear, &clearAfter),
              std::tuple("Remove, its steps", &remove, &removeAfter)}) {
            reportKinds(what, *steps);
            reportKinds((QByteArray(what) + ", then to the paint").constData(), *after);
        }
        return true;
    }

    int throughWindow(int repeats)
    {
        open();
        const bool measured =
            clearThroughWindow(repeats) && removeThroughWindow(repeats) && stepsThroughWindow(repeats);
        close();
        if (!measured)
            std::fprintf(stderr, "an action through the window did not do what it should\n");
        return measured ? 0 : 1;
    }

    // A queue of `jobs` jobs: finished x264 jobs with argument lists as long
    // as a real job's, and last a copy job of a real clip, which runs again
    // and again.
    int jobEnds(int repeats)
    {
        open();
        storedqueue::Shape shape;
        shape.count = jobs - 1;
        shape.state = JobFinished;
        shape.copyJobs = false;
        shape.fullArguments = true;
        storedqueue::write(home->path(), shape);
        QDir().mkpath(home->path() + QStringLiteral("/out"));
        // A run of its own: its first save proves the store's encoding.
        injectSettingsEncoding({});
        restart();
        const QueuedJob job = makeJob(home->path(), QStringLiteral("2900001"), true);
        QFile::remove(job.input);
        if (testenv::makeClip(job.input, {QStringLiteral("testsrc2=size=64x48:rate=10:duration=1")})
                .isEmpty())
            return 1;
        w->addJobToQueue(job);
        std::printf("store of %d jobs: %lld bytes\n", w->jobCount(),
                    QFileInfo(settingsStorePath()).size());
        w->ui->EnablePreviewCB->setChecked(false);
        w->resize(1000, 700);
        startupwindow::showTabOf(w->ui->JobQueue);
        w->show();
        if (!QTest::qWaitForWindowExposed(w.get()))
            return 1;
        const double first = jobEnd();
        QList<double> ends;
        for (int i = 0; i < 2 * repeats && first >= 0; ++i)
            ends << jobEnd();
        if (first < 0 || ends.contains(-1)) {
            std::fprintf(stderr, "a job did not finish\n");
            return 1;
        }
        std::printf("A job's end at %d jobs, the run's first %8.1f ms (longest block)\n", jobs, first);
        report("A job's end, longest block (goal <= 100 ms)", ends);
        close();
        return 0;
    }
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    testenv::IsolatedHome home;
    TimedApplication app(argc, argv);
    app.detailed = qEnvironmentVariableIsSet("MORVANTIX_BENCH_EVENTS");
    Bench b;
    b.app = &app;
    const QStringList args = app.arguments();
    if (args.size() > 1)
        b.jobs = qMax(10, args.at(1).toInt());
    const int repeats = args.size() > 2 ? qMax(1, args.at(2).toInt()) : 5;
    if (args.contains(QStringLiteral("--job-end")))
        return b.jobEnds(repeats);
    if (args.contains(QStringLiteral("--window")))
        return b.throughWindow(repeats);
    const int code = b.run(repeats);
    const int window = b.throughWindow(repeats);
    return code ? code : window;
}
