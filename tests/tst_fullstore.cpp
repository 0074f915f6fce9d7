// The settings store and the job folders on a small disk that fills up:
// a save that cannot be written whole leaves the store as it was and says so
// once, in red; "Add job" refuses a job that cannot be kept and leaves
// nothing of it behind; every job that was added comes back after a
// restart. A save keeps the store's link, mode and owner and writes only
// the store's own keys; closing the window saves what refused saves held, or
// asks before it is lost. And the start-up removes only what it left itself:
// the folder of a job that this store never came to hold (never one that
// holds a user's file or is a mount point), and the copies a cut save left.
//
// The disk is a tmpfs of its own, mounted in the test's private home (root
// only; the tests that need it skip where mounting is not permitted) and
// unmounted when the test ends; so are the mounts on job folders.
#include "jobcreationfixture.h"
#include "queuerunfixture.h"
#include "storedqueue.h"
#include "storetoucher.h"

#include "app/settingsfile.h"
#include "app/settingshooks.h"
#include "app/settingsproof.h"
#include "app/settingsread.h"
#include "platform/filesystem.h"
#include "queue/jobfolders.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QTextBlock>
#include <QTextEdit>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sys/mount.h>
#include <sys/stat.h>
#include <thread>
#include <tuple>
#include <unistd.h>

using namespace jobcreation;

namespace {

const QString SaveFailedText = QStringLiteral("could not be saved");

// A tmpfs of `bytes` at `path`, unmounted by the destructor.
class SmallDisk : public testenv::Mount
{
public:
    SmallDisk(const QString &path, qint64 bytes)
        : testenv::Mount(QString(), made(path), bytes)
        , m_path(path)
    {
    }

    // Fills the disk with a file of its own, then gives back `freeBytes`
    // (whole pages: what tmpfs hands out).
    bool leaveFree(qint64 freeBytes)
    {
        const QString filler = m_path + QStringLiteral("/filler");
        QFile::remove(filler);
        QFile file(filler);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return false;
        const QByteArray page(4096, 'f');
        while (file.write(page) == page.size()) {
        }
        const qint64 pages = (freeBytes + 4095) / 4096;
        return file.resize(std::max<qint64>(0, file.size() - file.size() % 4096 - pages * 4096));
    }
    // Room again: the filler goes.
    void free() { QFile::remove(m_path + QStringLiteral("/filler")); }

private:
    static QString made(const QString &path)
    {
        QDir().mkpath(path);
        return path;
    }
    QString m_path;
};

// The names in a folder, sorted (hidden ones too).
QStringList namesIn(const QString &folder)
{
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    names.sort();
    return names;
}

// The two queues of the kill test: 1,000 jobs "Waiting", or 999 "Failed".
QList<QPair<QString, QVariant>> killTestQueue(const QString &home, int jobs)
{
    storedqueue::Shape shape;
    shape.count = jobs;
    shape.state = jobs == 1000 ? JobWaiting : JobFailed;
    return storedqueue::keys(home, shape);
}

// Empty when the store's file holds one of the two queues of the kill test
// whole, in all ten keys; otherwise what is wrong with it.
QString wholeQueueIn(const QString &home, const QString &store)
{
    const QSettings file(store, QSettings::IniFormat);
    if (file.status() != QSettings::NoError)
        return QStringLiteral("the store does not parse");
    const int jobs = int(file.value(QStringLiteral("jobid")).toList().size());
    if (jobs != 1000 && jobs != 999)
        return QStringLiteral("%1 job ids").arg(jobs);
    for (const auto &entry : killTestQueue(home, jobs)) {
        if (file.value(entry.first).toList() != entry.second.toList())
            return QStringLiteral("key %1 is not that of the queue of %2 jobs").arg(entry.first).arg(jobs);
    }
    return QString();
}

using testenv::fileBytes;

QString storePath()
{
    return settingsStorePath();
}

// The texts of the user log written in red.
QStringList redLogLines(const Morvantix &w)
{
    QStringList lines;
    for (QTextBlock block = w.ui->LogsOutRTxtBox->document()->begin(); block.isValid();
         block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.charFormat().foreground().color() == QColor(Qt::red))
                lines << fragment.text();
        }
    }
    return lines;
}

int linesWith(const QStringList &lines, const QString &text)
{
    return int(std::count_if(lines.cbegin(), lines.cend(),
                             [&](const QString &line) { return line.contains(text); }));
}

// A fresh read of the store's file by QSettings (a copy under a name it
// never read).
QVariant storedValue(const QString &key)
{
    static int copies = 0;
    const QString copy = QDir::tempPath() + QStringLiteral("/fullstore-%1-%2.conf").arg(::getpid()).arg(++copies);
    QFile::remove(copy);
    QFile::copy(platform::linkedFile(storePath()), copy);
    const QVariant value = QSettings(copy, QSettings::IniFormat).value(key);
    QFile::remove(copy);
    return value;
}

QStringList storedIds()
{
    QStringList ids;
    for (const QVariant &id : storedValue(QStringLiteral("jobid")).toList())
        ids << id.toString();
    return ids;
}

// Empty when the store's file holds exactly what the window holds: each
// queue key as its saved copy, and each preference as its control shows it
// (a key the file lacks counts as its default); otherwise what differs.
QString storeAndWindowDiffer(const Morvantix &w)
{
    const ParsedSettings file = parseSettingsBytes(fileBytes(platform::linkedFile(storePath())));
    if (!file.made || file.withError)
        return QStringLiteral("the store does not parse");
    for (const auto &entry : savedQueueValues(w)) {
        if (!sameReadBack(file.values.value(entry.first), entry.second))
            return QStringLiteral("the store's \"%1\" is not the window's").arg(entry.first);
    }
    const MainWindowUi *ui = w.ui;
    // clang-format off
    const QList<std::tuple<const char *, QVariant, QVariant>> preferences{
        {"delsource", false, ui->AutoDelSourceCB->isChecked()}, {"errormsg", true, ui->ErrorMessageCB->isChecked()},
        {"updateopt", true, ui->UpdateOptCB->isChecked()},      {"genout", false, ui->GenerateOutCB->isChecked()},
        {"nextjob", true, ui->NotificationCB->isChecked()},     {"jobs", true, ui->JobsCB->isChecked()},
        {"fps", true, ui->FPSCB->isChecked()},                  {"bitrate", true, ui->BitrateCB->isChecked()},
        {"timeleft", true, ui->TimeLeftCB->isChecked()},        {"timer", true, ui->TimeElapsedCB->isChecked()},
        {"percent", true, ui->PercentageCB->isChecked()},       {"dgpu", false, ui->MultiGPUGB->isChecked()},
        {"gpu1", 0, ui->GPU1IDNUD->value()},                    {"gpu2", 1, ui->GPU2IDNUD->value()},
        {"threads", false, ui->LimitThreadsCB->isChecked()},    {"preview", true, ui->EnablePreviewCB->isChecked()}};
    // clang-format on
    for (const auto &[key, otherwise, shown] : preferences) {
        const QVariant stored = file.values.value(QLatin1String(key), otherwise);
        if (stored.toString() != shown.toString())
            return QStringLiteral("the store's \"%1\" is %2, the window's %3").arg(QLatin1String(key), stored.toString(), shown.toString());
    }
    return QString();
}

void compareStoreWithWindow(const Morvantix &w)
{
    QCOMPARE(storeAndWindowDiffer(w), QString());
}

// What a refused save of each kind says until when saves are refused.
QString refusedUntil(const QString &how)
{
    if (how == QLatin1String("read-only"))
        return QStringLiteral("while the file is read-only");
    if (how == QLatin1String("damaged"))
        return QStringLiteral("mend the file or move it");
    if (how == QLatin1String("folder"))
        return QStringLiteral("no permission to write in the folder");
    if (how == QLatin1String("read-only mount"))
        return QStringLiteral("while the file system it is on is read-only");
    if (how == QLatin1String("folder in place"))
        return QStringLiteral("remove or rename the folder \"%1\"").arg(QDir::toNativeSeparators(storePath()));
    return QStringLiteral("until the disk has room again");
}

} // namespace

class TestFullStore : public QObject, private Fixture
{
    Q_OBJECT
private:
    std::unique_ptr<SmallDisk> disk;
    // The store's folder bound on itself, read-only.
    std::unique_ptr<testenv::Mount> readOnlyMount;
    QString sourcePath;
    bool probed = false;

    // A private home whose settings folder and data folder are on a small
    // disk of their own, the source probed and the plain form set; false
    // where the disk cannot be mounted (the test is then skipped).
    bool openOnSmallDisk()
    {
        home = std::make_unique<testenv::IsolatedHome>();
        const QString root = home->path() + QStringLiteral("/disk");
        disk = std::make_unique<SmallDisk>(root, 1024 * 1024);
        if (!disk->mounted())
            return false;
        // The settings folder and the data folder both live on it.
        QDir(home->path()).rmdir(QStringLiteral(".config"));
        QDir().mkpath(root + QStringLiteral("/config"));
        QDir().mkpath(root + QStringLiteral("/AppData"));
        QFile::link(root + QStringLiteral("/config"), home->path() + QStringLiteral("/.config"));
        QFile::link(root + QStringLiteral("/AppData"), home->path() + QStringLiteral("/AppData"));
        hooks = std::make_unique<startupwindow::Hooks>();
        writeSetting(QStringLiteral("updateopt"), false);
        w = startupwindow::makeWindow();
        probefixture::stageProbeTool();
        hooks->answer = {};
        QDir().mkpath(home->path() + QStringLiteral("/in"));
        sourcePath = makeSource(home->path() + QStringLiteral("/in/source.mkv"));
        probed = !sourcePath.isEmpty() && probe(sourcePath);
        plainForm();
        clearRecordedMessageBoxes();
        return true;
    }

    // Adds jobs through "Add job", each with an output of its own.
    void addJobs(int count)
    {
        for (int i = 0; i < count; ++i) {
            w->ui->SaveOutTxtBox->setText(outputBase() + QString::number(w->jobCount()));
            addJob();
        }
    }

    // A window whose store can be made to refuse saves as `how` says (the
    // small disk for "full"); false where that cannot be made here.
    bool openFor(const QString &how)
    {
        if (how == QLatin1String("full"))
            return openOnSmallDisk();
        open();
        return true;
    }
    // A window for `how` (openFor) whose form holds a source of the
    // private home, probed (`probed`), and is set plain; false where that
    // window cannot be made here.
    bool openWithSource(const QString &how)
    {
        if (!openFor(how))
            return false;
        QDir().mkpath(home->path() + QStringLiteral("/in"));
        sourcePath = makeSource(home->path() + QStringLiteral("/in/source.mkv"));
        probed = !sourcePath.isEmpty() && probe(sourcePath);
        plainForm();
        return true;
    }
    // From now on saves of the store are refused as `how` says: "read-only"
    // (the file's mode), "damaged" (a section header without its "]" after
    // its last line, found by the start of a new window, as only a start
    // reads the file), "folder" (its folder takes no new file), "folder in
    // place" (the file gone, a folder of its name there), "full"
    // (`freeBytes` left on the small disk). False when that cannot be made
    // here.
    bool refuseSaves(const QString &how, qint64 freeBytes = 0)
    {
        const QString file = platform::linkedFile(storePath());
        if (how == QLatin1String("read-only"))
            return QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
        if (how == QLatin1String("damaged")) {
            jobqueue::writeFile(file, fileBytes(file) + "[broken\nx=1\n");
            restart();
            return !settingsStoreReadable();
        }
        if (how == QLatin1String("folder")) {
            readOnly = std::make_unique<testenv::ReadOnlyFolder>(QFileInfo(file).absolutePath());
            return readOnly->isLocked();
        }
        if (how == QLatin1String("folder in place"))
            return QFile::remove(file) && QDir().mkdir(file);
        if (how == QLatin1String("read-only mount")) {
            const QString folder = QFileInfo(file).absolutePath();
            readOnlyMount = std::make_unique<testenv::Mount>(folder, folder);
            return readOnlyMount->mounted()
                   && ::mount(nullptr, QFile::encodeName(folder).constData(), nullptr,
                              MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr)
                          == 0;
        }
        return disk->leaveFree(freeBytes);
    }
    // Saves are taken again (a damaged store is mended; the run still holds
    // it damaged).
    void allowSaves(const QString &how)
    {
        const QString file = platform::linkedFile(storePath());
        if (how == QLatin1String("read-only"))
            QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
        else if (how == QLatin1String("damaged"))
            jobqueue::writeFile(file, fileBytes(file).replace("[broken\nx=1\n", ""));
        else if (how == QLatin1String("folder"))
            readOnly.reset();
        else if (how == QLatin1String("folder in place"))
            QDir().rmdir(file);
        else if (how == QLatin1String("read-only mount"))
            readOnlyMount.reset();
        else
            disk->free();
    }
    // The jobs of a queue as the job model adds them, saved.
    QStringList queueJobs(const QStringList &states)
    {
        return jobqueue::addJobs(*w, home->path(), states);
    }

private slots:
    void cleanup()
    {
        w.reset();
        hooks.reset();
        readOnly.reset();
        readOnlyMount.reset();
        disk.reset();
        home.reset();
        setMessageBoxAnswerer({});
        injectSettingsEncoding({});
    }

    // A save on a full disk (nothing free: it fails before the first byte)
    // or a nearly full one (it runs out of room part way): the store keeps
    // its last copy byte for byte, one red line says so, and after a
    // restart every job and preference is there.
    void aSaveThatCannotBeWrittenLeavesTheStore_data()
    {
        QTest::addColumn<qint64>("freeBytes");
        QTest::newRow("full before the save") << qint64(0);
        QTest::newRow("one page free") << qint64(4096);
        QTest::newRow("12 KB free") << qint64(12 * 1024);
    }
    void aSaveThatCannotBeWrittenLeavesTheStore()
    {
        QFETCH(qint64, freeBytes);
        if (!openOnSmallDisk())
            QSKIP(qPrintable(QStringLiteral("no small disk: ") + disk->why()));
        QVERIFY(probed);
        // A store larger than the room left in the last case.
        while (fileBytes(storePath()).size() < 14 * 1024 && w->jobCount() < 60)
            addJobs(1);
        const int jobs = w->jobCount();
        w->ui->GPU1IDNUD->setValue(3);
        const QByteArray before = fileBytes(storePath());
        QVERIFY2(before.size() >= 14 * 1024, QByteArray::number(before.size()).constData());
        const QStringList ids = *w->jobIds;

        QVERIFY(disk->leaveFree(freeBytes));
        // The job states (as a run saves them), a preference, and the whole
        // queue after a job was removed from it.
        (*w->jobStates)[0] = JobFailed;
        w->saveJobStates();
        w->ui->GPU2IDNUD->setValue(5);
        QVERIFY(!w->saveJobQueue());
        QCOMPARE(fileBytes(storePath()), before);
        QCOMPARE(linesWith(redLogLines(*w), SaveFailedText), 1);
        QCOMPARE(linesWith(redLogLines(*w), QStringLiteral("until the disk has room again")), 1);
        QVERIFY(!QDir(QFileInfo(storePath()).absolutePath())
                     .entryList(QDir::Files | QDir::Hidden)
                     .filter(QStringLiteral(".new"))
                     .size());

        disk->free();
        restart();
        QCOMPARE(*w->jobIds, ids);
        QCOMPARE(w->ui->GPU1IDNUD->value(), 3);
        QCOMPARE(w->ui->JobQueue->rowCount(), jobs);
        // With room again, saves reach the store.
        w->ui->GPU2IDNUD->setValue(5);
        QCOMPARE(readSetting(QStringLiteral("gpu2")).toInt(), 5);
    }

    // "Add job" when the job's script or the saved queue cannot be written:
    // one critical box, and nothing of the job anywhere, nor in the next
    // save that succeeds; the jobs added before it are all restored after a
    // restart.
    void aJobThatCannotBeKeptIsRefused_data()
    {
        QTest::addColumn<qint64>("freeBytes");
        QTest::addColumn<QString>("unwritten");
        // clang-format off
        QTest::newRow("no room for the script") << qint64(0) << QStringLiteral("script");
        QTest::newRow("room for the script, not the queue") << qint64(4096) << QStringLiteral("store");
        // clang-format on
    }
    void aJobThatCannotBeKeptIsRefused()
    {
        QFETCH(qint64, freeBytes);
        QFETCH(QString, unwritten);
        if (!openOnSmallDisk())
            QSKIP(qPrintable(QStringLiteral("no small disk: ") + disk->why()));
        QVERIFY(probed);
        addJobs(6);
        QCOMPARE(w->jobCount(), 6);
        const QStringList added = *w->jobIds;
        w->ui->SaveOutTxtBox->setText(outputBase() + QStringLiteral("-refused"));
        QVERIFY(disk->leaveFree(freeBytes));
        const Snapshot before = snapshot(*w);
        const QString logBefore = w->ui->LogsOutRTxtBox->toPlainText();

        addJob();

        QCOMPARE(recordedMessageBoxes().size(), 1);
        const MessageBoxRequest box = recordedMessageBoxes().first();
        QCOMPARE(box.kind, int(CriticalBox));
        QCOMPARE(box.title, QStringLiteral("Morvantix error"));
        QVERIFY2(box.text.startsWith(QStringLiteral("The job could not be added because")),
                 qPrintable(box.text));
        if (unwritten == QLatin1String("store"))
            QVERIFY2(box.text.contains(storePath()), qPrintable(box.text));
        else
            QVERIFY2(box.text.contains(QStringLiteral(".vpy")), qPrintable(box.text));
        QVERIFY(snapshot(*w) == before);
        QCOMPARE(jobqueue::outOfStep(*w), QString());
        // clang-format off
        QVERIFY(!w->ui->LogsOutRTxtBox->toPlainText().mid(logBefore.size()).contains(
            QStringLiteral("successfully added")));
        // clang-format on

        disk->free();
        // With room again, the next save (here of a preference) writes the
        // queue the window holds: without the refused job.
        w->ui->GPU1IDNUD->setValue(w->ui->GPU1IDNUD->value() + 1);
        QCOMPARE(storedIds(), added);
        restart();
        QCOMPARE(*w->jobIds, added);
        QCOMPARE(linesWith(redLogLines(*w), QStringLiteral("automatically removed")), 0);
        // With room again the same job is added and kept.
        QVERIFY(probe(sourcePath));
        plainForm();
        w->ui->SaveOutTxtBox->setText(outputBase() + QStringLiteral("-refused"));
        addJob();
        QCOMPARE(w->jobCount(), 7);
        const QString id = w->jobIds->last();
        QVERIFY(QFileInfo(jobFilePath(JobFile::Script, id)).size() > 0);
        restart();
        QCOMPARE(w->jobIds->last(), id);
    }

    // Jobs added one after another while the disk runs out: each is either
    // added, and restored after a restart, or refused; none is half kept.
    void everyAddedJobIsRestored()
    {
        if (!openOnSmallDisk())
            QSKIP(qPrintable(QStringLiteral("no small disk: ") + disk->why()));
        QVERIFY(probed);
        addJobs(3);
        QVERIFY(disk->leaveFree(48 * 1024));
        int refused = 0;
        for (int i = 0; i < 20 && refused < 3; ++i) {
            const int count = w->jobCount();
            w->ui->SaveOutTxtBox->setText(outputBase() + QStringLiteral("-late") + QString::number(i));
            addJob();
            QCOMPARE(recordedMessageBoxes().size(), 1);
            const MessageBoxRequest box = recordedMessageBoxes().first();
            if (w->jobCount() == count) {
                QCOMPARE(box.kind, int(CriticalBox));
                ++refused;
            } else {
                QCOMPARE(box.text, QStringLiteral("Added job with ID: ") + w->jobIds->last());
                QCOMPARE(w->jobCount(), count + 1);
            }
        }
        QVERIFY(refused > 0);
        QVERIFY(w->jobCount() > 3);
        const QStringList added = *w->jobIds;
        QStringList folders;
        for (const QString &id : added)
            folders << QStringLiteral("job-") + id;
        folders.sort();
        restart();
        QCOMPARE(*w->jobIds, added);
        QCOMPARE(QDir(platform::dataFolder()).entryList({QStringLiteral("job-*")}, QDir::Dirs),
                 folders);
    }

    // "Add job" for an output path that the store's file cannot hold (a lone
    // UTF-16 surrogate, which an NTFS name can carry): one critical box names
    // the path and the store, and nothing of the job is kept; the jobs added
    // before and after it are saved whole, so that after a Remove the next
    // start gives every job its own output path.
    void aJobWhosePathTheStoreCannotHoldIsRefused()
    {
        open();
        QDir().mkpath(home->path() + QStringLiteral("/in"));
        const QString source = makeSource(home->path() + QStringLiteral("/in/source.mkv"));
        QVERIFY(!source.isEmpty() && probe(source));
        plainForm();
        addJobs(1);
        QCOMPARE(w->jobCount(), 1);
        const QString unstorable = outputBase() + QStringLiteral("-") + QChar(0xdc00);
        w->ui->SaveOutTxtBox->setText(unstorable);
        const Snapshot before = snapshot(*w);
        addJob();
        QCOMPARE(recordedMessageBoxes().size(), 1);
        const MessageBoxRequest box = recordedMessageBoxes().first();
        QCOMPARE(box.kind, int(CriticalBox));
        QCOMPARE(box.title, QStringLiteral("Morvantix error"));
        for (const QString &said : {QStringLiteral("The job could not be added because"),
                                    QDir::toNativeSeparators(unstorable + QStringLiteral(".mkv")),
                                    QDir::toNativeSeparators(storePath())})
            QVERIFY2(box.text.contains(said), qPrintable(box.text));
        QVERIFY(snapshot(*w) == before);
        QVERIFY(redLogLines(*w).isEmpty());

        for (int i = 1; i <= 2; ++i) {
            w->ui->SaveOutTxtBox->setText(outputBase() + QString::number(i));
            addJob();
        }
        QCOMPARE(w->jobCount(), 3);
        w->jobMenuRow = 0;
        QVERIFY(call("removeJob"));
        const QStringList outputs = *w->jobOutputs;
        restart();
        QCOMPARE(*w->jobOutputs, outputs);
        QCOMPARE(jobqueue::outOfStep(*w), QString());
    }

    // A saved queue whose output list holds a path the file cannot hold
    // again (an escape of a lone surrogate, as another program may write
    // it): a Remove cannot save the queue without that job, so none of the
    // queue's keys is saved, and the next start gives every job its own
    // output path.
    void aQueueTheFileCannotHoldIsSavedWholeOrNotAtAll()
    {
        open();
        storedqueue::Shape shape;
        shape.count = 3;
        const QStringList ids = storedqueue::write(home->path(), shape);
        QByteArray bytes = fileBytes(storePath());
        QVERIFY(bytes.contains(ids.at(1).toLatin1() + "-mvtx.mkv"));
        bytes.replace(ids.at(1).toLatin1() + "-mvtx.mkv", ids.at(1).toLatin1() + "\\xdc00-mvtx.mkv");
        jobqueue::writeFile(storePath(), bytes);
        restart();
        QCOMPARE(*w->jobIds, ids);
        const QStringList outputs = *w->jobOutputs;
        QVERIFY(outputs.at(1).contains(QChar(0xdc00)));

        w->jobMenuRow = 0;
        QVERIFY(call("removeJob"));
        QCOMPARE(linesWith(redLogLines(*w), QStringLiteral("\"output\" cannot be stored")), 1);
        restart();
        QCOMPARE(*w->jobIds, ids);
        QCOMPARE(*w->jobOutputs, outputs);
    }

private:
    // What a program killed between making a job's folder and saving the
    // queue leaves: the folder as job assembly makes it, with the job's
    // script, process log and pass statistics, never saved. `store` is the
    // settings path in force while it is made.
    QString leaveUnsavedJobFolder(const QString &id, const QString &store = QString())
    {
        if (!store.isEmpty())
            QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, store);
        makeJobFolder(id);
        if (!store.isEmpty())
            QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                               home->path() + QStringLiteral("/.config"));
        jobqueue::writeFile(jobFilePath(JobFile::Script, id), "clip = None\n");
        jobqueue::writeFile(jobFilePath(JobFile::ProcessLog, id));
        jobqueue::writeFile(jobFilePath(JobFile::PassLog, id) + QStringLiteral("-0.log"));
        jobqueue::writeFile(jobFilePath(JobFile::Folder, id) + QStringLiteral("/x265.log"));
        return jobFilePath(JobFile::Folder, id);
    }

    // A folder elsewhere with what an unsaved job folder holds, copied from
    // one made for `id` (so that only the mount tells it apart), and a file
    // of the user's.
    QString userFolderLike(const QString &id, const QString &folder)
    {
        const QString made = leaveUnsavedJobFolder(id);
        QDir().mkpath(folder);
        for (const QString &name : namesIn(made))
            QFile::copy(made + QLatin1Char('/') + name, folder + QLatin1Char('/') + name);
        jobqueue::writeFile(folder + QStringLiteral("/holiday.mkv"), "the user's");
        return made;
    }

    // The child of aRemovedJobsFolderGoesAfterAKill: on the home `at` it
    // starts the program and does `action` to its queue; a save that puts
    // the store in place ends it (when the test asked for that), as a kill
    // right after the save would, before the folders of the jobs it dropped
    // went; or, asked to be killed after some files of job folders went, it
    // runs its event loop until that kill comes; else it ends at once after
    // the action, nothing more done.
    void removeUntilEnded(const QString &at, const QString &action)
    {
        home = std::make_unique<testenv::IsolatedHome>();
        qputenv("HOME", QFile::encodeName(at));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(at + QStringLiteral("/.config")));
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, at + QStringLiteral("/.config"));
        const QByteArray kill = qgetenv("MORVANTIX_KILL_STORE");
        hooks = std::make_unique<startupwindow::Hooks>();
        if (action == QLatin1String("drop"))
            qputenv("MORVANTIX_KILL_AFTER_RENAME_TO", kill);
        w = startupwindow::makeWindow();
        qputenv("MORVANTIX_KILL_AFTER_RENAME_TO", kill);
        if (action == QLatin1String("removeJob"))
            w->jobMenuRow = 1;
        const QByteArray files = qgetenv("MORVANTIX_KILL_AFTER_FILES");
        qputenv("MORVANTIX_KILL_AFTER_JOB_FILES_REMOVED", files);
        if (action != QLatin1String("drop"))
            QVERIFY(call(action.toLatin1().constData()));
        if (!files.isEmpty()) {
            // Until the folders of the jobs taken out are gone.
            const QStringList queued = *w->jobIds;
            QTest::qWaitFor(
                [&] {
                    const QStringList names = QDir(platform::dataFolder()).entryList({QStringLiteral("job-*")}, QDir::Dirs);
                    return std::all_of(names.cbegin(), names.cend(),
                                       [&](const QString &name) { return queued.contains(name.mid(4)); });
                },
                20000);
            std::printf("no removal ended the program\n");
        }
        std::printf("no save ended the program\n");
        std::fflush(stdout);
        std::_Exit(0);
    }

    // The child of aSavedJobsFolderOutlivesAnotherStore: on the home `at`
    // it adds a job, keeps a copy of the store that holds it (the older
    // copy), and adds a second job, whose save kills it as soon as the
    // store is in place.
    void addTwoJobsUntilKilled(const QString &at)
    {
        // A private home for the outputs; the store and the data folder are
        // those of `at`.
        home = std::make_unique<testenv::IsolatedHome>();
        qputenv("HOME", QFile::encodeName(at));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(at + QStringLiteral("/.config")));
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, at + QStringLiteral("/.config"));
        hooks = std::make_unique<startupwindow::Hooks>();
        w = startupwindow::makeWindow();
        probefixture::stageProbeTool();
        hooks->answer = {};
        QDir().mkpath(at + QStringLiteral("/in"));
        const QString source = makeSource(at + QStringLiteral("/in/source.mkv"));
        QVERIFY(!source.isEmpty() && probe(source));
        plainForm();
        for (int job = 0; job < 2; ++job) {
            w->ui->SaveOutTxtBox->setText(outputBase() + QString::number(job));
            if (job == 1) {
                QDir().mkpath(at + QStringLiteral("/dotfiles"));
                QVERIFY(QFile::copy(platform::linkedFile(storePath()), at + QStringLiteral("/dotfiles/older.conf")));
                qputenv("MORVANTIX_KILL_AFTER_RENAME_TO", QFile::encodeName(platform::linkedFile(storePath())));
            }
            addJob();
            QCOMPARE(w->jobCount(), job + 1);
        }
        std::printf("the second save did not end the program\n");
        std::fflush(stdout);
        std::_Exit(0);
    }

private slots:
    // A program killed at any moment while it saves a queue of 1,000 jobs
    // over and over (two queues by turns) leaves the store whole, the one
    // or the other; the next start removes what the cut saves left beside
    // it. The saves run in a child process of this test program, which
    // writes them until it is killed.
    void aKillDuringSavesLeavesAWholeStore()
    {
        const QString loop = qEnvironmentVariable("MORVANTIX_SAVE_LOOP");
        if (!loop.isEmpty()) {
            QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, loop + QStringLiteral("/.config"));
            const auto first = killTestQueue(loop, 1000);
            const auto second = killTestQueue(loop, 999);
            std::printf("saving\n");
            std::fflush(stdout);
            for (int i = 0;; ++i)
                writeSettings(i % 2 ? second : first);
        }
        open();
        QVERIFY(writeSettings(killTestQueue(home->path(), 1000)));
        const QString store = storePath();
        QRandomGenerator random(26);
        for (int kill = 0; kill < 20; ++kill) {
            QProcess child;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("MORVANTIX_SAVE_LOOP"), home->path());
            child.setProcessEnvironment(env);
            child.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("aKillDuringSavesLeavesAWholeStore")});
            QVERIFY(child.waitForStarted(10000));
            QTRY_VERIFY_WITH_TIMEOUT(child.canReadLine(), 20000);
            // Into the saves: some are cut while written, some while renamed.
            QTest::qSleep(int(random.bounded(20, 400)));
            child.kill();
            QVERIFY(child.waitForFinished(10000));
            const QString problem = wholeQueueIn(home->path(), store);
            QVERIFY2(problem.isEmpty(), qPrintable(QStringLiteral("kill %1: %2").arg(kill).arg(problem)));
        }
        restart();
        const QStringList left = namesIn(QFileInfo(store).absolutePath());
        QCOMPARE(left, QStringList{QStringLiteral("Morvantix.conf")});
    }

    // A program ended (a power cut, kill -9) right after the store that
    // holds its new job replaced the one before: the job's folder carries no
    // mark of a job never saved, so a start with another store at the same
    // path (an older copy put in its place, a link retargeted to one) keeps
    // it, and the job comes back whole with its store. The program runs in a
    // child process of this test program, which adds two jobs and is killed
    // the moment the second save puts the store in place.
    void aSavedJobsFolderOutlivesAnotherStore_data()
    {
        QTest::addColumn<bool>("linked"); // the store is a link to a file elsewhere
        QTest::newRow("an older copy put in the store's place") << false;
        QTest::newRow("the store's link retargeted to an older copy") << true;
    }
    void aSavedJobsFolderOutlivesAnotherStore()
    {
        const QString childHome = qEnvironmentVariable("MORVANTIX_ADD_TWO_JOBS");
        if (!childHome.isEmpty())
            return addTwoJobsUntilKilled(childHome);
        QFETCH(bool, linked);
#ifndef MORVANTIX_KILL_AFTER_RENAME
        QSKIP("no way here to end the program right after a rename");
#else
        open();
        w.reset();
        const QString store = storePath();
        const QString file = linked ? home->path() + QStringLiteral("/dotfiles/Morvantix.conf") : store;
        if (linked) {
            QDir().mkpath(QFileInfo(file).absolutePath());
            QVERIFY(QFile::rename(store, file));
            QVERIFY(QFile::link(file, store));
        }
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("MORVANTIX_ADD_TWO_JOBS"), home->path());
        env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(MORVANTIX_KILL_AFTER_RENAME));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("aSavedJobsFolderOutlivesAnotherStore")});
        QVERIFY(child.waitForFinished(120000));
        QVERIFY2(child.exitStatus() == QProcess::CrashExit, child.readAllStandardOutput().constData());
        const QVariantList ids = QSettings(file, QSettings::IniFormat).value(QStringLiteral("jobid")).toList();
        QCOMPARE(ids.size(), 2);
        const QString second = ids.at(1).toString();
        QVERIFY(QFile::exists(jobFilePath(JobFile::Script, second)));

        // Another store at the same path for one start: an older copy.
        const QString older = home->path() + QStringLiteral("/dotfiles/older.conf");
        const QString newer = home->path() + QStringLiteral("/newer.conf");
        QVERIFY(QFile::copy(file, newer));
        if (linked) {
            QVERIFY(QFile::remove(store) && QFile::link(older, store));
        } else {
            QVERIFY(QFile::remove(store) && QFile::copy(older, store));
        }
        w = startupwindow::makeWindow();
        QCOMPARE(*w->jobIds, QStringList{ids.at(0).toString()});
        QVERIFY(QFile::exists(jobFilePath(JobFile::Script, second)));
        w.reset();

        // The store as it was saved comes back, and with it both jobs.
        QVERIFY(QFile::remove(store));
        QVERIFY(linked ? QFile::link(file, store) : QFile::copy(newer, store));
        w = startupwindow::makeWindow();
        QCOMPARE(*w->jobIds, (QStringList{ids.at(0).toString(), second}));
        QVERIFY(QFile::exists(jobFilePath(JobFile::Script, second)));
#endif
    }

    // A program ended (killed) right after the save that drops jobs put
    // the store in place, before their folders went ("Remove", "Clear
    // finished", "Clear" of the whole queue, the start's drop of a job whose
    // script is gone), or in the middle of a folder's removal, or ended at
    // once after the action (the folders go only after the window showed
    // it): the next start removes exactly those folders, each listed
    // before that save as one to go, and keeps every file of the jobs the
    // store names. Ended after a save that was refused (the store
    // read-only), the store still names the job: it comes back whole, its
    // folder no longer listed. The program runs in a child process of this
    // test program.
    void aRemovedJobsFolderGoesAfterAKill_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QList<int>>("removed"); // of the four jobs; jobs 0 and 2 are finished
        QTest::addColumn<bool>("refused");       // the store read-only: the save is refused
        QTest::addColumn<int>("killedAfter");    // -1: killed as the save puts the store in place; 0:
                                                 // ended at once after the action; n: killed once n
                                                 // files of the folders went
        // clang-format off
        QTest::newRow("Remove, killed after the save") << "removeJob" << QList<int>{1} << false << -1;
        QTest::newRow("Clear finished, killed after the save") << "clearFinished" << QList<int>{0, 2} << false << -1;
        QTest::newRow("Clear of the whole queue, killed after the save") << "clearBttn" << QList<int>{0, 1, 2, 3} << false << -1;
        QTest::newRow("the start's drop, killed after the save") << "drop" << QList<int>{3} << false << -1;
        QTest::newRow("Clear finished, ended at once") << "clearFinished" << QList<int>{0, 2} << false << 0;
        QTest::newRow("Clear finished, killed after a folder's first file") << "clearFinished" << QList<int>{0, 2} << false << 1;
        QTest::newRow("Clear finished, killed after a folder's second file") << "clearFinished" << QList<int>{0, 2} << false << 2;
        QTest::newRow("Remove, killed after its folder's first file") << "removeJob" << QList<int>{1} << false << 1;
        QTest::newRow("Remove, the save refused, then ended") << "removeJob" << QList<int>{1} << true << -1;
        // clang-format on
    }
    void aRemovedJobsFolderGoesAfterAKill()
    {
        const QString childHome = qEnvironmentVariable("MORVANTIX_REMOVE_UNTIL_ENDED");
        if (!childHome.isEmpty())
            return removeUntilEnded(childHome, qEnvironmentVariable("MORVANTIX_REMOVE_ACTION"));
        QFETCH(QString, action);
        QFETCH(QList<int>, removed);
        QFETCH(bool, refused);
        QFETCH(int, killedAfter);
#ifndef MORVANTIX_KILL_AFTER_RENAME
        QSKIP("no way here to end the program right after a rename");
#else
        open();
        storedqueue::Shape shape;
        shape.count = 4;
        shape.copyJobs = false;
        shape.finishedStride = 2;
        const QStringList ids = storedqueue::write(home->path(), shape);
        for (const QString &id : ids)
            jobqueue::writeFile(jobFilePath(JobFile::ProcessLog, id), QByteArray(20000, 'l'));
        // The store as the program writes it.
        restart();
        QCOMPARE(*w->jobIds, ids);
        w.reset();
        if (action == QLatin1String("drop"))
            QVERIFY(QFile::remove(jobFilePath(JobFile::Script, ids.at(3))));
        const QString store = platform::linkedFile(storePath());
        if (refused)
            QVERIFY(refuseSaves(QStringLiteral("read-only")));
        QStringList kept;
        QStringList gone;
        for (int i = 0; i < ids.size(); ++i)
            (removed.contains(i) ? gone : kept) << ids.at(i);

        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("MORVANTIX_REMOVE_UNTIL_ENDED"), home->path());
        env.insert(QStringLiteral("MORVANTIX_REMOVE_ACTION"), action);
        env.insert(QStringLiteral("MORVANTIX_KILL_STORE"), refused || killedAfter >= 0 ? QString() : store);
        if (killedAfter > 0)
            env.insert(QStringLiteral("MORVANTIX_KILL_AFTER_FILES"), QString::number(killedAfter));
        env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(MORVANTIX_KILL_AFTER_RENAME));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("aRemovedJobsFolderGoesAfterAKill")});
        QVERIFY(child.waitForFinished(120000));
        const QByteArray said = child.readAllStandardOutput();
        const bool killed = !refused && killedAfter != 0;
        QVERIFY2(child.exitStatus() == (killed ? QProcess::CrashExit : QProcess::NormalExit), said.constData());
        // The save was made (or refused), the folders are all still there
        // (killed in a removal: the one it was in too).
        QCOMPARE(storedIds(), refused ? ids : kept);
        for (const QString &id : killedAfter > 0 ? kept : ids)
            QVERIFY2(QFileInfo(jobFilePath(JobFile::Folder, id)).isDir(), qPrintable(id));
        if (killedAfter > 0) {
            QVERIFY(std::any_of(gone.cbegin(), gone.cend(), [](const QString &id) {
                return QFileInfo(jobFilePath(JobFile::Folder, id)).isDir();
            }));
        }

        if (refused)
            allowSaves(QStringLiteral("read-only"));
        w = startupwindow::makeWindow();
        QCOMPARE(*w->jobIds, refused ? ids : kept);
        for (const QString &id : refused ? ids : kept) {
            const QStringList files{QFileInfo(jobFilePath(JobFile::Script, id)).fileName(),
                                    QFileInfo(jobFilePath(JobFile::ProcessLog, id)).fileName()};
            QCOMPARE(namesIn(jobFilePath(JobFile::Folder, id)), files);
        }
        if (!refused) {
            for (const QString &id : gone)
                QTRY_VERIFY2(!QFileInfo::exists(jobFilePath(JobFile::Folder, id)), qPrintable(id));
        }
        // Nothing is left to go: no list of folders to go stays.
        QTRY_COMPARE(QDir(platform::dataFolder()).entryList({QStringLiteral("jobs.removed-*")}, QDir::Files),
                     QStringList());
#endif
    }

    // A store another program keeps touching while the program starts (its
    // times changed over and over, the file whole): the start shows the
    // whole queue and no box; the saves made while the touching goes on and
    // after it write all the window holds, and the next start shows the
    // queue again.
    void aStoreTouchedDuringTheStartShowsItsQueue()
    {
        open();
        storedqueue::Shape shape;
        shape.count = 1000;
        shape.finishedStride = 3;
        const QStringList ids = storedqueue::write(home->path(), shape);
        w.reset();
        clearRecordedMessageBoxes();
        {
            storetoucher::Toucher toucher(storePath(), std::chrono::milliseconds(30000));
            QTRY_VERIFY(toucher.touches() > 0);
            const storetoucher::EveryReadTouched touched(toucher);
            w = startupwindow::makeWindow();
            w->ui->GPU1IDNUD->setValue(w->ui->GPU1IDNUD->value() + 1);
            QCOMPARE(storedValue(QStringLiteral("gpu1")).toInt(), w->ui->GPU1IDNUD->value());
        }
        QVERIFY2(recordedMessageBoxes().isEmpty(), qPrintable(hooks->boxTexts().join('\n')));
        QCOMPARE(*w->jobIds, ids);
        QCOMPARE(w->ui->JobQueue->rowCount(), ids.size());
        QVERIFY2(redLogLines(*w).isEmpty(), qPrintable(redLogLines(*w).join('\n')));

        w->ui->GPU2IDNUD->setValue(w->ui->GPU2IDNUD->value() + 1);
        compareStoreWithWindow(*w);
        restart();
        QCOMPARE(*w->jobIds, ids);
        QVERIFY(recordedMessageBoxes().isEmpty());
    }

    // Another program writes the store in place (it empties the file and
    // writes its bytes back after a gap, or holds it emptied past the
    // read's wait) while the start reads it: the start never takes the
    // emptied or cut file for the store. Held past the wait, the start says
    // so in one box and saves nothing; the next start shows it all. After
    // the next good save and at the next start the window's queue and
    // preferences are what the file holds.
    void aStoreWrittenInPlaceLosesNothing_data()
    {
        QTest::addColumn<int>("gap"); // microseconds from emptying to rewriting; -1: held past the wait
        QTest::newRow("rewritten at once") << 0;
        QTest::newRow("rewritten after 200 us") << 200;
        QTest::newRow("rewritten after 0.6 s") << 600000;
        QTest::newRow("held past the wait") << -1;
    }
    void aStoreWrittenInPlaceLosesNothing()
    {
        QFETCH(int, gap);
        const bool held = gap < 0;
        open();
        const QStringList ids = queueJobs({JobWaiting, JobWaiting});
        w->ui->PercentageCB->setChecked(false);
        w->ui->EnablePreviewCB->setChecked(false);
        w->ui->GPU2IDNUD->setValue(w->ui->GPU2IDNUD->value() + 1);
        const QByteArray bytes = fileBytes(storePath());
        w.reset();
        storetoucher::InPlaceWriter::Shape shape;
        shape.gap = std::chrono::microseconds(std::max(gap, 0));
        shape.held = held;
        storetoucher::InPlaceWriter writer(storePath(), bytes, shape);
        clearRecordedMessageBoxes();
        {
            const storetoucher::WrittenAtTheNextRead written(writer);
            w = startupwindow::makeWindow();
        }
        writer.release();
        QTRY_VERIFY(writer.done());
        QVERIFY(!writer.failed());
        QCOMPARE(linesWith(redLogLines(*w), QStringLiteral("automatically removed")), 0);
        if (held) {
            QCOMPARE(fileBytes(storePath()), bytes);
            QVERIFY2(recordedMessageBoxes().size() == 1, qPrintable(hooks->boxTexts().join('\n')));
            const QString box = recordedMessageBoxes().first().text;
            for (const QString &said : {QDir::toNativeSeparators(storePath()), QStringLiteral("another program was writing")})
                QVERIFY2(box.contains(said), qPrintable(box));
            QVERIFY(!w->saveJobQueue());
            QCOMPARE(fileBytes(storePath()), bytes);
            restart();
        }
        QVERIFY2(recordedMessageBoxes().size() == (held ? 1 : 0), qPrintable(hooks->boxTexts().join('\n')));
        // The next good save.
        w->ui->GPU1IDNUD->setValue(w->ui->GPU1IDNUD->value() + 1);
        compareStoreWithWindow(*w);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(*w->jobIds, ids);
        restart();
        QCOMPARE(*w->jobIds, ids);
        compareStoreWithWindow(*w);
    }

    // A user's steps: two queued jobs, "Show FPS" and "Show percentage"
    // unticked; while the window runs another hand changes its store
    // (storetoucher::OtherHand: a key removed by hand, a backup put back,
    // the file deleted, emptied, cut, rewritten again and again, its link
    // pointed elsewhere, ...); then a preference unticked, job 2 removed, a
    // job added, the queue started and run to its end, the window closed.
    // No save reads the file or waits for it, none is refused, no box but
    // the added job's is shown; once the hand is done the next save leaves
    // the file holding exactly what the window holds, and the next start
    // shows it, the jobs that ran "Finished".
    void whatAnotherHandDoesToTheStoreIsWrittenOver_data()
    {
        QTest::addColumn<QString>("how");
        for (const char *how :
             {"a key removed, renamed over", "a key removed, written in place", "a value changed",
              "a job's keys removed", "a backup put back by cp", "a backup put back by mv", "deleted",
              "emptied", "cut", "rewritten in place every 50 ms", "rewritten in place every 200 ms",
              "away for 2.5 s and back", "its link pointed elsewhere", "of unusual lines",
              "rewritten in unusual lines with a new key"})
            QTest::newRow(how) << QString::fromLatin1(how);
    }
    void whatAnotherHandDoesToTheStoreIsWrittenOver()
    {
        QFETCH(QString, how);
        open();
        QDir().mkpath(home->path() + QStringLiteral("/in"));
        const QString source = makeSource(home->path() + QStringLiteral("/in/source.mkv"));
        QVERIFY(!source.isEmpty() && probe(source));
        plainForm();
        w->ui->EnablePreviewCB->setChecked(false);
        addJobs(2);
        QCOMPARE(w->jobCount(), 2);
        const QByteArray backup = fileBytes(storePath());
        w->ui->FPSCB->setChecked(false);
        w->ui->PercentageCB->setChecked(false);
        w.reset();
        QVERIFY(storetoucher::OtherHand::prepare(how, storePath()));
        w = startupwindow::makeWindow();
        QCOMPARE(w->jobCount(), 2);
        QVERIFY(probe(source));
        plainForm();

        // From here on no read of the file: the window knows what it holds.
        int reads = 0;
        injectStoreReadStep([&reads](int) { ++reads; });
        storetoucher::OtherHand hand(how, storePath(), backup);
        QVERIFY(hand.done());
        w->ui->TimeElapsedCB->setChecked(false);
        w->jobMenuRow = 1;
        QVERIFY(call("removeJob"));
        w->ui->SaveOutTxtBox->setText(outputBase() + QStringLiteral("-added"));
        addJob();
        QCOMPARE(w->jobCount(), 2);
        QCOMPARE(recordedMessageBoxes().size(), 1);
        QCOMPARE(recordedMessageBoxes().first().kind, int(InformationBox));
        clearRecordedMessageBoxes();
        QVERIFY(queuerunfixture::runQueue(*w));
        QCOMPARE(queuerunfixture::statuses(*w), (QStringList{JobFinished, JobFinished}));
        hand.stop();
        // The next save, once the hand is done.
        w->ui->GPU1IDNUD->setValue(w->ui->GPU1IDNUD->value() + 1);
        w->show();
        QVERIFY(w->close());
        injectStoreReadStep({});
        QCOMPARE(reads, 0);
        QVERIFY2(redLogLines(*w).isEmpty(), qPrintable(redLogLines(*w).join('\n')));
        for (const MessageBoxRequest &box : recordedMessageBoxes())
            QVERIFY2(box.kind == int(InformationBox), qPrintable(box.text));
        if (how == QLatin1String("its link pointed elsewhere"))
            QCOMPARE(platform::linkedFile(storePath()), storetoucher::OtherHand::otherFile(storePath()));
        compareStoreWithWindow(*w);
        if (QTest::currentTestFailed())
            return;

        const QStringList ids = *w->jobIds;
        const QStringList states = *w->jobStates;
        restart();
        QCOMPARE(*w->jobIds, ids);
        QCOMPARE(*w->jobStates, states);
        compareStoreWithWindow(*w);
    }

    // Another program copies the store's own bytes in place, 64 KB at a
    // time, all through the start (2,000 jobs, "Show FPS" and "Show
    // percentage" off): again and again, or in one copy that is not done
    // before the window is up. The start drops no job and saves nothing
    // from a cut read: it shows the whole queue and both boxes unticked, or
    // says in one box that another program was writing the file, and
    // leaves it as it is. The next start, the writer gone, shows it all.
    void aStoreCopiedInPlaceDuringTheStartLosesNothing_data()
    {
        QTest::addColumn<bool>("again");
        QTest::newRow("copied again and again") << true;
        QTest::newRow("one copy not done before the window is up") << false;
    }
    void aStoreCopiedInPlaceDuringTheStartLosesNothing()
    {
        QFETCH(bool, again);
        open();
        storedqueue::Shape queue;
        queue.count = 2000;
        const QStringList ids = storedqueue::write(home->path(), queue);
        restart();
        w->ui->FPSCB->setChecked(false);
        w->ui->PercentageCB->setChecked(false);
        w.reset();
        const QByteArray bytes = fileBytes(storePath());
        QVERIFY(bytes.size() > 4 * 64 * 1024);
        storetoucher::InPlaceWriter::Shape shape;
        shape.chunk = 64 * 1024;
        shape.chunkGap = std::chrono::milliseconds(2);
        shape.again = again;
        shape.held = !again;
        storetoucher::InPlaceWriter writer(storePath(), bytes, shape);
        clearRecordedMessageBoxes();
        writer.start();
        w = startupwindow::makeWindow();
        writer.stop();
        writer.release();
        QTRY_VERIFY(writer.done());
        QVERIFY(!writer.failed());
        QCOMPARE(linesWith(redLogLines(*w), QStringLiteral("automatically removed")), 0);
        if (recordedMessageBoxes().isEmpty()) {
            QVERIFY(again);
            QCOMPARE(*w->jobIds, ids);
            QVERIFY(!w->ui->FPSCB->isChecked());
            QVERIFY(!w->ui->PercentageCB->isChecked());
        } else {
            QCOMPARE(recordedMessageBoxes().size(), 1);
            const QString box = recordedMessageBoxes().first().text;
            for (const QString &said : {QDir::toNativeSeparators(storePath()), QStringLiteral("another program was writing")})
                QVERIFY2(box.contains(said), qPrintable(box));
            QCOMPARE(fileBytes(storePath()), bytes);
        }
        QCOMPARE(storedIds(), ids);
        QCOMPARE(storedValue(QStringLiteral("fps")).toBool(), false);
        QCOMPARE(storedValue(QStringLiteral("percent")).toBool(), false);
        clearRecordedMessageBoxes();
        restart();
        QVERIFY2(recordedMessageBoxes().isEmpty(), qPrintable(hooks->boxTexts().join('\n')));
        QCOMPARE(*w->jobIds, ids);
        QVERIFY(!w->ui->FPSCB->isChecked());
        QVERIFY(!w->ui->PercentageCB->isChecked());
    }

    // Another store put in place (renamed over the file) while the early
    // read is held right after it opened the old one, past its wait (a slow
    // disk): the window shows the file as it stands when it takes it, and
    // its first save builds on that. A store of three jobs over one of two
    // keeps the third; a damaged store is told; a good store over a damaged
    // one is shown and saved.
    void aStoreReplacedWhileTheEarlyReadIsHeldIsReadAsItStands_data()
    {
        QTest::addColumn<bool>("damagedBefore");
        QTest::addColumn<bool>("damagedAfter");
        QTest::newRow("a store of three jobs over one of two") << false << false;
        QTest::newRow("a damaged store over a good one") << false << true;
        QTest::newRow("a good store of three jobs over a damaged one") << true << false;
    }
    void aStoreReplacedWhileTheEarlyReadIsHeldIsReadAsItStands()
    {
        QFETCH(bool, damagedBefore);
        QFETCH(bool, damagedAfter);
        open();
        storedqueue::Shape shape;
        shape.count = 3;
        const QStringList ids = storedqueue::write(home->path(), shape);
        w.reset();
        const QByteArray three = fileBytes(storePath());
        shape.count = 2;
        storedqueue::write(home->path(), shape);
        const QByteArray broken = "[broken\nx=1\n";
        const QByteArray before = fileBytes(storePath()) + (damagedBefore ? broken : QByteArray());
        const QByteArray after = three + (damagedAfter ? broken : QByteArray());
        jobqueue::writeFile(storePath(), before);
        jobqueue::writeFile(storePath() + QStringLiteral(".next"), after);

        clearRecordedMessageBoxes();
        {
            const storetoucher::HeldRead held([] {
                const QByteArray store = QFile::encodeName(storePath());
                ::rename((store + ".next").constData(), store.constData());
            });
            w = startupwindow::makeWindow();
            QVERIFY(held.done());
        }
        QCOMPARE(fileBytes(storePath()), after);
        if (damagedAfter) {
            QCOMPARE(recordedMessageBoxes().size(), 1);
            QVERIFY2(recordedMessageBoxes().first().text.contains(QStringLiteral("mend the file or move it")),
                     qPrintable(recordedMessageBoxes().first().text));
            w->ui->GPU1IDNUD->setValue(w->ui->GPU1IDNUD->value() + 1);
            QCOMPARE(fileBytes(storePath()), after);
            return;
        }
        QVERIFY2(recordedMessageBoxes().isEmpty(), qPrintable(hooks->boxTexts().join('\n')));
        QCOMPARE(*w->jobIds, ids);
        w->ui->GPU1IDNUD->setValue(w->ui->GPU1IDNUD->value() + 1);
        compareStoreWithWindow(*w);
    }

    // A job folder goes at start-up only on proof that no store can name
    // it: this store (read, and holding jobs) made it for a job it never
    // came to hold. Then only the program's own files in it go, and the
    // folder when nothing else is left; a mount point is never entered.
    void startUpRemovesOnlyJobFoldersNoStoreCanName_data()
    {
        QTest::addColumn<QString>("store");    // "jobs", "no jobs", "missing"
        QTest::addColumn<QString>("folder");   // how the unnamed job folder came to be
        QTest::addColumn<QStringList>("left"); // what stays in it; empty: it goes
        const QStringList all{QStringLiteral("*")};
        const auto row = [](const char *name, const char *store, const char *folder,
                            const QStringList &left) {
            QTest::newRow(name) << QString::fromLatin1(store) << QString::fromLatin1(folder) << left;
        };
        row("unsaved, the store names other jobs", "jobs", "unsaved", {});
        row("unsaved, the store names no job", "no jobs", "unsaved", all);
        row("unsaved, the store is missing", "missing", "unsaved", all);
        row("unsaved, made with another store", "jobs", "other store", all);
        row("without a mark (an older build's, or saved)", "jobs", "unmarked", all);
        row("unsaved, holding a user's file", "jobs", "user's file", {QStringLiteral("notes.txt")});
        row("a user's folder bound on it", "jobs", "bind mount", all);
        row("a disk mounted on it", "jobs", "tmpfs", all);
    }
    void startUpRemovesOnlyJobFoldersNoStoreCanName()
    {
        QFETCH(QString, store);
        QFETCH(QString, folder);
        QFETCH(QStringList, left);
        open();
        storedqueue::Shape shape;
        shape.count = store == QLatin1String("jobs") ? 1 : 0;
        shape.copyJobs = false;
        const QStringList ids = storedqueue::write(home->path(), shape);
        const QString id = QStringLiteral("1300000");
        const QString path = jobFilePath(JobFile::Folder, id);
        std::unique_ptr<testenv::Mount> mount;
        if (folder == QLatin1String("unsaved")) {
            leaveUnsavedJobFolder(id);
        } else if (folder == QLatin1String("other store")) {
            leaveUnsavedJobFolder(id, home->path() + QStringLiteral("/other-config"));
        } else if (folder == QLatin1String("unmarked")) {
            jobqueue::writeFile(jobFilePath(JobFile::Script, id));
            jobqueue::writeFile(jobFilePath(JobFile::ProcessLog, id));
        } else if (folder == QLatin1String("user's file")) {
            leaveUnsavedJobFolder(id);
            jobqueue::writeFile(path + QStringLiteral("/notes.txt"), "the user's");
        } else if (folder == QLatin1String("bind mount")) {
            const QString own = home->path() + QStringLiteral("/own");
            userFolderLike(id, own);
            mount = std::make_unique<testenv::Mount>(own, path);
        } else {
            const QString own = home->path() + QStringLiteral("/staged");
            userFolderLike(id, own);
            mount = std::make_unique<testenv::Mount>(QString(), path);
            if (mount->mounted()) {
                for (const QString &name : namesIn(own))
                    QFile::copy(own + QLatin1Char('/') + name, path + QLatin1Char('/') + name);
            }
        }
        if (mount && !mount->mounted())
            QSKIP(qPrintable(QStringLiteral("no mount on the job folder: ") + mount->why()));
        const QStringList before = namesIn(path);
        QVERIFY(!before.isEmpty());

        w.reset();
        if (store == QLatin1String("missing"))
            QVERIFY(QFile::remove(storePath()));
        w = startupwindow::makeWindow();

        QCOMPARE(*w->jobIds, ids);
        if (left.isEmpty()) {
            QVERIFY2(!QFileInfo::exists(path), qPrintable(namesIn(path).join(' ')));
        } else {
            QVERIFY(QFileInfo(path).isDir());
            QCOMPARE(namesIn(path), left == QStringList{QStringLiteral("*")} ? before : left);
        }
        if (folder == QLatin1String("bind mount"))
            QCOMPARE(namesIn(home->path() + QStringLiteral("/own")), before);
    }

    // A store that QSettings reads with an error (a section header that
    // lost its "]", as a hand edit or a sync conflict leaves it) is left as
    // it is for the whole run: the start drops no job from it and removes
    // no job's folder; the user is told once which file it is, that it was
    // left as it is and what to do; a save is refused with one red line.
    // Mended by hand, the store brings every job back at the next start.
    void aStoreReadWithAnErrorIsLeftAsItIs_data()
    {
        QTest::addColumn<QByteArray>("before"); // the line the broken header goes before
        QTest::newRow("before input=") << QByteArray("input=");
        QTest::newRow("before jobid=") << QByteArray("jobid=");
    }
    void aStoreReadWithAnErrorIsLeftAsItIs()
    {
        QFETCH(QByteArray, before);
        open();
        storedqueue::Shape shape;
        shape.count = 2;
        shape.copyJobs = false;
        const QStringList ids = storedqueue::write(home->path(), shape);
        w.reset();
        const QByteArray whole = fileBytes(storePath());
        QByteArray broken = whole;
        broken.insert(broken.indexOf("\n" + before) + 1, "[broken\n");
        QVERIFY(broken != whole);
        jobqueue::writeFile(storePath(), broken);

        clearRecordedMessageBoxes();
        w = startupwindow::makeWindow();
        QCOMPARE(recordedMessageBoxes().size(), 1);
        const MessageBoxRequest box = recordedMessageBoxes().first();
        QCOMPARE(box.kind, int(WarningBox));
        for (const QString &said : {QDir::toNativeSeparators(storePath()), QStringLiteral("left as it is"),
                                    QStringLiteral("mend the file or move it")})
            QVERIFY2(box.text.contains(said), qPrintable(box.text));
        for (const QString &id : ids)
            QVERIFY2(QFile::exists(jobFilePath(JobFile::Script, id)), qPrintable(id));
        // The jobs the window cannot show are not said to be removed: the
        // file still holds them.
        QCOMPARE(linesWith(redLogLines(*w), QStringLiteral("automatically removed")), 0);
        QCOMPARE(linesWith(redLogLines(*w), QStringLiteral("The saved file still holds it")), int(ids.size()));
        QCOMPARE(fileBytes(storePath()), broken);
        w->ui->GPU1IDNUD->setValue(w->ui->GPU1IDNUD->value() + 1);
        QVERIFY(!w->saveJobQueue());
        QCOMPARE(fileBytes(storePath()), broken);
        QCOMPARE(linesWith(redLogLines(*w), SaveFailedText), 1);
        // The red line's way out is the box's, not more room on the disk.
        QCOMPARE(linesWith(redLogLines(*w), QStringLiteral("mend the file or move it")), 1);
        // Mended while the program runs, the store is still not written over
        // by a window that could not show all of it.
        jobqueue::writeFile(storePath(), whole);
        QVERIFY(!w->saveJobQueue());
        QCOMPARE(fileBytes(storePath()), whole);

        w.reset();
        jobqueue::writeFile(storePath(), whole);
        clearRecordedMessageBoxes();
        w = startupwindow::makeWindow();
        QCOMPARE(*w->jobIds, ids);
        QVERIFY(recordedMessageBoxes().isEmpty());
        w->ui->GPU1IDNUD->setValue(w->ui->GPU1IDNUD->value() + 1);
        QCOMPARE(readSetting(QStringLiteral("gpu1")).toInt(), w->ui->GPU1IDNUD->value());
    }

    // Besides job folders the start-up touches nothing in the data folder
    // that is not of a job folder's form, and beside the store only the
    // copies its own writer made: a user's files named like them stay.
    void startUpLeavesWhatIsNotItsOwn()
    {
        open();
        storedqueue::Shape shape;
        shape.count = 1;
        shape.copyJobs = false;
        const QStringList ids = storedqueue::write(home->path(), shape);
        const QDir data(platform::dataFolder());
        // Not of the job-folder form, a file, and a link to a folder elsewhere.
        const QStringList kept{QStringLiteral("job-13x"), QStringLiteral("job-"),
                               QStringLiteral("jobs-1300001"), QStringLiteral("notes")};
        for (const QString &name : kept)
            jobqueue::writeFile(data.filePath(name + QStringLiteral("/keep.txt")));
        jobqueue::writeFile(data.filePath(QStringLiteral("job-1300002")));
        const QString elsewhere = jobqueue::writeFile(home->path() + QStringLiteral("/own/keep.txt"));
        QVERIFY(QFile::link(home->path() + QStringLiteral("/own"),
                            data.filePath(QStringLiteral("job-1300003"))));
        // What saves cut off left beside the store: the writer's copies and
        // the files QSettings makes beside one it writes.
        const QString copy = platform::siblingTempPath(storePath(), QStringLiteral("new"));
        const QStringList leftovers{
            jobqueue::writeFile(copy),
            jobqueue::writeFile(platform::siblingTempPath(storePath(), QStringLiteral("check"))),
            jobqueue::writeFile(copy + QStringLiteral(".lock")),
            jobqueue::writeFile(copy + QStringLiteral(".aB3xY9"))};
        // The user's own files, some named as the writer's copies once were.
        QStringList own;
        for (const char *suffix : {".bak", ".new", ".newest-backup", ".check-me", ".new~mvtx1"})
            own << jobqueue::writeFile(storePath() + QLatin1String(suffix), "the user's");

        restart();

        QCOMPARE(*w->jobIds, ids);
        QVERIFY(QFile::exists(jobFilePath(JobFile::Script, ids.first())));
        for (const QString &name : kept)
            QVERIFY2(QFile::exists(data.filePath(name + QStringLiteral("/keep.txt"))),
                     qPrintable(name));
        QVERIFY(QFileInfo(data.filePath(QStringLiteral("job-1300002"))).isFile());
        QVERIFY(QFile::exists(elsewhere));
        QVERIFY(QFileInfo(data.filePath(QStringLiteral("job-1300003"))).isSymLink());
        for (const QString &file : leftovers)
            QVERIFY2(!QFile::exists(file), qPrintable(file));
        for (const QString &file : own)
            QCOMPARE(fileBytes(file), QByteArray("the user's"));
    }

    // A save of the store through the window (a preference that changes)
    // writes the file the store's links lead to, in its own folder, and
    // keeps the store's mode and owner: a store linked from a dotfiles
    // folder stays linked, a private one stays private. A store the user
    // made read-only is left as it is, and the save is said to have failed.
    void aSaveKeepsTheStoresLinksModeAndOwner_data()
    {
        QTest::addColumn<int>("links"); // links in front of the file
        QTest::addColumn<bool>("relative");
        QTest::addColumn<int>("mode");  // -1: as written
        QTest::addColumn<int>("owner"); // -1: as written (root only otherwise)
        QTest::addColumn<bool>("saved");
        // clang-format off
        QTest::newRow("a link into a dotfiles folder") << 1 << false << -1 << -1 << true;
        QTest::newRow("a relative link") << 1 << true << -1 << -1 << true;
        QTest::newRow("a link to a link") << 2 << false << -1 << -1 << true;
        QTest::newRow("mode 0600") << 0 << false << 0600 << -1 << true;
        QTest::newRow("mode 0640 behind a link") << 1 << false << 0640 << -1 << true;
        QTest::newRow("another owner") << 0 << false << -1 << 4321 << true;
        QTest::newRow("read-only (0444)") << 0 << false << 0444 << -1 << false;
        QTest::newRow("read-only (0400) behind a link") << 1 << false << 0400 << -1 << false;
        // clang-format on
    }
    void aSaveKeepsTheStoresLinksModeAndOwner()
    {
        QFETCH(int, links);
        QFETCH(bool, relative);
        QFETCH(int, mode);
        QFETCH(int, owner);
        QFETCH(bool, saved);
        if (owner >= 0 && ::geteuid() != 0)
            QSKIP("only root can give the store another owner");
        open();
        const QString store = storePath();
        QVERIFY(QFile::exists(store));
        QString file = store;
        if (links > 0) {
            const QString dotfiles = home->path() + QStringLiteral("/dotfiles");
            QDir().mkpath(dotfiles + QStringLiteral("/more"));
            file = dotfiles + QStringLiteral("/Morvantix.conf");
            QVERIFY(QFile::rename(store, file));
            QString next = file;
            if (links > 1) {
                next = dotfiles + QStringLiteral("/more/Morvantix.conf");
                QVERIFY(QFile::link(file, next));
            }
            const QString target = relative ? QDir(QFileInfo(store).absolutePath()).relativeFilePath(next)
                                            : next;
            QVERIFY(QFile::link(target, store));
        }
        const QByteArray path = QFile::encodeName(file);
        if (mode >= 0)
            QCOMPARE(::chmod(path.constData(), mode_t(mode)), 0);
        if (owner >= 0)
            QCOMPARE(::chown(path.constData(), uid_t(owner), gid_t(owner)), 0);
        struct stat before;
        QCOMPARE(::stat(path.constData(), &before), 0);
        const QString linkTarget = QFileInfo(store).symLinkTarget();
        const QByteArray bytes = fileBytes(file);

        w->ui->GPU1IDNUD->setValue(w->ui->GPU1IDNUD->value() + 3);
        const QString value = QString::number(w->ui->GPU1IDNUD->value());

        QCOMPARE(QFileInfo(store).isSymLink(), links > 0);
        QCOMPARE(QFileInfo(store).symLinkTarget(), linkTarget);
        struct stat after;
        QCOMPARE(::stat(path.constData(), &after), 0);
        QCOMPARE(linesWith(redLogLines(*w), SaveFailedText), saved ? 0 : 1);
        if (!saved) {
            QCOMPARE(linesWith(redLogLines(*w), QStringLiteral("while the file is read-only")), 1);
            QCOMPARE(fileBytes(file), bytes);
            QCOMPARE(after.st_ino, before.st_ino);
            QCOMPARE(after.st_mode & 07777, before.st_mode & 07777);
            return;
        }
        QCOMPARE(QSettings(file, QSettings::IniFormat).value(QStringLiteral("gpu1")).toString(), value);
        QVERIFY(after.st_ino != before.st_ino); // a new copy, put in place
        QCOMPARE(after.st_mode & 07777, before.st_mode & 07777);
        QCOMPARE(after.st_uid, before.st_uid);
        QCOMPARE(after.st_gid, before.st_gid);
        // Nothing of the save is left in either folder.
        for (const QString &folder : {QFileInfo(store).absolutePath(), QFileInfo(file).absolutePath()})
            QVERIFY2(namesIn(folder).filter(QStringLiteral("~mvtx")).isEmpty(),
                     qPrintable(namesIn(folder).join(' ')));
        restart();
        QCOMPARE(QString::number(w->ui->GPU1IDNUD->value()), value);
    }

    // Keys that Qt reads from the fallback files (the organization's file
    // beside the store, the system's defaults) stay there: a save writes
    // the store's own keys only, and the fallback still answers.
    void aSaveWritesOnlyTheStoresOwnKeys_data()
    {
        QTest::addColumn<bool>("system");
        QTest::newRow("the organization's file in the config folder") << false;
        QTest::newRow("a system default of the XDG config folders") << true;
    }
    void aSaveWritesOnlyTheStoresOwnKeys()
    {
        QFETCH(bool, system);
        open();
        const QString systemFolder = home->path() + QStringLiteral("/xdg");
        QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope, systemFolder);
        const QString fallback = system ? systemFolder + QStringLiteral("/Pellwyn/Morvantix.conf")
                                        : home->path() + QStringLiteral("/.config/Pellwyn.conf");
        {
            QSettings defaults(fallback, QSettings::IniFormat);
            defaults.setValue(QStringLiteral("orgwide"), 1);
        }
        QCOMPARE(readSetting(QStringLiteral("orgwide")).toString(), QStringLiteral("1"));
        // The store's file changes outside the program (a sync tool touches
        // it): the writer reads its keys again.
        {
            QFile file(storePath());
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-60),
                                     QFileDevice::FileModificationTime));
        }

        w->ui->GPU1IDNUD->setValue(w->ui->GPU1IDNUD->value() + 1);
        restart();
        w->ui->FPSCB->setChecked(!w->ui->FPSCB->isChecked());

        QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope,
                           QStringLiteral("/etc/xdg"));
        const QSettings own(storePath(), QSettings::IniFormat);
        QVERIFY(own.contains(QStringLiteral("gpu1")));
        QVERIFY2(!own.contains(QStringLiteral("orgwide")), qPrintable(own.allKeys().join(' ')));
        QVERIFY(QSettings(fallback, QSettings::IniFormat).contains(QStringLiteral("orgwide")));
    }

    // What changes while saves are refused (a preference, a job removed) is
    // in the store once a later save succeeds, whatever that save was for
    // (here another preference): the next start shows it all; the removed
    // job's folder, kept while the store still named the job, goes with
    // that save.
    void changesMadeWhileSavesAreRefusedAreSavedLater_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("a read-only store made writable again") << "read-only";
        QTest::newRow("a folder that takes no new file, then does") << "folder";
        QTest::newRow("a full disk with room again") << "full";
    }
    void changesMadeWhileSavesAreRefusedAreSavedLater()
    {
        QFETCH(QString, how);
        if (!openFor(how))
            QSKIP(qPrintable(QStringLiteral("no small disk: ") + disk->why()));
        const QStringList ids = queueJobs({JobWaiting, JobWaiting});
        const QString folder = jobFilePath(JobFile::Folder, ids.first());
        if (!refuseSaves(how))
            QSKIP("saves of the store cannot be refused that way here");
        w->ui->FPSCB->setChecked(false);
        w->jobMenuRow = 0;
        QVERIFY(call("removeJob"));
        QCOMPARE(linesWith(redLogLines(*w), SaveFailedText), 1);
        QVERIFY(QFileInfo::exists(folder));
        QCOMPARE(storedIds(), ids);

        allowSaves(how);
        w->ui->GPU2IDNUD->setValue(w->ui->GPU2IDNUD->value() + 1);
        QCOMPARE(storedValue(QStringLiteral("fps")).toString(), QStringLiteral("false"));
        QCOMPARE(storedIds(), ids.mid(1));
        QTRY_VERIFY(!QFileInfo::exists(folder));
        const int gpu2 = w->ui->GPU2IDNUD->value();
        restart();
        QVERIFY(!w->ui->FPSCB->isChecked());
        QCOMPARE(w->ui->GPU2IDNUD->value(), gpu2);
        QCOMPARE(*w->jobIds, ids.mid(1));
        QCOMPARE(linesWith(redLogLines(*w), QStringLiteral("automatically removed")), 0);
    }

    // Closing the window ends the run, so no later save would write what
    // refused saves held: the close makes that save. With the cause mended
    // it is written (the next start shows the change and the cleared job's
    // folder is gone); with the cause still there one box says why and
    // asks whether to close anyway: No (or no answer) keeps the window
    // open and everything it holds, so that a close once the cause is
    // mended saves it; Yes closes, and the store stays as it was. A close
    // with nothing refused writes nothing.
    void closingSavesWhatRefusedSavesHeld_data()
    {
        QTest::addColumn<QString>("how"); // empty: no save refused
        QTest::addColumn<bool>("mended");
        QTest::addColumn<int>("answer"); // the answer to the close's box
        // clang-format off
        QTest::newRow("nothing refused") << "" << false << int(QMessageBox::NoButton);
        for (const char *how : {"read-only", "folder", "read-only mount", "full"})
            QTest::addRow("%s, mended before the close", how) << QString::fromLatin1(how) << true << int(QMessageBox::NoButton);
        QTest::newRow("read-only, still, answered No") << "read-only" << false << int(QMessageBox::No);
        QTest::newRow("folder, still, not answered") << "folder" << false << int(QMessageBox::NoButton);
        QTest::newRow("full, still, answered No") << "full" << false << int(QMessageBox::No);
        QTest::newRow("read-only, still, answered Yes") << "read-only" << false << int(QMessageBox::Yes);
        QTest::newRow("folder, still, answered Yes") << "folder" << false << int(QMessageBox::Yes);
        QTest::newRow("damaged, answered Yes") << "damaged" << false << int(QMessageBox::Yes);
        QTest::newRow("a folder in the file's place, still, answered No") << "folder in place" << false << int(QMessageBox::No);
        // clang-format on
    }
    void closingSavesWhatRefusedSavesHeld()
    {
        QFETCH(QString, how);
        QFETCH(bool, mended);
        QFETCH(int, answer);
        if (!openFor(how))
            QSKIP(qPrintable(QStringLiteral("no small disk: ") + disk->why()));
        const QStringList ids = queueJobs({JobFinished, JobWaiting});
        const QString folder = jobFilePath(JobFile::Folder, ids.first());
        if (!how.isEmpty() && !refuseSaves(how))
            QSKIP("saves of the store cannot be refused that way here");
        w->ui->FPSCB->setChecked(false);
        QVERIFY(call("clearFinished"));
        QCOMPARE(*w->jobIds, ids.mid(1));
        if (how.isEmpty())
            QTRY_VERIFY(!QFileInfo::exists(folder));
        else
            QVERIFY(QFileInfo::exists(folder));
        if (mended)
            allowSaves(how);
        const QString store = platform::linkedFile(storePath());
        const QByteArray before = fileBytes(store);
        const platform::FileStamp stamp = platform::fileStamp(store);
        clearRecordedMessageBoxes();
        this->answer(QMessageBox::StandardButton(answer));
        w->show();
        const bool closed = w->close();

        if (how.isEmpty() || mended) {
            QVERIFY(closed);
            QVERIFY2(hooks->boxTexts().isEmpty(), qPrintable(hooks->boxTexts().join('\n')));
            if (how.isEmpty())
                QVERIFY(platform::fileStamp(store) == stamp);
            QCOMPARE(storedIds(), ids.mid(1));
            restart();
            QTRY_VERIFY(!QFileInfo::exists(folder));
            QVERIFY(!w->ui->FPSCB->isChecked());
            QCOMPARE(*w->jobIds, ids.mid(1));
            return;
        }
        // The box: the store's cause and way out, as the other refusals
        // give them, with No as its safe answer; with a folder in the
        // file's place no copy saved before is left, and all is lost.
        QCOMPARE(recordedMessageBoxes().size(), 1);
        const MessageBoxRequest box = recordedMessageBoxes().first();
        QCOMPARE(box.kind, int(WarningBox));
        QCOMPARE(box.title, QStringLiteral("Morvantix warning"));
        QCOMPARE(box.buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(box.safe, QMessageBox::No);
        const QString question = how == QLatin1String("folder in place")
                                     ? QStringLiteral("the copy saved before is not there, so the jobs and settings "
                                                      "as the window shows them are lost")
                                     : QStringLiteral("Close Morvantix anyway and lose those changes?");
        for (const QString &said : {QDir::toNativeSeparators(storePath()), refusedUntil(how), question})
            QVERIFY2(box.text.contains(said), qPrintable(box.text));
        QCOMPARE(fileBytes(store), before);
        QVERIFY(QFileInfo::exists(folder));
        QCOMPARE(linesWith(redLogLines(*w), SaveFailedText), 1);
        if (answer == QMessageBox::Yes) {
            QVERIFY(closed);
            QVERIFY(!w->isVisible());
            allowSaves(how);
            restart();
            QVERIFY(w->ui->FPSCB->isChecked());
            QCOMPARE(*w->jobIds, ids);
            return;
        }
        QVERIFY(!closed);
        QVERIFY(w->isVisible());
        QCOMPARE(*w->jobIds, ids.mid(1));
        QVERIFY(!w->ui->FPSCB->isChecked());
        // Once the cause is mended, the next close saves it all.
        allowSaves(how);
        clearRecordedMessageBoxes();
        QVERIFY(w->close());
        QVERIFY(recordedMessageBoxes().isEmpty());
        QCOMPARE(storedIds(), ids.mid(1));
        restart();
        QTRY_VERIFY(!QFileInfo::exists(folder));
        QVERIFY(!w->ui->FPSCB->isChecked());
        QCOMPARE(*w->jobIds, ids.mid(1));
    }

    // While Morvantix runs its copy is the store's truth: two jobs saved,
    // another hand deletes the store's file, puts a backup without the
    // jobs in its place, empties it or edits it, and the user closes the
    // window with nothing else done. The close writes the copy whole, so
    // the next start shows what the window showed. Where that write is
    // refused too (the file deleted, its folder then taking no new file),
    // one box says that the copy saved before is not there and asks before
    // all the window shows is lost; No keeps the window open, and a close
    // once the folder takes the file again writes it.
    void aCloseWritesTheWindowOverAnotherHand_data()
    {
        QTest::addColumn<QString>("how");  // what the other hand does (storetoucher::OtherHand)
        QTest::addColumn<bool>("blocked"); // then the store's folder takes no new file
        for (const char *how : {"deleted", "a backup put back by cp", "a backup put back by mv", "emptied", "a value changed"})
            QTest::newRow(how) << QString::fromLatin1(how) << false;
        QTest::newRow("deleted, its folder then taking no new file") << "deleted" << true;
    }
    void aCloseWritesTheWindowOverAnotherHand()
    {
        QFETCH(QString, how);
        QFETCH(bool, blocked);
        open();
        const QString store = storePath();
        w->ui->GPU1IDNUD->setValue(w->ui->GPU1IDNUD->value() + 1);
        const QByteArray backup = fileBytes(store);
        QVERIFY(!backup.isEmpty());
        const QStringList ids = queueJobs({JobWaiting, JobWaiting});
        QCOMPARE(storedIds(), ids);
        storetoucher::OtherHand hand(how, store, backup);
        QVERIFY(hand.done());
        if (blocked && !refuseSaves(QStringLiteral("folder")))
            QSKIP("the store's folder cannot be made to take no new file here");
        clearRecordedMessageBoxes();
        answer(QMessageBox::No);
        w->show();
        const bool closed = w->close();

        if (blocked) {
            QVERIFY(!closed);
            QCOMPARE(recordedMessageBoxes().size(), 1);
            const MessageBoxRequest box = recordedMessageBoxes().first();
            QCOMPARE(box.safe, QMessageBox::No);
            for (const QString &said : {refusedUntil(QStringLiteral("folder")),
                                        QStringLiteral("the copy saved before is not there"),
                                        QStringLiteral("Close Morvantix anyway and lose them?")})
                QVERIFY2(box.text.contains(said), qPrintable(box.text));
            QCOMPARE(linesWith(redLogLines(*w), QStringLiteral("Nothing was written")), 1);
            allowSaves(QStringLiteral("folder"));
            clearRecordedMessageBoxes();
            QVERIFY(w->close());
        } else {
            QVERIFY(closed);
            QVERIFY2(redLogLines(*w).isEmpty(), qPrintable(redLogLines(*w).join('\n')));
        }
        QVERIFY2(hooks->boxTexts().isEmpty(), qPrintable(hooks->boxTexts().join('\n')));
        compareStoreWithWindow(*w);
        restart();
        QCOMPARE(*w->jobIds, ids);
    }

    // "Add job" refused alone (the store's disk full, the store read-only,
    // its folder taking no new file, a folder in its place): the window
    // then holds nothing the store lacks, as the refused job is not in it,
    // so the close asks nothing and writes nothing; the next start shows
    // the jobs saved before.
    void aCloseAfterARefusedAddJobAloneAsksNothing_data()
    {
        QTest::addColumn<QString>("how");
        for (const char *how : {"full", "read-only", "folder"})
            QTest::newRow(how) << QString::fromLatin1(how);
    }
    void aCloseAfterARefusedAddJobAloneAsksNothing()
    {
        QFETCH(QString, how);
        if (!openWithSource(how))
            QSKIP(qPrintable(QStringLiteral("no small disk: ") + disk->why()));
        QVERIFY(probed);
        // A store larger than the page the full disk leaves.
        while (fileBytes(storePath()).size() < 6 * 1024 && w->jobCount() < 40)
            addJobs(1);
        const QStringList ids = *w->jobIds;
        QCOMPARE(storedIds(), ids);
        // On a full disk there is room for the job's script, not the queue.
        if (!refuseSaves(how, 4096))
            QSKIP("saves of the store cannot be refused that way here");
        const QString store = platform::linkedFile(storePath());
        const QByteArray before = fileBytes(store);
        const platform::FileStamp stamp = platform::fileStamp(store);
        clearRecordedMessageBoxes();
        addJobs(1);
        QCOMPARE(*w->jobIds, ids);
        QCOMPARE(recordedMessageBoxes().size(), 1);
        const MessageBoxRequest refusal = recordedMessageBoxes().first();
        QVERIFY2(refusal.text.startsWith(QStringLiteral("The job could not be added because")), qPrintable(refusal.text));
        if (how == QLatin1String("full"))
            QVERIFY2(refusal.text.contains(QStringLiteral("No space left on device")), qPrintable(refusal.text));

        clearRecordedMessageBoxes();
        this->answer(QMessageBox::No);
        w->show();
        QVERIFY(w->close());
        QVERIFY2(recordedMessageBoxes().isEmpty(), qPrintable(recordedMessageBoxes().first().text));
        QCOMPARE(fileBytes(store), before);
        QVERIFY(platform::fileStamp(store) == stamp);
        allowSaves(how);
        restart();
        QCOMPARE(*w->jobIds, ids);
    }

    // "Remove", "Clear finished" and "Clear" with a save of the store
    // refused: the jobs leave the window's queue, but the store still names
    // them, so their folders stay (and the user is told so: a line, or for
    // "Clear" a box that says nothing was cleared, with the cause, in place
    // of its success). Once the store may be saved again, the next start
    // brings them back whole.
    void removedJobsKeepTheirFoldersUntilTheStoreIsSaved_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("how");
        for (const char *action : {"removeJob", "clearFinished", "clearBttn"}) {
            for (const char *how : {"read-only", "damaged", "full", "folder in place"})
                QTest::addRow("%s, %s", action, how) << QString::fromLatin1(action) << QString::fromLatin1(how);
        }
    }
    void removedJobsKeepTheirFoldersUntilTheStoreIsSaved()
    {
        QFETCH(QString, action);
        QFETCH(QString, how);
        if (!openFor(how))
            QSKIP(qPrintable(QStringLiteral("no small disk: ") + disk->why()));
        const QStringList ids = queueJobs({JobFinished, JobFinished, JobWaiting});
        if (!refuseSaves(how))
            QSKIP("saves of the store cannot be refused that way here");
        clearRecordedMessageBoxes();
        w->jobMenuRow = 0;
        QVERIFY(call(action.toLatin1().constData()));

        QVERIFY(w->jobCount() < ids.size());
        // A folder in the file's place holds no copy of the queue: nothing
        // names the jobs, and no line may say the saved queue still does.
        const bool kept = how != QLatin1String("folder in place");
        if (kept)
            QCOMPARE(storedIds(), ids);
        for (const QString &id : ids)
            QVERIFY2(QFileInfo::exists(jobFilePath(JobFile::Script, id)), qPrintable(id));
        const QStringList boxes = hooks->boxTexts();
        QVERIFY2(!boxes.contains(QStringLiteral("Save data was cleared successfully.")), qPrintable(boxes.join('\n')));
        const QString gone = QStringLiteral("the copy saved before is not there");
        QString told;
        if (action == QLatin1String("clearBttn")) {
            QCOMPARE(recordedMessageBoxes().size(), 2); // the question, and what came of it
            const MessageBoxRequest box = recordedMessageBoxes().last();
            QCOMPARE(box.kind, int(WarningBox));
            told = box.text;
            for (const QString &said : {QStringLiteral("not cleared"), QDir::toNativeSeparators(storePath()), refusedUntil(how)})
                QVERIFY2(told.contains(said), qPrintable(told));
            QCOMPARE(told.contains(QStringLiteral("still holds them")), kept);
        } else {
            // One job: "it"; the two finished ones: "them"; with the way out
            // the other refusals give.
            const QString them = action == QLatin1String("removeJob") ? QStringLiteral("it (") : QStringLiteral("them (");
            const QString held = (kept ? QStringLiteral("still holds ") : QStringLiteral("could not be saved without ")) + them;
            const QStringList lines = startupwindow::logLines(*w).filter(QStringLiteral("taken out of the job queue"));
            QCOMPARE(lines.size(), 1);
            told = lines.first();
            for (const QString &said : {QStringLiteral("kept until Morvantix can save the queue again"), held, refusedUntil(how)})
                QVERIFY2(told.contains(said), qPrintable(told));
            QCOMPARE(told.contains(QStringLiteral("still holds")), kept);
        }
        QVERIFY2(told.contains(gone) != kept, qPrintable(told));

        // With saves taken again the next start shows the queue the store
        // names: the one saved before, or, where there was none, what the
        // window held when it closed.
        const QStringList shown = *w->jobIds;
        allowSaves(how);
        if (!kept)
            QVERIFY(w->close());
        restart();
        QCOMPARE(*w->jobIds, kept ? ids : shown);
        QCOMPARE(linesWith(redLogLines(*w), QStringLiteral("automatically removed")), 0);
    }

    // A save the store refuses is told with the store's own cause and way
    // out, the same in the red line and in "Add job"'s box: never the data
    // folder, which holds neither the store nor the cause. A store on a
    // read-only file system is refused for that, not for a read-only file.
    void aRefusedSaveIsToldWithTheStoresCause_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("why"); // the cause as the box gives it; empty: the system's own words
        // clang-format off
        QTest::newRow("a read-only store") << "read-only" << "(the file is read-only)";
        QTest::newRow("a damaged store") << "damaged" << "(the saved copy could not be read";
        QTest::newRow("a folder without write permission") << "folder" << "";
        QTest::newRow("a store on a read-only file system") << "read-only mount" << "(the file system it is on is read-only)";
        QTest::newRow("a full disk") << "full" << "";
        QTest::newRow("a folder in the file's place") << "folder in place" << "(a folder stands in its place)";
        // clang-format on
    }
    void aRefusedSaveIsToldWithTheStoresCause()
    {
        QFETCH(QString, how);
        QFETCH(QString, why);
        if (!openWithSource(how))
            QSKIP(qPrintable(QStringLiteral("no small disk: ") + disk->why()));
        QVERIFY(probed);
        const QString source = sourcePath;
        // On a full disk there is room for the job's script, not the queue.
        if (!refuseSaves(how, 4096))
            QSKIP("saves of the store cannot be refused that way here");
        // A damaged store is found by a new window, which probes anew.
        if (how == QLatin1String("damaged")) {
            QVERIFY(probe(source));
            plainForm();
        }
        clearRecordedMessageBoxes();
        addJob();

        QCOMPARE(w->jobCount(), 0);
        QCOMPARE(recordedMessageBoxes().size(), 1);
        const MessageBoxRequest box = recordedMessageBoxes().first();
        QCOMPARE(box.kind, int(CriticalBox));
        QVERIFY2(box.text.startsWith(QStringLiteral("The job could not be added because")), qPrintable(box.text));
        for (const QString &said : {QDir::toNativeSeparators(storePath()), refusedUntil(how), why})
            QVERIFY2(box.text.contains(said), qPrintable(box.text));
        QVERIFY2(!box.text.contains(QStringLiteral("data folder")), qPrintable(box.text));
        QCOMPARE(linesWith(redLogLines(*w), SaveFailedText), 1);
        QCOMPARE(linesWith(redLogLines(*w), refusedUntil(how)), 1);
        if (!why.isEmpty())
            QCOMPARE(linesWith(redLogLines(*w), why), 1);
        // The line says the copy saved before was kept only where it is there.
        const bool kept = how != QLatin1String("folder in place");
        QCOMPARE(linesWith(redLogLines(*w), QStringLiteral("The copy saved before was kept")), kept ? 1 : 0);
        QCOMPARE(linesWith(redLogLines(*w), QStringLiteral("Nothing was written")), kept ? 0 : 1);
    }

    // A store that no save can replace is told once at the start, in a box
    // that names the file and what to do: a damaged one, and a read-only one.
    void aStoreNoSaveCanReplaceIsToldAtTheStart_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("said");
        QTest::addColumn<QString>("until"); // until when changes are not saved
        // clang-format off
        QTest::newRow("a damaged store") << "damaged" << "mend the file or move it" << "you change now are not kept";
        QTest::newRow("a read-only store") << "read-only" << "make the file writable" << "saved only once the file may be written again";
        QTest::newRow("a store in a folder without write permission") << "folder" << "no permission to write in its folder" << "saved only once Morvantix may write in that folder";
        QTest::newRow("a store on a read-only file system") << "read-only mount" << "the file system it is on is read-only" << "saved only once the file may be written again";
        QTest::newRow("a folder in the store's place") << "folder in place" << "a folder stands in its place" << "remove or rename the folder";
        // clang-format on
    }
    void aStoreNoSaveCanReplaceIsToldAtTheStart()
    {
        QFETCH(QString, how);
        QFETCH(QString, said);
        QFETCH(QString, until);
        // A folder holds no queue to show.
        const int jobs = how == QLatin1String("folder in place") ? 0 : 1;
        open();
        queueJobs({JobWaiting});
        if (!refuseSaves(how))
            QSKIP("saves of the store cannot be refused that way here");
        clearRecordedMessageBoxes();
        restart();
        QCOMPARE(recordedMessageBoxes().size(), 1);
        const MessageBoxRequest box = recordedMessageBoxes().first();
        QCOMPARE(box.kind, int(WarningBox));
        // The folder is named where it is the cause.
        const QString folder = how == QLatin1String("folder")
                                   ? QDir::toNativeSeparators(QFileInfo(storePath()).absolutePath())
                                   : QDir::toNativeSeparators(storePath());
        for (const QString &text : {QDir::toNativeSeparators(storePath()), folder, said, until})
            QVERIFY2(box.text.contains(text), qPrintable(box.text));
        QVERIFY2(!box.text.contains(QStringLiteral("damaged")) || how == QLatin1String("damaged"), qPrintable(box.text));
        QCOMPARE(w->jobCount(), jobs);
        // The first refused save says so once more in the log; no box.
        w->ui->GPU1IDNUD->setValue(w->ui->GPU1IDNUD->value() + 1);
        QCOMPARE(linesWith(redLogLines(*w), SaveFailedText), 1);
        QCOMPARE(recordedMessageBoxes().size(), 1);
    }

    // The first save of a run proves the encoding by reading a sample of it
    // through QSettings; that takes no room on the store's disk. A save on a
    // disk with room for the store's new copy and no more, with an encoding
    // that reads back otherwise, is refuted all the same: the store never
    // holds what it would have read otherwise, and with room again the
    // value reaches it as meant.
    void theProofNeedsNoRoomOnTheStoresDisk()
    {
        if (!openOnSmallDisk())
            QSKIP(qPrintable(QStringLiteral("no small disk: ") + disk->why()));
        const SettingsLineEncoder wrong = [](const QString &key, const QVariant &value, QByteArray *line) {
            const bool encoded = encodeSettingsLine(key, value, line);
            line->replace("gpu1=7", "gpu1=8");
            return encoded;
        };
        injectSettingsEncoding(wrong);
        const qint64 pages = (QFileInfo(storePath()).size() + 4095) / 4096;
        QVERIFY(disk->leaveFree(pages * 4096));
        w->ui->GPU1IDNUD->setValue(7);
        QVERIFY(storedValue(QStringLiteral("gpu1")).toString() != QStringLiteral("8"));
        disk->free();
        w->ui->GPU2IDNUD->setValue(w->ui->GPU2IDNUD->value() + 1);
        QCOMPARE(storedValue(QStringLiteral("gpu1")).toString(), QStringLiteral("7"));
    }
};

QTEST_MAIN(TestFullStore)
#include "tst_fullstore.moc"
