// The settings store and the job folders on a small disk that fills up:
// a save that cannot be written whole leaves the store as it was and says so
// once, in red; "Add job" refuses a job that cannot be kept and leaves
// nothing of it behind; every job that was added comes back after a
// restart. And the start-up removes the job folders that no saved job names.
//
// The disk is a tmpfs of its own, mounted in the test's private home (root
// only; the tests that need it skip where mounting is not permitted) and
// unmounted when the test ends.
#include "jobcreationfixture.h"
#include "storedqueue.h"

#include <QTextBlock>
#include <QTextEdit>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>

using namespace jobcreation;

namespace {

const QString SaveFailedText = QStringLiteral("could not be saved");

// A tmpfs of `bytes` at `path`, unmounted by the destructor.
class SmallDisk
{
public:
    SmallDisk(const QString &path, qint64 bytes) : m_path(path)
    {
        QDir().mkpath(path);
        const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0755";
        if (::mount("tmpfs", QFile::encodeName(path).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                    options.constData())
            == 0)
            m_mounted = true;
        else
            m_why = QString::fromLocal8Bit(std::strerror(errno));
    }
    ~SmallDisk()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_path).constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    bool mounted() const { return m_mounted; }
    QString why() const { return m_why; }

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
    QString m_path;
    QString m_why;
    bool m_mounted = false;
};

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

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

} // namespace

class TestFullStore : public QObject, private Fixture
{
    Q_OBJECT
private:
    std::unique_ptr<SmallDisk> disk;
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

private slots:
    void cleanup()
    {
        w.reset();
        hooks.reset();
        disk.reset();
        home.reset();
        setMessageBoxAnswerer({});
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
    // one critical box, and nothing of the job anywhere; the jobs added
    // before it are all restored after a restart.
    void aJobThatCannotBeKeptIsRefused_data()
    {
        QTest::addColumn<qint64>("freeBytes");
        QTest::addColumn<QString>("unwritten");
        QTest::newRow("no room for the script") << qint64(0) << QStringLiteral("script");
        QTest::newRow("room for the script, not the queue")
            << qint64(4096) << QStringLiteral("store");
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
        QVERIFY(!w->ui->LogsOutRTxtBox->toPlainText().mid(logBefore.size()).contains(
            QStringLiteral("successfully added")));

        disk->free();
        restart();
        QCOMPARE(*w->jobIds, added);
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

    // A folder that no saved job names (a program killed between writing it
    // and saving the queue) is removed at start-up; nothing else is.
    void startUpRemovesOnlyUnnamedJobFolders()
    {
        open();
        storedqueue::Shape shape;
        shape.count = 1;
        shape.copyJobs = false;
        const QStringList ids = storedqueue::write(home->path(), shape);
        const QDir data(platform::dataFolder());
        const QString orphan = data.filePath(QStringLiteral("job-1300000"));
        const QString orphanTwin = data.filePath(QStringLiteral("job-1300000-2"));
        jobqueue::writeFile(orphan + QStringLiteral("/1300000.vpy"));
        jobqueue::writeFile(orphanTwin + QStringLiteral("/ProcessLogs-1300000-2.txt"));
        // Not of the job-folder form, a file, and a link to a folder elsewhere.
        const QStringList kept{QStringLiteral("job-13x"), QStringLiteral("job-"),
                               QStringLiteral("jobs-1300001"), QStringLiteral("notes")};
        for (const QString &name : kept)
            jobqueue::writeFile(data.filePath(name + QStringLiteral("/keep.txt")));
        jobqueue::writeFile(data.filePath(QStringLiteral("job-1300002")));
        const QString elsewhere = jobqueue::writeFile(home->path() + QStringLiteral("/own/keep.txt"));
        QVERIFY(QFile::link(home->path() + QStringLiteral("/own"),
                            data.filePath(QStringLiteral("job-1300003"))));
        // What a save cut off left beside the store.
        const QString storeCopy = jobqueue::writeFile(storePath() + QStringLiteral(".newk2j3"));
        const QString ownCopy = jobqueue::writeFile(storePath() + QStringLiteral(".bak"));

        restart();

        QCOMPARE(*w->jobIds, ids);
        QVERIFY(QFile::exists(jobFilePath(JobFile::Script, ids.first())));
        QVERIFY(!QFileInfo::exists(orphan));
        QVERIFY(!QFileInfo::exists(orphanTwin));
        for (const QString &name : kept)
            QVERIFY2(QFile::exists(data.filePath(name + QStringLiteral("/keep.txt"))),
                     qPrintable(name));
        QVERIFY(QFileInfo(data.filePath(QStringLiteral("job-1300002"))).isFile());
        QVERIFY(QFile::exists(elsewhere));
        QVERIFY(QFileInfo(data.filePath(QStringLiteral("job-1300003"))).isSymLink());
        QVERIFY(!QFile::exists(storeCopy));
        QVERIFY(QFile::exists(ownCopy));
    }
};

QTEST_MAIN(TestFullStore)
#include "tst_fullstore.moc"
