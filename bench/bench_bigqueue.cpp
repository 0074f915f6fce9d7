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
//   bench_bigqueue [JOBS] [REPEATS] [--job-end]   (--job-end: only the end of a job)
#include "benchstats.h"

#include "jobqueuefixture.h"
#include "storedqueue.h"

#include "app/settingsstore.h"
#include "engine/ffloader.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace jobqueue;

namespace {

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
    QApplication app(argc, argv);
    Bench b;
    const QStringList args = app.arguments();
    if (args.size() > 1)
        b.jobs = qMax(10, args.at(1).toInt());
    const int repeats = args.size() > 2 ? qMax(1, args.at(2).toInt()) : 5;
    return args.contains(QStringLiteral("--job-end")) ? b.jobEnds(repeats) : b.run(repeats);
}
