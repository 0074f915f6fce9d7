// The job model: job ids, the add and remove contracts that keep every list,
// row, button and saved copy in step, the column widths, and the saved queue
// coming back after a restart.
#include "jobqueuefixture.h"

#include "app/settingshooks.h"
#include "app/settingsread.h"
#include "app/settingsstore.h"
#include "engine/jobpaths.h"
#include "platform/filesystem.h"
#include "platform/paths.h"
#include "queue/jobfolders.h"
#include "queue/jobmodelhooks.h"
#include "queue/jobrun.h"

#include <QHeaderView>
#include <QMap>
#include <QSettings>

#include <algorithm>
#include <atomic>
#include <functional>

using namespace jobqueue;

namespace {
// The per-job list a build after this one adds (jobmodelhooks.h), and its
// entry for a job of a store written without it.
const QString NewestKey = QStringLiteral("note");
const QString NewestEntry = QStringLiteral("(no note)");
} // namespace

class TestJobModel : public QObject, private Session
{
    Q_OBJECT
private:
    QString homePath() const { return home->path(); }
    // Removes `row` as the job table's "Remove" entry does.
    void removeRow(int row)
    {
        w->jobMenuRow = row;
        QVERIFY(call("removeJob"));
    }
    // What every cell of `row` holds, in every column the table has: an
    // item's text, a button's caption.
    QStringList rowCells(int row) const
    {
        const QTableWidget *table = w->ui->JobQueue;
        QStringList cells;
        for (int column = 0; column < table->columnCount(); ++column) {
            if (const QTableWidgetItem *item = table->item(row, column))
                cells << QStringLiteral("item ") + item->text();
            else if (const auto *button = qobject_cast<const QPushButton *>(table->cellWidget(row, column)))
                cells << QStringLiteral("button ") + button->text();
            else
                cells << QString();
        }
        return cells;
    }
    // Every row's cells, by the job of the row.
    QMap<QString, QStringList> cellsByJob() const
    {
        QMap<QString, QStringList> cells;
        for (int row = 0; row < w->jobCount(); ++row)
            cells.insert(w->jobIds->at(row), rowCells(row));
        return cells;
    }
    // Empty when every row holds the cells its job had in `before`;
    // otherwise the first cell that does not, with what it holds.
    QString cellsOfOtherJobs(const QMap<QString, QStringList> &before) const
    {
        for (int row = 0; row < w->jobCount(); ++row) {
            const QString id = w->jobIds->at(row);
            const QStringList cells = rowCells(row);
            const QStringList own = before.value(id);
            for (int column = 0; column < std::max(cells.size(), own.size()); ++column) {
                if (cells.value(column) != own.value(column))
                    return QStringLiteral("row %1 (job %2), column %3 holds \"%4\", its job had \"%5\"")
                        .arg(row)
                        .arg(id)
                        .arg(column)
                        .arg(cells.value(column), own.value(column));
            }
        }
        return QString();
    }
    // The program ends, the store is changed as another hand changes it, and
    // the program starts again, a build that has the newest list when `newer`.
    // Returns the number of the last try the start's read of the store took
    // (0: it took the first; a store it does not find whole it reads again).
    int restartWithStore(const std::function<void(QSettings &)> &change, bool newer = false)
    {
        w.reset();
        {
            QSettings store(QString::fromLatin1(SettingsOrganization),
                            QString::fromLatin1(SettingsApplication));
            change(store);
            store.sync();
        }
        if (newer)
            addTestJobList(NewestKey, NewestEntry);
        std::atomic<int> lastTry{0};
        injectStoreReadStep([&lastTry](int attempt) { lastTry = std::max(lastTry.load(), attempt); });
        w = startupwindow::makeWindow();
        injectStoreReadStep({});
        return lastTry;
    }
    QStringList errorLines() const
    {
        QStringList lines;
        for (const QString &line : startupwindow::logLines(*w)) {
            if (line.startsWith(QLatin1String("Error:")))
                lines << line;
        }
        return lines;
    }

private slots:
    void init() { open(); }
    void cleanup()
    {
        close();
        removeTestJobLists();
    }

    void jobIdForm_data()
    {
        QTest::addColumn<QDateTime>("when");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("id");
        // clang-format off
        QTest::newRow("single, early in the month") << QDateTime(QDate(2024, 5, 3), QTime(9, 5, 7)) << 0 << "0905073";
        QTest::newRow("single, late in the month") << QDateTime(QDate(2024, 5, 28), QTime(21, 45, 0)) << 0 << "21450028";
        QTest::newRow("batch file at position 2") << QDateTime(QDate(2024, 5, 14), QTime(14, 3, 22)) << 2 << "14032216";
        // clang-format on
    }
    void jobIdForm()
    {
        QFETCH(QDateTime, when);
        QFETCH(int, position);
        QFETCH(QString, id);
        QCOMPARE(jobIdBase(when, position), id);
        QCOMPARE(newJobId({}, position, when), id);
    }

    // Two jobs made in the same second never share an id, and so never a
    // folder, script, process log or temporary file.
    void jobIdsMadeInOneSecondDiffer()
    {
        const QDateTime when(QDate(2024, 5, 3), QTime(9, 5, 7));
        const QString first = newJobId({}, 0, when);
        QDir().mkpath(jobFilePath(JobFile::Folder, first));
        const QString second = newJobId({first}, 0, when);
        QCOMPARE(second, QStringLiteral("0905073-2"));
        // Taken by a queued job without a folder yet, or by a folder alone.
        QCOMPARE(newJobId({first, second}, 0, when), QStringLiteral("0905073-3"));
        QDir().mkpath(jobFilePath(JobFile::Folder, QStringLiteral("0905073-3")));
        QCOMPARE(newJobId({first, second}, 0, when), QStringLiteral("0905073-4"));
        QVERIFY(jobFilePath(JobFile::Folder, first) != jobFilePath(JobFile::Folder, second));
        QVERIFY(jobFilePath(JobFile::Script, first) != jobFilePath(JobFile::Script, second));
        QVERIFY(jobFilePath(JobFile::ProcessLog, first) != jobFilePath(JobFile::ProcessLog, second));
        QCOMPARE(jobFilePath(JobFile::Script, second),
                 platform::joinPath(platform::dataFolder(), "\\job-0905073-2\\0905073-2.vpy"));
    }

    void tableHeaderIsFixed()
    {
        QHeaderView *header = w->ui->JobQueue->horizontalHeader();
        QCOMPARE(header->sectionResizeMode(0), QHeaderView::Fixed);
        QVERIFY(!header->sectionsClickable());
        const int widths[] = {79, 85, 80, 101, 101, 101};
        for (int c = 0; c < 6; ++c)
            QCOMPARE(w->ui->JobQueue->columnWidth(c), widths[c]);
    }

    void addedJobRow()
    {
        const QueuedJob job = makeJob(homePath(), QStringLiteral("0905073"));
        w->addJobToQueue(job);
        QCOMPARE(outOfStep(*w), QString());
        QCOMPARE(column(*w, 0), QStringList{job.id});
        QCOMPARE(column(*w, 1), QStringList{JobWaiting});
        QCOMPARE(column(*w, 2), QStringList{QStringLiteral("0%")});
        for (int c = 0; c < 3; ++c)
            QCOMPARE(w->ui->JobQueue->item(0, c)->textAlignment(), int(Qt::AlignCenter));
        const QStringList captions{QStringLiteral("See path"), QStringLiteral("See path"),
                                   QStringLiteral("Open")};
        for (int c = 3; c < 6; ++c)
            QCOMPARE(qobject_cast<QPushButton *>(w->ui->JobQueue->cellWidget(0, c))->text(),
                     captions[c - 3]);
        QCOMPARE(jobDuration(0), job.duration);
        QCOMPARE(jobFrameRate(0), job.frameRate);
        QCOMPARE(stored("vs").toList().value(0).toStringList(), job.vsArgs.toStringList());
    }

    // A sequence of adds and removes (first, middle, last, only) keeps every
    // list, row, button and saved copy in step, here and in the store.
    void addRemoveSequenceStaysInStep()
    {
        QStringList expected;
        auto add = [&](const QString &id) {
            w->addJobToQueue(makeJob(homePath(), id));
            expected << id;
        };
        for (const char *id : {"1000001", "1000002", "1000003", "1000004", "1000005"})
            add(QLatin1String(id));
        QCOMPARE(outOfStep(*w), QString());
        removeRow(2);
        expected.removeAt(2);
        QCOMPARE(outOfStep(*w), QString());
        QCOMPARE(*w->jobIds, expected);
        QTRY_VERIFY(!QFileInfo::exists(jobFilePath(JobFile::Folder, QStringLiteral("1000003"))));
        QVERIFY(QFileInfo::exists(jobFilePath(JobFile::Folder, QStringLiteral("1000004"))));
        removeRow(0);
        expected.removeAt(0);
        add(QStringLiteral("1000006"));
        removeRow(w->jobCount() - 1);
        expected.removeLast();
        QCOMPARE(outOfStep(*w), QString());
        QCOMPARE(*w->jobIds, expected);
        while (w->jobCount() > 0)
            removeRow(0);
        QCOMPARE(outOfStep(*w), QString());
        QVERIFY(stored("jobid").toList().isEmpty());
        // A menu row that names no job removes nothing.
        add(QStringLiteral("1000007"));
        removeRow(5);
        QCOMPARE(*w->jobIds, QStringList{QStringLiteral("1000007")});
        QCOMPARE(outOfStep(*w), QString());
    }

    // After removing row 2 of 5 the buttons of the former rows 3 and 4 carry
    // 2 and 3 and open their own jobs.
    void rowButtonsFollowTheirJobs()
    {
        const QStringList ids = addJobs(*w, homePath(), QStringList(5, JobWaiting));
        removeRow(2);
        QCOMPARE(w->inputPathButtons->at(2)->property("row").toInt(), 2);
        QCOMPARE(w->inputPathButtons->at(3)->property("row").toInt(), 3);
        answer(QMessageBox::Ok);
        w->inputPathButtons->at(3)->click();
        w->outputPathButtons->at(2)->click();
        QCOMPARE(hooks->boxes().size(), 2);
        QCOMPARE(hooks->boxes()[0].title, QStringLiteral("Job %1 input").arg(ids[4]));
        QCOMPARE(hooks->boxes()[0].text, QStringLiteral("Path: \"%1\"").arg(w->jobInputs->at(3)));
        QCOMPARE(hooks->boxes()[1].title, QStringLiteral("Job %1 output").arg(ids[3]));
        w->logsButtons->at(2)->click();
        QCOMPARE(hooks->urls, QList<QUrl>{QUrl::fromLocalFile(jobFilePath(JobFile::Folder, ids[3]))});
    }

    void buttonColumnsNarrowFromTheTenthRow()
    {
        addJobs(*w, homePath(), QStringList(9, JobWaiting));
        QCOMPARE(w->ui->JobQueue->columnWidth(3), 101);
        addJobs(*w, homePath(), {JobWaiting});
        for (int c = 3; c < 6; ++c)
            QCOMPARE(w->ui->JobQueue->columnWidth(c), 95);
        QCOMPARE(w->ui->JobQueue->columnWidth(2), 80);
        removeRow(0);
        for (int c = 3; c < 6; ++c)
            QCOMPARE(w->ui->JobQueue->columnWidth(c), 101);
    }

    // The queue comes back after a restart with its rows, ids and statuses.
    void savedQueueRestoresAfterRestart()
    {
        const QStringList ids =
            addJobs(*w, homePath(), {JobWaiting, JobFinished, JobFailed, JobCanceled});
        w->addJobToQueue(makeJob(homePath(), QStringLiteral("1300000"), true));
        const QStringList allIds = ids + QStringList{QStringLiteral("1300000")};
        const QVariantList videoArgs = w->jobVideoArgs;
        const QStringList inputs = *w->jobInputs;

        restart();
        QCOMPARE(*w->jobIds, allIds);
        QCOMPARE(column(*w, 0), allIds);
        QCOMPARE(column(*w, 1),
                 QStringList({JobWaiting, JobFinished, JobFailed, JobCanceled, JobWaiting}));
        QCOMPARE(column(*w, 2), QStringList({"0%", "100%", "0%", "0%", "0%"}));
        QCOMPARE(w->jobVideoArgs, videoArgs);
        QCOMPARE(*w->jobInputs, inputs);
        QCOMPARE(jobDuration(4), QTime(0, 0, 1));
        QCOMPARE(w->jobVsArgs.at(4).toString(), NoVapourSynth);
        QCOMPARE(outOfStep(*w), QString());
        for (const QString &id : allIds)
            QVERIFY(startupwindow::logLines(*w).contains(
                QStringLiteral("Loaded job %1 from backup successfully.").arg(id)));
        QVERIFY(errorLines().isEmpty());
    }

    // A two-pass job stored by an earlier version (as its second pass, or
    // with statistics in the temporary folder that every job shared) comes
    // back as its own first pass; the other keys are read as before.
    void earlierTwoPassListsRestoreAsTheirOwnFirstPass()
    {
        const QStringList ids = addJobs(*w, homePath(), {JobFinished, JobWaiting});
        const QString temp = platform::tempFolder();
        const QStringList head{"-y", "-i", "-", "-c:v", "libx264", "-b:v", "300k", "-pass"};
        const QStringList nul{"-f", "NULL", "nul"};
        const QVariantList stored{
            QVariant(head + QStringList{"2", "-passlogfile", temp, temp + "/" + ids[0] + ".mkv"}),
            QVariant(head + QStringList{"1", "-passlogfile", temp} + nul)};
        {
            QSettings store(QString::fromLatin1(SettingsOrganization),
                            QString::fromLatin1(SettingsApplication));
            store.setValue(QStringLiteral("arguments"), stored);
            store.sync();
        }
        restart();
        QCOMPARE(*w->jobIds, ids);
        QCOMPARE(column(*w, 1), QStringList({JobFinished, JobWaiting}));
        for (int i = 0; i < 2; ++i) {
            const QStringList own = head + QStringList{"1", "-passlogfile", jobFilePath(JobFile::PassLog, ids[i])} + nul;
            QCOMPARE(w->jobVideoArgs.at(i).toStringList(), own);
        }
        QCOMPARE(outOfStep(*w), QString());
    }

    // A job whose input or script has gone is dropped with its folder; the
    // next job moves up and the store keeps only what is left. From a store
    // read with an error (its lists whole) the job leaves only the window:
    // the store, which is not written, still names it, and its folder stays.
    // So it does from a store that takes no save (read-only): the folder
    // goes only with a save without the job, and once the input is back
    // and the store writable, the next start brings the job back whole.
    void jobWithMissingFilesIsDropped_data()
    {
        QTest::addColumn<bool>("removeInput");
        QTest::addColumn<QString>("store"); // "writable", "damaged", "read-only"
        QTest::newRow("input deleted") << true << "writable";
        QTest::newRow("script deleted") << false << "writable";
        QTest::newRow("input deleted, the store damaged") << true << "damaged";
        QTest::newRow("input gone for one start, the store read-only") << true << "read-only";
    }
    void jobWithMissingFilesIsDropped()
    {
        QFETCH(bool, removeInput);
        QFETCH(QString, store);
        const QStringList ids = addJobs(*w, homePath(), {JobWaiting, JobWaiting});
        const QString input = w->jobInputs->at(0);
        const QString away = input + QStringLiteral(".away");
        QVERIFY(removeInput ? QFile::rename(input, away) : QFile::remove(jobFilePath(JobFile::Script, ids[0])));
        const QString file = settingsStorePath();
        const QFileDevice::Permissions writable = QFile::permissions(file);
        if (store == QLatin1String("damaged"))
            testenv::writeBytes(file, testenv::fileBytes(file) + "[broken\nx=1\n");
        else if (store == QLatin1String("read-only"))
            QVERIFY(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
        const QByteArray before = testenv::fileBytes(file);
        restart();
        QCOMPARE(*w->jobIds, QStringList{ids[1]});
        if (store != QLatin1String("writable")) {
            QVERIFY(QFileInfo::exists(jobFilePath(JobFile::Script, ids[0])));
            QCOMPARE(testenv::fileBytes(file), before);
            if (store == QLatin1String("damaged"))
                return;
            // Both put back: the job comes back whole.
            QVERIFY(QFile::rename(away, input));
            QVERIFY(QFile::setPermissions(file, writable));
            restart();
            QCOMPARE(*w->jobIds, ids);
            QVERIFY(QFileInfo::exists(jobFilePath(JobFile::Script, ids[0])));
            QVERIFY(errorLines().isEmpty());
            QCOMPARE(outOfStep(*w), QString());
            return;
        }
        QCOMPARE(column(*w, 0), QStringList{ids[1]});
        QCOMPARE(w->inputPathButtons->at(0)->property("row").toInt(), 0);
        QCOMPARE(errorLines(),
                 QStringList{QStringLiteral(
                                 "Error: Job %1 automatically removed from job queue because "
                                 "either the source file or VapourSynth script file is missing "
                                 "or does not exist.")
                                 .arg(ids[0])});
        QTRY_VERIFY(!QFileInfo::exists(jobFilePath(JobFile::Folder, ids[0])));
        QVERIFY(QFileInfo::exists(jobFilePath(JobFile::Script, ids[1])));
        QCOMPARE(stored("jobid").toList(), QVariantList{ids[1]});
        QCOMPARE(outOfStep(*w), QString());
    }

    // A store whose queue keys hold lists of different lengths, or that lacks
    // one of the lists every store has held, keeps the jobs that every list
    // describes and drops the rest with an error line. So does one whose
    // list added later (the newest) is shorter than the others.
    void unevenSavedListsKeepCompleteJobs_data()
    {
        QTest::addColumn<QString>("shortKey");
        QTest::addColumn<int>("kept"); // the entries of the list the store keeps; -1: not the key
        const QStringList keys{"arguments", "jobid", "vs", "input", "output", "temp", "audargs",
                               "state", "dur", "fr"};
        for (const QString &key : keys)
            QTest::newRow(qPrintable(key)) << key << 1;
        QTest::newRow("one list empty") << QStringLiteral("input") << 0;
        for (const QString &key : keys)
            QTest::newRow(qPrintable(QStringLiteral("%1 missing").arg(key))) << key << -1;
        QTest::newRow("the newest list") << NewestKey << 1;
    }
    void unevenSavedListsKeepCompleteJobs()
    {
        QFETCH(QString, shortKey);
        QFETCH(int, kept);
        if (shortKey == NewestKey) {
            // A store the build with the newest list wrote.
            close();
            addTestJobList(NewestKey, NewestEntry);
            open();
        }
        const QStringList ids = addJobs(*w, homePath(), {JobWaiting, JobFinished, JobWaiting});
        const QVariantList list = readSetting(shortKey).toList();
        QCOMPARE(list.size(), ids.size());
        // Uneven: the start's read tries it again while it waits for a
        // store being written.
        QVERIFY(restartWithStore([&](QSettings &store) {
                    if (kept < 0)
                        store.remove(shortKey);
                    else
                        store.setValue(shortKey, list.mid(0, kept));
                })
                > 0);
        kept = std::max(kept, 0);

        QCOMPARE(*w->jobIds, ids.mid(0, kept));
        QCOMPARE(outOfStep(*w), QString());
        const QStringList errors = errorLines();
        QCOMPARE(errors.size(), 3 - kept);
        for (const QString &line : errors)
            QVERIFY2(line.endsWith(QLatin1String("saved data is incomplete.")), qPrintable(line));
        if (shortKey != QLatin1String("jobid"))
            QVERIFY(errors.last().contains(ids.last()));
        // The dropped jobs' folders are left alone: nothing says whose they are.
        QVERIFY(QFileInfo::exists(jobFilePath(JobFile::Folder, ids.last())));
    }

    // A store that the build before wrote lacks the list a later build added
    // (the newest, jobmodelhooks.h): it restores every job, each with the
    // list's entry for such a store, the store then holds it for every job
    // (the restore's save), and a job added gets it too. It holds a queue:
    // the folder of a job removed just before the build before ended goes.
    // A store that holds the list gives each job its own entry.
    void aStoreWithoutTheNewestListRestoresEveryJob_data()
    {
        QTest::addColumn<QVariantList>("newest"); // as the store holds it; empty: not at all
        QTest::newRow("written by the build before") << QVariantList();
        QTest::newRow("written with the newest list") << QVariantList{"one", "two", "three"};
    }
    void aStoreWithoutTheNewestListRestoresEveryJob()
    {
        QFETCH(QVariantList, newest);
        QStringList ids = addJobs(*w, homePath(), {JobWaiting, JobFinished, JobCanceled, JobWaiting});
        // Its folder waits for the event loop, which the build before ends without.
        removeRow(3);
        const QString removed = ids.takeLast();
        QVERIFY(QFileInfo::exists(jobFilePath(JobFile::Folder, removed)));
        const int lastTry = restartWithStore(
            [&](QSettings &store) {
                if (!newest.isEmpty())
                    store.setValue(NewestKey, newest);
            },
            true);
        // Whole at the first try: not a store being written.
        QCOMPARE(lastTry, 0);
        const QVariantList entries =
            newest.isEmpty() ? QVariantList{NewestEntry, NewestEntry, NewestEntry} : newest;

        QCOMPARE(*w->jobIds, ids);
        QCOMPARE(column(*w, 1), QStringList({JobWaiting, JobFinished, JobCanceled}));
        QVERIFY2(errorLines().isEmpty(), qPrintable(errorLines().join(QLatin1Char('\n'))));
        QCOMPARE(outOfStep(*w), QString());
        QCOMPARE(testJobListEntries(NewestKey), entries);
        const ParsedSettings file = parseSettingsBytes(testenv::fileBytes(platform::linkedFile(settingsStorePath())));
        QCOMPARE(file.values.value(NewestKey).toList(), entries);
        QCOMPARE(file.values.value(QStringLiteral("jobid")).toList(), texts(ids));
        QTRY_VERIFY(!QFileInfo::exists(jobFilePath(JobFile::Folder, removed)));

        w->addJobToQueue(makeJob(homePath(), QStringLiteral("1300000")));
        QCOMPARE(testJobListEntries(NewestKey), entries + QVariantList{NewestEntry});
        QCOMPARE(readSetting(NewestKey).toList(), entries + QVariantList{NewestEntry});
    }

    // Ids saved by older builds may repeat: dropping or removing one of two
    // such jobs keeps the folder that the other still uses.
    void sharedFolderOutlivesOneOfItsJobs()
    {
        const QString id = QStringLiteral("0905073");
        w->addJobToQueue(makeJob(homePath(), id));
        QueuedJob twin = makeJob(homePath(), id);
        twin.input = writeFile(homePath() + QStringLiteral("/in/twin.mkv"));
        w->addJobToQueue(twin);
        QFile::remove(w->jobInputs->at(0));
        restart();
        QCOMPARE(w->jobCount(), 1);
        QVERIFY(QFileInfo::exists(jobFilePath(JobFile::Script, id)));
        w->addJobToQueue(makeJob(homePath(), QStringLiteral("1000001")));
        removeRow(1);
        QVERIFY(QFileInfo::exists(jobFilePath(JobFile::Script, id)));
        removeRow(0);
        QTRY_VERIFY(!QFileInfo::exists(jobFilePath(JobFile::Folder, id)));
    }

    // Every job keeps its own duration and frame rate (the process-wide
    // lists) through a removal of one job, a batch's removal, the restore's
    // load and its drops: each job here has its own.
    void eachJobKeepsItsOwnTiming_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QList<int>>("kept");
        QTest::newRow("Remove") << "removeJob" << QList<int>{0, 2, 3, 4};
        QTest::newRow("Clear finished") << "clearFinished" << QList<int>{1, 3, 4};
        QTest::newRow("the restore's load") << "restart" << QList<int>{0, 1, 2, 3, 4};
        QTest::newRow("the restore's drop of a job without its source") << "drop" << QList<int>{0, 1, 3, 4};
        QTest::newRow("the restore's drop of what not every list holds") << "uneven" << QList<int>{0, 1, 2};
    }
    void eachJobKeepsItsOwnTiming()
    {
        QFETCH(QString, action);
        QFETCH(QList<int>, kept);
        const QStringList statuses{JobFinished, JobWaiting, JobFinished, JobWaiting, JobWaiting};
        QStringList ids;
        for (int i = 0; i < statuses.size(); ++i) {
            QueuedJob job = makeJob(homePath(), QStringLiteral("14000%1").arg(10 + i));
            job.state = statuses.at(i);
            job.duration = QTime(0, 0, i + 1);
            job.frameRate = QString::number(20 + i);
            w->addJobToQueue(job);
            ids << job.id;
        }
        if (action == QLatin1String("removeJob")) {
            removeRow(1);
        } else if (action == QLatin1String("clearFinished")) {
            QVERIFY(call("clearFinished"));
        } else {
            if (action == QLatin1String("drop"))
                QVERIFY(QFile::remove(w->jobInputs->at(2)));
            if (action == QLatin1String("uneven"))
                writeSetting(QStringLiteral("temp"), readSetting(QStringLiteral("temp")).toList().mid(0, 3));
            restart();
        }
        QStringList keptIds;
        for (int i : kept)
            keptIds << ids.at(i);
        QCOMPARE(*w->jobIds, keptIds);
        QCOMPARE(outOfStep(*w), QString());
        for (int row = 0; row < kept.size(); ++row) {
            QCOMPARE(jobDuration(row), Duration(QTime(0, 0, kept.at(row) + 1)));
            QCOMPARE(jobFrameRate(row), QString::number(20 + kept.at(row)));
        }
    }

    // Every cell of a row belongs to the job of that row after "Remove",
    // "Clear finished", "Clear" and the restore's drop, in every column the
    // table has: its id, status and progress, its buttons (which carry the
    // row), and a text column more, as the table may grow one (here added
    // to the table, a cell per row naming its job; the restore makes a
    // window whose table has its own columns only). The rows that go leave
    // gaps, with the first row gone or staying.
    void everyCellStaysWithItsJob_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("statuses");
        QTest::addColumn<QList<int>>("kept");
        const QStringList statuses{JobFinished, JobWaiting, JobFinished, JobPaused,
                                   JobFinished, JobWaiting, JobFailed, JobFinished};
        QTest::newRow("Remove") << "removeJob" << statuses << QList<int>{0, 1, 3, 4, 5, 6, 7};
        QTest::newRow("Clear finished") << "clearFinished" << statuses << QList<int>{1, 3, 5, 6};
        QTest::newRow("Clear finished, the first row stays")
            << "clearFinished" << QStringList{JobWaiting, JobFinished, JobWaiting, JobFinished}
            << QList<int>{0, 2};
        QTest::newRow("Clear") << "clearBttn" << statuses << QList<int>{3};
        QTest::newRow("the restore's drop") << "restore" << statuses << QList<int>{0, 1, 3, 5, 6, 7};
    }
    void everyCellStaysWithItsJob()
    {
        QFETCH(QString, action);
        QFETCH(QStringList, statuses);
        QFETCH(QList<int>, kept);
        const QStringList ids = addJobs(*w, homePath(), statuses);
        if (action == QLatin1String("restore")) {
            // The cells as the restore shows them.
            restart();
            const QMap<QString, QStringList> before = cellsByJob();
            QVERIFY(QFile::remove(w->jobInputs->at(2)));
            QVERIFY(QFile::remove(jobFilePath(JobFile::Script, ids.at(4))));
            restart();
            QCOMPARE(cellsOfOtherJobs(before), QString());
        } else {
            QTableWidget *table = w->ui->JobQueue;
            const int added = table->columnCount();
            table->setColumnCount(added + 1);
            for (int row = 0; row < w->jobCount(); ++row)
                table->setItem(row, added, new QTableWidgetItem(QStringLiteral("own text of ") + ids.at(row)));
            const QMap<QString, QStringList> before = cellsByJob();
            // The paused job, where there is one, is the one under way.
            if (const int paused = statuses.indexOf(JobPaused); paused >= 0) {
                w->jobRun->setRow(paused);
                w->jobRun->enter(JobRun::Phase::VideoPass);
            }
            answer(QMessageBox::Yes);
            w->jobMenuRow = 2;
            QVERIFY(call(action.toLatin1().constData()));
            QCOMPARE(cellsOfOtherJobs(before), QString());
        }
        QStringList keptIds;
        for (int i : kept)
            keptIds << ids.at(i);
        QCOMPARE(*w->jobIds, keptIds);
        QCOMPARE(w->ui->JobQueue->rowCount(), kept.size());
        QCOMPARE(outOfStep(*w), QString());
    }

    // A job folder that is a link (to a folder of the user's that holds
    // files named as the job's own) is never entered: "Remove", "Clear
    // finished" and the restore's drop of a job whose source has gone take
    // the job out of the queue and leave the link and every file behind it,
    // and put none there (no mark of a folder to go).
    void aLinkedJobFolderIsNeverEntered_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("Remove") << "removeJob";
        QTest::newRow("Clear finished") << "clearFinished";
        QTest::newRow("the restore's drop") << "restore";
    }
    void aLinkedJobFolderIsNeverEntered()
    {
        QFETCH(QString, action);
        const QStringList ids = addJobs(*w, homePath(), {JobFinished, JobWaiting});
        const QString id = ids.first();
        const QString folder = jobFilePath(JobFile::Folder, id);
        const QString own = homePath() + QStringLiteral("/own");
        QStringList files;
        for (JobFile file : {JobFile::Script, JobFile::ProcessLog})
            files << writeFile(own + QLatin1Char('/') + QFileInfo(jobFilePath(file, id)).fileName(), "the user's");
        files << writeFile(own + QStringLiteral("/%1-pass-0.log").arg(id), "the user's");
        files << writeFile(own + QStringLiteral("/x265.log"), "the user's");
        QVERIFY(QDir(folder).removeRecursively());
        QVERIFY(QFile::link(own, folder));
        if (action == QLatin1String("restore")) {
            QVERIFY(QFile::remove(w->jobInputs->at(0)));
            restart();
        } else {
            w->jobMenuRow = 0;
            QVERIFY(call(action.toLatin1().constData()));
        }
        QCOMPARE(*w->jobIds, QStringList{ids.at(1)});
        QVERIFY(QFileInfo(folder).isSymLink());
        QStringList names;
        for (const QString &file : files) {
            QVERIFY2(QFileInfo(file).isFile(), qPrintable(file));
            names << QFileInfo(file).fileName();
        }
        names.sort();
        QCOMPARE(QDir(own).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name), names);
    }

    // A stored id that names a path never leads a removal outside the data folder.
    void storedIdCannotReachOutside()
    {
        const QString outside = writeFile(homePath() + QStringLiteral("/precious/keep.txt"));
        // With "job-.." present the path below resolves to the home folder's "precious".
        QDir().mkpath(platform::joinPath(platform::dataFolder(), "\\job-.."));
        const QString id = QStringLiteral("../../../../../precious");
        // Such an id names no job folder at all.
        QCOMPARE(jobFilePath(JobFile::Folder, id), QString());
        writeSetting(QStringLiteral("jobid"), QVariantList{id});
        writeSetting(QStringLiteral("input"), QVariantList{QStringLiteral("/nonexistent/in.mkv")});
        for (const char *key : {"output", "temp", "state", "fr"})
            writeSetting(QLatin1String(key), QVariantList{QStringLiteral("x")});
        for (const char *key : {"arguments", "vs", "audargs"})
            writeSetting(QLatin1String(key), QVariantList{QStringList{QStringLiteral("x")}});
        writeSetting(QStringLiteral("dur"), QVariantList{QTime(0, 0, 1)});
        restart();
        QCOMPARE(w->jobCount(), 0);
        QVERIFY(QFileInfo::exists(outside));
    }

    // A saved queue holds only ids of the program's own form; any other id
    // (a damaged or edited store) drops its job with a red line, and no file
    // that such an id would name is touched.
    void restoreTakesOnlyTheProgramsOwnIds_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("taken");
        // clang-format off
        QTest::newRow("plain") << "0905073" << true;
        QTest::newRow("with the suffix of a second job") << "0905073-2" << true;
        QTest::newRow("parent folders") << "../../precious" << false;
        QTest::newRow("Windows separators") << "..\\..\\precious" << false;
        QTest::newRow("a name") << "precious" << false;
        QTest::newRow("trailing line break") << "0905073\n" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("suffix without a number") << "0905073-" << false;
        QTest::newRow("two suffixes") << "0905073-2-3" << false;
        // clang-format on
    }
    void restoreTakesOnlyTheProgramsOwnIds()
    {
        QFETCH(QString, id);
        QFETCH(bool, taken);
        w->addJobToQueue(makeJob(homePath(), QStringLiteral("1200010")));
        w->addJobToQueue(makeJob(homePath(), QStringLiteral("1200011")));
        // The script where the raw id puts it, so that only the id's form
        // can drop the job.
        writeFile(platform::dataFolder() + QStringLiteral("/job-%1/%1.vpy").arg(id), "clip = None\n");
        // The files the raw id would name for its temporary video and source index.
        QDir().mkpath(platform::tempFolder());
        const QString temp = platform::tempFolder() + QLatin1Char('/') + id;
        const QStringList precious{writeFile(temp + QStringLiteral(".mkv"), "keep"),
                                   writeFile(temp + QStringLiteral(".lwi"), "keep")};
        writeSetting(QStringLiteral("jobid"), QVariantList{id, QStringLiteral("1200011")});
        restart();
        const QStringList expected = taken ? QStringList{id, QStringLiteral("1200011")}
                                           : QStringList{QStringLiteral("1200011")};
        QCOMPARE(*w->jobIds, expected);
        QCOMPARE(errorLines().filter(QStringLiteral("Error: A saved job with the invalid ID \"")).size(),
                 taken ? 0 : 1);
        QCOMPARE(jobqueue::outOfStep(*w), QString());
        QCOMPARE(stored("jobid").toList(), texts(expected));
        for (const QString &file : precious) {
            QFile kept(file);
            QVERIFY2(kept.open(QIODevice::ReadOnly) && kept.readAll() == "keep", qPrintable(file));
        }
    }

    void statusOfMissingRowIsEmpty()
    {
        addJobs(*w, homePath(), {JobFinished});
        QCOMPARE(w->jobStatus(0), JobFinished);
        QCOMPARE(w->jobStatus(1), QString());
        QCOMPARE(w->jobStatus(-1), QString());
        w->setJobStatus(3, JobActive); // no such row: nothing happens
        QCOMPARE(w->ui->JobQueue->rowCount(), 1);
    }

    void copyJobTest_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("copy");
        QTest::newRow("copy") << QStringList{"-i", "a.mkv", "-c:v", "copy", "o.mkv"} << true;
        QTest::newRow("encode") << QStringList{"-i", "-", "-c:v", "libx265", "o.mkv"} << false;
        QTest::newRow("audio copy only") << QStringList{"-c:a", "copy"} << false;
    }
    void copyJobTest()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, copy);
        QCOMPARE(isCopyJob(args), copy);
    }
};

QTEST_MAIN(TestJobModel)
#include "tst_jobmodel.moc"
