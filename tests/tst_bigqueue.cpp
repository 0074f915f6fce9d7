// A queue of 10,000 jobs, restored from a store written in the program's own
// format, with the Jobs tab shown: every queue action works on it, each in a
// fraction of a second, and the table still paints with every row's buttons
// in place and pointing at their own job, and every row's cells (in every
// column, one more text column too) those of its own job.
#include "jobqueuefixture.h"
#include "storedqueue.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPixmap>

using namespace jobqueue;

namespace {
constexpr int kJobs = 10000;
// Loose: the exact figures are printed by bench/bench_bigqueue.
constexpr qint64 kActionLimitMs = 3000;

} // namespace

class TestBigQueue : public QObject, private Session
{
    Q_OBJECT
private:
    QTableWidget *table() const { return w->ui->JobQueue; }

    // Restarts on a stored queue of kJobs copy jobs; every 1,000th job from
    // the first is stored "Finished".
    void restoreBigQueue()
    {
        storedqueue::Shape shape;
        shape.count = kJobs;
        shape.finishedStride = 1000;
        storedqueue::write(home->path(), shape);
        QElapsedTimer timer;
        timer.start();
        restart();
        qInfo("restore of %d jobs: %lld ms", kJobs, timer.elapsed());
        w->resize(1000, 700);
        startupwindow::showTabOf(table());
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QCOMPARE(w->jobCount(), kJobs);
    }

    // A real paint of the whole window, while buttons that were replaced or
    // removed may still wait for their deferred deletion.
    void paintNow()
    {
        const QPixmap shot = w->grab();
        QVERIFY(!shot.isNull());
        if (table()->rowCount() == 0)
            return;
        const QRect viewport = table()->viewport()->rect();
        const int top = table()->rowAt(viewport.top());
        QVERIFY(top >= 0);
        for (int column = 3; column <= 5; ++column) {
            QWidget *button = table()->cellWidget(top, column);
            QVERIFY(button);
            QVERIFY(button->isVisible());
            QCOMPARE(button->geometry(), table()->visualRect(table()->model()->index(top, column)));
        }
        QCoreApplication::processEvents();
    }

    template<typename Action>
    void timed(const char *what, Action action)
    {
        QElapsedTimer timer;
        timer.start();
        action();
        const qint64 ms = timer.elapsed();
        qInfo("%s at %d rows: %lld ms", what, kJobs, ms);
        QVERIFY2(ms < kActionLimitMs, what);
    }

    // A text column more, as the table may grow one: a cell per row naming
    // its job.
    int addOwnTextColumn()
    {
        const int added = table()->columnCount();
        table()->setColumnCount(added + 1);
        for (int row = 0; row < table()->rowCount(); ++row)
            table()->setItem(row, added, new QTableWidgetItem(ownText(w->jobIds->at(row))));
        return added;
    }
    static QString ownText(const QString &id) { return QStringLiteral("own text of ") + id; }

    // Empty when every row's status cell is its job's stored status and its
    // cell of column `added` names its job (a row added since has none);
    // otherwise the first row that holds another job's.
    QString cellsOfOtherJobs(int added) const
    {
        for (int row = 0; row < w->jobCount(); ++row) {
            const QTableWidgetItem *own = table()->item(row, added);
            if (w->jobStatus(row) != w->jobStates->at(row)
                || (own && own->text() != ownText(w->jobIds->at(row))))
                return QStringLiteral("row %1 (job %2) holds \"%3\" and \"%4\"")
                    .arg(row)
                    .arg(w->jobIds->at(row), w->jobStatus(row), own ? own->text() : QString());
        }
        return QString();
    }

    // The input button of `row` opens the box of its own job.
    void checkButtonOf(int row)
    {
        clearRecordedMessageBoxes();
        w->inputPathButtons->at(row)->click();
        QCOMPARE(hooks->boxes().size(), 1);
        QCOMPARE(hooks->boxes().first().title, QStringLiteral("Job %1 input").arg(w->jobIds->at(row)));
    }

private slots:
    void init() { open(); }
    void cleanup() { close(); }

    void everyActionOnTenThousandRows()
    {
        restoreBigQueue();
        const int added = addOwnTextColumn();
        paintNow();

        timed("Clear finished", [&] { QVERIFY(call("clearFinished")); });
        QCOMPARE(w->jobCount(), kJobs - kJobs / 1000);
        paintNow();
        QCOMPARE(outOfStep(*w), QString());
        QCOMPARE(cellsOfOtherJobs(added), QString());
        checkButtonOf(w->jobCount() - 1);

        w->jobMenuRow = 1234;
        const QString removed = w->jobIds->at(1234);
        timed("Remove", [&] { QVERIFY(call("removeJob")); });
        QVERIFY(!w->jobIds->contains(removed));
        paintNow();
        QCOMPARE(outOfStep(*w), QString());
        QCOMPARE(cellsOfOtherJobs(added), QString());
        checkButtonOf(1234);
        checkButtonOf(5000);

        w->setJobStatus(20, JobFailed);
        (*w->jobStates)[20] = JobFailed;
        w->jobMenuRow = 20;
        timed("Reset", [&] { QVERIFY(call("resetJob")); });
        QCOMPARE(w->jobStatus(20), JobWaiting);
        paintNow();

        const int before = w->jobCount();
        timed("Add", [&] { w->addJobToQueue(makeJob(home->path(), QStringLiteral("2999999"))); });
        QCOMPARE(w->jobCount(), before + 1);
        paintNow();
        QCOMPARE(outOfStep(*w), QString());
        QCOMPARE(cellsOfOtherJobs(added), QString());
        checkButtonOf(before);

        answer(QMessageBox::Yes);
        timed("Cancel all", [&] { QVERIFY(call("cancelAllClick")); });
        QCOMPARE(w->jobStatus(before), JobCanceled);
        paintNow();

        timed("Clear all", [&] { QVERIFY(call("clearBttn")); });
        QCOMPARE(w->jobCount(), 0);
        paintNow();
        QCOMPARE(outOfStep(*w), QString());
    }
};

QTEST_MAIN(TestBigQueue)
#include "tst_bigqueue.moc"
