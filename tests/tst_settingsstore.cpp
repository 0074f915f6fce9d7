// The settings store's writer on its own: a value of another type over an
// equal-looking one is written; a save right after another of the same size
// is what QSettings reads next; the first save of a run proves the store's
// own encoding by reading its new copy back through QSettings, and saves
// through QSettings for the rest of the run when the encoding is refuted,
// and a proof that cannot be made proves nothing; what a refused save held
// is written by the next save of its run and store; a store read with an
// error is known as such from the read the program made, however often
// QSettings is asked again.
#include "storedqueue.h"
#include "storetoucher.h"
#include "testenv.h"

#include "app/settingsfile.h"
#include "app/settingshooks.h"
#include "app/settingsproof.h"
#include "app/settingsread.h"
#include "app/settingsstore.h"
#include "platform/filesystem.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSettings>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using testenv::fileBytes;

using testenv::writeBytes;

// A fresh read of the store's file (under a name QSettings never read).
QVariant freshValue(const QString &store, const QString &key, const QString &folder)
{
    const QString copy = folder + QStringLiteral("/fresh-")
                         + QString::number(QRandomGenerator::global()->generate64(), 16)
                         + QStringLiteral(".conf");
    QFile::copy(store, copy);
    return QSettings(copy, QSettings::IniFormat).value(key);
}

// Sets the file's time to `when`, as a copy that keeps times leaves it.
void holdTime(const QString &path, const QDateTime &when)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(when, QFileDevice::FileModificationTime));
}

// A store's file of the given bytes made beside the store, with the store's
// time to the nanosecond, to be put in its place (renamed over it, as an
// editor or a sync tool saves it): its name.
QByteArray nextKeepingTime(const QString &store, const QByteArray &bytes)
{
    struct stat old;
    if (::stat(QFile::encodeName(store).constData(), &old) != 0)
        return {};
    const QString next = store + QStringLiteral(".next");
    writeBytes(next, bytes);
    const struct timespec times[2] = {old.st_atim, old.st_mtim};
    ::utimensat(AT_FDCWD, QFile::encodeName(next).constData(), times, 0);
    return QFile::encodeName(next);
}

// That file put in place of the store.
void replaceKeepingTime(const QString &store, const QByteArray &bytes)
{
    const QByteArray next = nextKeepingTime(store, bytes);
    QVERIFY(!next.isEmpty());
    QVERIFY(::rename(next.constData(), QFile::encodeName(store).constData()) == 0);
}

// While it lives, no file of this process grows past `bytes`: a write past
// that fails (with no signal), in memory as on a disk.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(qint64 bytes)
        : m_signal(std::signal(SIGXFSZ, SIG_IGN))
    {
        m_held = ::getrlimit(RLIMIT_FSIZE, &m_before) == 0;
        struct rlimit limit = m_before;
        limit.rlim_cur = rlim_t(bytes);
        m_held = m_held && ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit()
    {
        if (m_held)
            ::setrlimit(RLIMIT_FSIZE, &m_before);
        std::signal(SIGXFSZ, m_signal);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;
    bool held() const { return m_held; }

private:
    struct rlimit m_before;
    void (*m_signal)(int);
    bool m_held = false;
};

} // namespace

class TestSettingsStore : public QObject
{
    Q_OBJECT

    std::unique_ptr<testenv::IsolatedHome> home;
    QStringList notices;

private slots:
    void init()
    {
        home = std::make_unique<testenv::IsolatedHome>();
        notices.clear();
        setSettingsNoticeReport([this](const QString &text) { notices << text; });
        setSettingsFailureReport({});
        // Each case is a run of its own: its first save proves the encoding.
        injectSettingsEncoding({});
    }
    void cleanup()
    {
        setSettingsNoticeReport({});
        setSettingsFailureReport({});
        injectSettingsEncoding({});
        injectStoreReadStep({});
        home.reset();
    }

    // A value of one type written over one of another that QVariant finds
    // equal to it ("true" and 1, "1" and true) is written: read again, the
    // key holds the new value in the new value's text.
    void aValueOfAnotherTypeIsWritten_data()
    {
        QTest::addColumn<QVariant>("before");
        QTest::addColumn<QVariant>("after");
        QTest::addColumn<QString>("stored"); // the file's text of the key afterwards
        // clang-format off
        QTest::newRow("1 over true") << QVariant(true) << QVariant(1) << "1";
        QTest::newRow("true over 1") << QVariant(1) << QVariant(true) << "true";
        QTest::newRow("true over the text 1") << QVariant(QStringLiteral("1")) << QVariant(true) << "true";
        QTest::newRow("the text true over true") << QVariant(true) << QVariant(QStringLiteral("true")) << "true";
        QTest::newRow("0 over false") << QVariant(false) << QVariant(0) << "0";
        // clang-format on
    }
    void aValueOfAnotherTypeIsWritten()
    {
        QFETCH(QVariant, before);
        QFETCH(QVariant, after);
        QFETCH(QString, stored);
        QVERIFY(writeSetting(QStringLiteral("key"), before));
        QVERIFY(writeSetting(QStringLiteral("key"), after));
        QCOMPARE(freshValue(settingsStorePath(), QStringLiteral("key"), home->path()).toString(), stored);
        QCOMPARE(readSetting(QStringLiteral("key")).toString(), stored);
        QVariant read = readSetting(QStringLiteral("key"));
        QVERIFY(read.convert(after.metaType()));
        QCOMPARE(read, after);
    }

    // Saves of the same size one after the other with the clock held (the
    // file's time set back to one moment after each, as a sync tool that
    // keeps times leaves it): each is what the store reads next, not the one
    // read before.
    void eachSaveIsReadBack()
    {
        const QDateTime held = QDateTime::currentDateTime().addSecs(-3600);
        for (int i = 0; i < 200; ++i) {
            const QString value = QString::number(i % 2 ? 3 : 4);
            QVERIFY(writeSetting(QStringLiteral("gpu1"), value));
            holdTime(settingsStorePath(), held);
            QCOMPARE(readSetting(QStringLiteral("gpu1")).toString(), value);
            QCOMPARE(freshValue(settingsStorePath(), QStringLiteral("gpu1"), home->path()).toString(), value);
        }
    }

    // QSettings keeps what it parsed of a file for the next object opened on
    // the same name while its size and time (to the millisecond) stay: each
    // parse of the store's bytes is a parse of those bytes, however fast
    // parses of other bytes of the same size follow one another.
    void eachParseIsOfItsOwnBytes()
    {
        for (int i = 0; i < 200; ++i) {
            const QByteArray value = QByteArray::number(i % 2 ? 3 : 4);
            const ParsedSettings parsed = parseSettingsBytes("[General]\ngpu1=" + value + '\n');
            QVERIFY(parsed.made);
            QVERIFY(!parsed.withError);
            QCOMPARE(parsed.values.value(QStringLiteral("gpu1")).toString(), QString::fromLatin1(value));
        }
    }

    // The first save of a run is read back through QSettings before it
    // replaces the store: an encoding that reads back otherwise (here one
    // that writes another number) never reaches the store, the save goes
    // through QSettings, one line says so, and so do the run's later saves.
    // An encoding that reads back as meant says nothing.
    void theFirstSaveProvesTheEncoding_data()
    {
        QTest::addColumn<QByteArray>("from"); // what the encoding writes in place of `to`
        QTest::addColumn<QByteArray>("to");
        QTest::addColumn<bool>("refuted");
        // clang-format off
        QTest::newRow("the file's own encoding") << QByteArray() << QByteArray() << false;
        QTest::newRow("an encoding that writes another value") << QByteArray("=7") << QByteArray("=8") << true;
        // The line then takes the kept line after it (gpu2=1) into its value.
        QTest::newRow("an encoding that leaves its line open") << QByteArray("=7\n") << QByteArray("=7\\\n") << true;
        // clang-format on
    }
    void theFirstSaveProvesTheEncoding()
    {
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        QFETCH(bool, refuted);
        QVERIFY(writeSetting(QStringLiteral("gpu2"), 1));
        const SettingsLineEncoder wrong = [from, to](const QString &key, const QVariant &value, QByteArray *line) {
            const bool encoded = encodeSettingsLine(key, value, line);
            line->replace(from, to);
            return encoded;
        };
        injectSettingsEncoding(from.isEmpty() ? SettingsLineEncoder() : wrong);
        // The file read again: the save keeps its lines beside the one it
        // encodes.
        writeBytes(settingsStorePath(), fileBytes(settingsStorePath()));
        for (int value : {7, 7, 5, 7}) {
            QVERIFY(writeSetting(QStringLiteral("gpu1"), value));
            QCOMPARE(freshValue(settingsStorePath(), QStringLiteral("gpu1"), home->path()).toInt(), value);
            QCOMPARE(freshValue(settingsStorePath(), QStringLiteral("gpu2"), home->path()).toInt(), 1);
        }
        QCOMPARE(notices.size(), refuted ? 1 : 0);
        if (refuted)
            QVERIFY2(notices.first().contains(QDir::toNativeSeparators(settingsStorePath())),
                     qPrintable(notices.first()));
        // Nothing of the saves is left beside the store.
        const QDir folder = QFileInfo(settingsStorePath()).absoluteDir();
        QCOMPARE(folder.entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Morvantix.conf")});
    }

    // A proof that cannot be made (its file of samples cannot be written:
    // here no file may grow past the size of the store's new copy, neither
    // in memory nor in the temporary folder, and the file of samples holds
    // a line of its own after each encoded one) proves nothing: that save
    // is written by QSettings and says nothing of the encoding, and the
    // next save proves it, here finding it wrong.
    void aProofThatCannotBeMadeProvesNothing()
    {
        const SettingsLineEncoder wrong = [](const QString &key, const QVariant &value, QByteArray *line) {
            const bool encoded = encodeSettingsLine(key, value, line);
            line->replace("=7", "=8");
            return encoded;
        };
        injectSettingsEncoding(wrong);
        const QString notes(300, QLatin1Char('n'));
        QMap<QString, QByteArray> lines;
        QVERIFY(encodeSettingsLine(QStringLiteral("gpu1"), 7, &lines[QStringLiteral("gpu1")]));
        QVERIFY(encodeSettingsLine(QStringLiteral("notes"), notes, &lines[QStringLiteral("notes")]));
        const qint64 newCopy = settingsFileBytes(lines).size();
        // The temporary folder of the proof's file, should it not be made in
        // memory: one in the test's home.
        const QString temporary = home->path() + QStringLiteral("/tmp");
        QVERIFY(QDir().mkpath(temporary));
        const QByteArray systemTemporary = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(temporary));
        bool limited = false;
        bool saved = false;
        {
            const FileSizeLimit limit(newCopy);
            limited = limit.held();
            if (limited)
                saved = writeSettings({{QStringLiteral("gpu1"), 7}, {QStringLiteral("notes"), notes}});
        }
        if (systemTemporary.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", systemTemporary);
        QVERIFY(limited);
        QVERIFY(saved);
        QCOMPARE(freshValue(settingsStorePath(), QStringLiteral("gpu1"), home->path()).toString(), QStringLiteral("7"));
        QCOMPARE(freshValue(settingsStorePath(), QStringLiteral("notes"), home->path()).toString(), notes);
        QVERIFY(notices.isEmpty());

        QVERIFY(writeSetting(QStringLiteral("gpu2"), 7));
        QCOMPARE(freshValue(settingsStorePath(), QStringLiteral("gpu2"), home->path()).toString(), QStringLiteral("7"));
        QCOMPARE(freshValue(settingsStorePath(), QStringLiteral("gpu1"), home->path()).toString(), QStringLiteral("7"));
        QCOMPARE(notices.size(), 1);
    }

    // What a save that was refused held (the store read-only) is written by
    // the next save of the run that succeeds, whatever that save is for;
    // not by a save after a start (the window then shows what the store
    // holds), nor into another store.
    void whatARefusedSaveHeldIsWrittenNext_data()
    {
        QTest::addColumn<QString>("between"); // what comes between the refused save and the next one
        QTest::addColumn<bool>("written");
        // clang-format off
        QTest::newRow("the next save of the run")        << "nothing"       << true;
        QTest::newRow("the first save after a start")    << "a start"       << false;
        QTest::newRow("the next save, of another store") << "another store" << false;
        // clang-format on
    }
    void whatARefusedSaveHeldIsWrittenNext()
    {
        QFETCH(QString, between);
        QFETCH(bool, written);
        QVERIFY(writeSetting(QStringLiteral("gpu1"), 2));
        const QString store = settingsStorePath();
        QVERIFY(QFile::setPermissions(store, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
        QVERIFY(!writeSetting(QStringLiteral("fps"), false));
        QVERIFY(QFile::setPermissions(store, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
        if (between == QLatin1String("a start")) {
            const SettingsBatch start;
        } else if (between == QLatin1String("another store")) {
            QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home->path() + QStringLiteral("/other"));
            QVERIFY(settingsStorePath() != store);
        }
        const QString saved = settingsStorePath();
        QVERIFY(writeSetting(QStringLiteral("gpu2"), 5));
        QCOMPARE(freshValue(saved, QStringLiteral("gpu2"), home->path()).toString(), QStringLiteral("5"));
        QCOMPARE(freshValue(saved, QStringLiteral("fps"), home->path()).toString(), written ? QStringLiteral("false") : QString());
    }

    // A save the store refuses names its cause and the way out, and says
    // the copy saved before was kept only where it is still there: a folder
    // in the file's place is named, with "remove or rename the folder"; a
    // cause the store does not know (here a limit on the size of a file, on
    // a disk with room) says what failed and that the next save tries
    // again, never that the disk is full; a store deleted beside a folder
    // that takes no new file has no copy left. Once the cause is gone the
    // next save writes the whole copy.
    void aRefusedSaveNamesItsCauseAndWayOut_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("why");   // in the line's brackets; empty: the system's words
        QTest::addColumn<QString>("until"); // %1: the store's file, %2: its folder
        QTest::addColumn<bool>("kept");
        // clang-format off
        QTest::newRow("a folder in the file's place") << "folder" << "a folder stands in its place" << "while that folder is there: remove or rename the folder \"%1\"" << false;
        QTest::newRow("a limit on a file's size, the disk with room") << "size limit" << "" << "until a save succeeds; the next save tries again" << true;
        QTest::newRow("deleted, its folder taking no new file") << "deleted" << "" << "while Morvantix has no permission to write in the folder \"%2\"" << false;
        // clang-format on
    }
    void aRefusedSaveNamesItsCauseAndWayOut()
    {
        QFETCH(QString, how);
        QFETCH(QString, why);
        QFETCH(QString, until);
        QFETCH(bool, kept);
        QStringList red;
        setSettingsFailureReport([&red](const QString &line) { red << line; });
        const QString store = settingsStorePath();
        const QString folder = QFileInfo(store).absolutePath();
        QVERIFY(writeSettings({{QStringLiteral("gpu1"), 2}, {QStringLiteral("fps"), false}}));
        std::optional<FileSizeLimit> limit;
        std::optional<testenv::ReadOnlyFolder> locked;
        if (how == QLatin1String("folder")) {
            QVERIFY(QFile::remove(store) && QDir().mkdir(store));
        } else if (how == QLatin1String("size limit")) {
            limit.emplace(16);
            QVERIFY(limit->held());
        } else {
            QVERIFY(QFile::remove(store));
            locked.emplace(folder);
            if (!locked->isLocked())
                QSKIP("the folder cannot be made to take no new file here");
        }
        const bool refused = !writeSetting(QStringLiteral("gpu2"), 5);
        limit.reset();
        locked.reset();
        QVERIFY(refused);

        QCOMPARE(red.size(), 1);
        const QString line = red.first();
        const SettingsSaveFailure failure = lastSettingsSaveFailure();
        until.replace(QStringLiteral("%1"), QDir::toNativeSeparators(store)).replace(QStringLiteral("%2"), QDir::toNativeSeparators(folder));
        QCOMPARE(failure.until, until);
        QCOMPARE(failure.kept, kept);
        QVERIFY(!failure.why.isEmpty());
        if (!why.isEmpty())
            QCOMPARE(failure.why, why);
        QVERIFY2(line.contains(QStringLiteral("(%1)").arg(failure.why)), qPrintable(line));
        QVERIFY2(line.contains(failure.until), qPrintable(line));
        QVERIFY2(!line.contains(QStringLiteral("disk")), qPrintable(line));
        QCOMPARE(line.contains(QStringLiteral("The copy saved before was kept")), kept);
        QCOMPARE(line.contains(QStringLiteral("Nothing was written")), !kept);

        if (how == QLatin1String("folder"))
            QVERIFY(QDir().rmdir(store));
        QVERIFY(writeSetting(QStringLiteral("gpu1"), 3));
        QVERIFY(lastSettingsSaveFailure().why.isEmpty());
        for (const auto &[key, value] : {std::pair("gpu1", "3"), std::pair("gpu2", "5"), std::pair("fps", "false")})
            QCOMPARE(freshValue(store, QLatin1String(key), home->path()).toString(), QLatin1String(value));
    }

    // A save keeps the file's own lines of the keys it does not change when
    // the file has the form QSettings writes, and encodes every key again
    // when it has another (a hand edit): either way every key reads back
    // as QSettings read it before, the changed one as written.
    void aSaveKeepsWhatItDoesNotChange_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("key"); // the key saved
        QTest::addColumn<bool>("kept");   // the other lines stay byte for byte
        // clang-format off
        QTest::newRow("as QSettings writes it") << QByteArray("[General]\nfps=false\ngpu1=2\njobid=1200001, 1200002\nlist=\"a, b\", c\n") << "gpu1" << true;
        QTest::newRow("a list in a form of its own") << QByteArray("[General]\nfps=false\ngpu1=2\nlist=a,b\n") << "gpu1" << true;
        QTest::newRow("blanks around =") << QByteArray("[General]\nfps = false\ngpu1=2\njobid = 1200001, 1200002\n") << "gpu1" << false;
        QTest::newRow("a comment") << QByteArray("[General]\n; mine\nfps=false\ngpu1=2\n") << "gpu1" << false;
        QTest::newRow("Windows line ends") << QByteArray("[General]\r\nfps=false\r\ngpu1=2\r\n") << "gpu1" << false;
        QTest::newRow("out of order") << QByteArray("[General]\ngpu1=2\nfps=false\n") << "gpu1" << false;
        QTest::newRow("a section of its own") << QByteArray("[General]\nfps=false\ngpu1=2\n[mine]\nx=1\n") << "gpu1" << false;
        // The key saved is written after the last line, which would take it in.
        QTest::newRow("a last line that opens a quote") << QByteArray("[General]\ngpu1=2\nupdateopt=\"false\n") << "vs" << false;
        QTest::newRow("a last line that ends in a backslash") << QByteArray("[General]\ngpu1=2\nupdateopt=false\\\n") << "vs" << false;
        // clang-format on
    }
    void aSaveKeepsWhatItDoesNotChange()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, key);
        QFETCH(bool, kept);
        const QString store = settingsStorePath();
        writeBytes(store, file);
        QMap<QString, QVariant> before;
        {
            const SettingsBatch start;
            for (const QString &key : start.keys())
                before.insert(key, start.value(key));
        }
        QVERIFY(writeSetting(key, 5));
        before.insert(key, QStringLiteral("5"));
        const QString copy = home->path() + QStringLiteral("/read.conf");
        QVERIFY(QFile::copy(store, copy));
        const QSettings after(copy, QSettings::IniFormat);
        QCOMPARE(after.allKeys().size(), before.size());
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            QCOMPARE(after.value(it.key()), it.value());
        if (kept)
            QCOMPARE(fileBytes(store), QByteArray(file).replace("gpu1=2", "gpu1=5"));
        QVERIFY(notices.isEmpty());
    }

    // A store's file put in place beside the program (renamed over it with
    // the old file's size and time, as a sync tool or an editor that keeps
    // times leaves it; or only its mode changed) while the early read reads
    // the store, or after it: what the start reads and the run saves is that
    // file, whole or damaged, never a parse of the one before it. After a
    // start the run's copy is the store's truth: the file put in place is
    // written over by the next save, whole or damaged; a store the start
    // found damaged stays unwritten for the run, mended or not.
    void aFileChangedBesideTheProgramIsReadAnew_data()
    {
        // "during": while the early read reads the store; "held": while the
        // early read is held past its wait right after it opened the store (a
        // slow disk); "early": after it, before the start; "run": after a start.
        QTest::addColumn<QString>("when");
        QTest::addColumn<QString>("before"); // what the store was: "whole", "damaged"
        QTest::addColumn<QString>("change"); // what is put in its place: "whole", "damaged", or "mode" (its mode changed)
        QTest::addColumn<bool>("readable");
        QTest::addColumn<QString>("gpu1"); // what the run holds of "gpu1": "2" in the first file, "3" in the next
        // clang-format off
        QTest::newRow("a whole file after the early read")                           << "early"  << "whole"   << "whole"   << true  << "3";
        QTest::newRow("a damaged file after the early read")                         << "early"  << "whole"   << "damaged" << false << "3";
        QTest::newRow("a damaged file's mode after the early read")                  << "early"  << "damaged" << "mode"    << false << "3";
        QTest::newRow("a whole file over a damaged one after the early read")        << "early"  << "damaged" << "whole"   << true  << "3";
        QTest::newRow("a whole file while the early read reads")                     << "during" << "whole"   << "whole"   << true  << "3";
        QTest::newRow("a damaged file while the early read reads")                   << "during" << "whole"   << "damaged" << false << "3";
        QTest::newRow("a whole file over a damaged one while the early read reads")  << "during" << "damaged" << "whole"   << true  << "3";
        QTest::newRow("a whole file while the early read is held")                   << "held"   << "whole"   << "whole"   << true  << "3";
        QTest::newRow("a damaged file while the early read is held")                 << "held"   << "whole"   << "damaged" << false << "3";
        QTest::newRow("a whole file over a damaged one while the early read is held") << "held"  << "damaged" << "whole"   << true  << "3";
        QTest::newRow("a whole file after a start, written over")                    << "run"    << "whole"   << "whole"   << true  << "2";
        QTest::newRow("a damaged file after a start, written over")                  << "run"    << "whole"   << "damaged" << true  << "2";
        QTest::newRow("a whole file over a damaged one after a start")               << "run"    << "damaged" << "whole"   << false << "3";
        // clang-format on
    }
    void aFileChangedBesideTheProgramIsReadAnew()
    {
        QFETCH(QString, when);
        QFETCH(QString, before);
        QFETCH(QString, change);
        QFETCH(bool, readable);
        QFETCH(QString, gpu1);
        const QString store = settingsStorePath();
        const QByteArray path = QFile::encodeName(store);
        // Of one size: QSettings' own cache tells files apart by size and time.
        const QByteArray whole = "[General]\ngpu1=2\njobid=1200001\n";
        const QByteArray damaged = "[General]\ngpu1=3\n[jobid=120001\n";
        const QByteArray mended = "[General]\ngpu1=3\njobid=1200001\n";
        QCOMPARE(damaged.size(), whole.size());
        const QByteArray first = before == QLatin1String("damaged") ? damaged : whole;
        const QByteArray next = change == QLatin1String("whole") ? mended : damaged;
        if (when == QLatin1String("during")) {
            // The early read is held on a pipe at the store's path, which
            // gives it the first file's bytes and ends only once the next
            // file is in its place.
            QVERIFY(QDir().mkpath(QFileInfo(store).absolutePath()));
            QCOMPARE(::mkfifo(path.constData(), 0600), 0);
            prefetchSettingsStore();
            // The pipe takes a writer once the read has opened it.
            int pipe = -1;
            const auto opened = [&pipe, &path] {
                if (pipe < 0)
                    pipe = ::open(path.constData(), O_WRONLY | O_NONBLOCK);
                return pipe >= 0;
            };
            QTRY_VERIFY(opened());
            const bool given = ::write(pipe, first.constData(), size_t(first.size())) == first.size();
            replaceKeepingTime(store, next);
            ::close(pipe);
            QVERIFY(given);
            QTRY_VERIFY(settingsStorePrefetched());
        } else if (when == QLatin1String("held")) {
            writeBytes(store, first);
            const QByteArray placed = nextKeepingTime(store, next);
            QVERIFY(!placed.isEmpty());
            const storetoucher::HeldRead held([&placed, &path] { ::rename(placed.constData(), path.constData()); });
            prefetchSettingsStore();
            QTRY_VERIFY(settingsStorePrefetched());
            QVERIFY(held.done());
        } else {
            writeBytes(store, first);
            if (when == QLatin1String("early")) {
                prefetchSettingsStore();
                QTRY_VERIFY(settingsStorePrefetched());
            } else {
                const SettingsBatch start;
            }
            if (change == QLatin1String("mode"))
                QVERIFY(QFile::setPermissions(store, QFile::permissions(store) | QFileDevice::ReadGroup));
            else
                replaceKeepingTime(store, next);
        }
        const QByteArray placed = fileBytes(store);
        if (when != QLatin1String("run")) {
            const SettingsBatch start;
        }
        QCOMPARE(settingsStoreReadable(), readable);
        QCOMPARE(readSetting(QStringLiteral("gpu1")).toString(), gpu1);
        QCOMPARE(writeSetting(QStringLiteral("gpu2"), 5), readable);
        if (!readable) {
            QCOMPARE(fileBytes(store), placed);
            return;
        }
        QCOMPARE(freshValue(store, QStringLiteral("gpu1"), home->path()).toString(), gpu1);
        QCOMPARE(freshValue(store, QStringLiteral("gpu2"), home->path()).toString(), QStringLiteral("5"));
    }

    // The first save's proof reads, through QSettings, a sample of each
    // encoded line and the kept line before it: a kept line or an encoded
    // one left open takes the line after it in, and an entry of its own
    // kind anywhere in a long list is in the sample.
    void theProofReadsTheLinesBesideEncodedOnes_data()
    {
        QTest::addColumn<QByteArray>("kept"); // the kept line "a=..." before the encoded "b"
        QTest::addColumn<int>("entries");     // of the encoded list
        QTest::addColumn<QByteArray>("from"); // what the encoding writes in place of `to`
        QTest::addColumn<QByteArray>("to");
        QTest::addColumn<bool>("proved");
        // clang-format off
        QTest::newRow("lines that end their entries") << QByteArray("a=1\n") << 3 << QByteArray() << QByteArray() << true;
        QTest::newRow("a kept line left open") << QByteArray("a=\"1\n") << 3 << QByteArray() << QByteArray() << false;
        QTest::newRow("an encoded line left open") << QByteArray("a=1\n") << 3 << QByteArray("\n") << QByteArray("\\\n") << false;
        QTest::newRow("a long list") << QByteArray("a=1\n") << 10000 << QByteArray() << QByteArray() << true;
        QTest::newRow("a long list, one entry of its kind encoded otherwise") << QByteArray("a=1\n") << 10000 << QByteArray("\xc3\xa9") << QByteArray("e") << false;
        // clang-format on
    }
    void theProofReadsTheLinesBesideEncodedOnes()
    {
        QFETCH(QByteArray, kept);
        QFETCH(int, entries);
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        QFETCH(bool, proved);
        QStringList list;
        for (int i = 0; i < entries; ++i)
            list << QStringLiteral("/videos/job %1.mkv").arg(i);
        list[entries / 2] = QStringLiteral("/vidéos/job.mkv");
        const LineEncoder encode = [from, to](const QString &key, const QVariant &value, QByteArray *line) {
            const bool encoded = encodeSettingsLine(key, value, line);
            if (!from.isEmpty())
                line->replace(from, to);
            return encoded;
        };
        QMap<QString, QByteArray> lines{{QStringLiteral("a"), kept}, {QStringLiteral("c"), "c=2\n"}};
        QVERIFY(encode(QStringLiteral("b"), list, &lines[QStringLiteral("b")]));
        // The kept lines' values are what QSettings read of them in the old file.
        QMap<QString, QVariant> values = parseSettingsBytes("[General]\n" + kept + "c=2\n").values;
        values.insert(QStringLiteral("b"), list);
        const EncodingProof proof = proveEncodedLines(values, lines, {QStringLiteral("b")}, encode);
        QCOMPARE(proof, proved ? EncodingProof::Proved : EncodingProof::Refuted);
    }

    // While the program runs its copy is the store's truth: whatever another
    // hand does to the file beside it (a key removed by hand, a value
    // changed, an older backup put back, the file deleted, emptied, cut,
    // rewritten again and again, touched, away for a while, its link
    // pointed elsewhere), no save of the run reads the file, waits for it
    // or is refused for it; once the hand is done, the next save leaves the
    // file holding exactly the copy (all the start read, and every value set
    // since), and the next start reads that. So does a store of unusual
    // lines saved with a new key.
    void theRunsSavesWriteItsCopyWhateverTheFileBecame_data()
    {
        QTest::addColumn<QString>("how"); // what the other hand does (storetoucher::OtherHand)
        for (const char *how :
             {"a key removed, renamed over", "a key removed, written in place", "a value changed",
              "a job's keys removed", "a backup put back by cp", "a backup put back by mv", "deleted",
              "emptied", "cut", "rewritten in place every 50 ms", "rewritten in place every 200 ms",
              "touched all the while", "away for 2.5 s and back", "its link pointed elsewhere",
              "of unusual lines", "rewritten in unusual lines with a new key"})
            QTest::newRow(how) << QString::fromLatin1(how);
    }
    void theRunsSavesWriteItsCopyWhateverTheFileBecame()
    {
        QFETCH(QString, how);
        QStringList red;
        setSettingsFailureReport([&red](const QString &line) { red << line; });
        const QString store = settingsStorePath();
        // A queue of jobs 0 to 2 as stored (copy jobs: no files needed).
        storedqueue::Shape shape;
        shape.count = 3;
        const QList<QPair<QString, QVariant>> jobs = storedqueue::keys(home->path(), shape);
        const auto queueOf = [&jobs](const QList<int> &rows) {
            QList<QPair<QString, QVariant>> queue;
            for (const auto &entry : jobs) {
                QVariantList list;
                for (const int row : rows)
                    list << entry.second.toList().at(row);
                queue.append({entry.first, list});
            }
            return queue;
        };
        QMap<QString, QVariant> expected;
        const auto save = [&expected](const QList<QPair<QString, QVariant>> &values) {
            for (const auto &entry : values)
                expected.insert(entry.first, entry.second);
            return writeSettings(values);
        };
        QVERIFY(save(queueOf({0, 1}) + QList<QPair<QString, QVariant>>{{QStringLiteral("gpu2"), 3}}));
        // A backup made before "Show FPS" and "Show percentage" were first unticked.
        const QByteArray backup = fileBytes(store);
        QVERIFY(save({{QStringLiteral("fps"), false}, {QStringLiteral("percent"), false}}));
        QVERIFY(storetoucher::OtherHand::prepare(how, store));
        if (how == QLatin1String("of unusual lines"))
            expected.insert(QStringLiteral("mine/x"), 1);
        {
            const SettingsBatch start;
            for (auto it = expected.cbegin(); it != expected.cend(); ++it)
                QVERIFY2(sameReadBack(start.value(it.key()), it.value()), qPrintable(it.key()));
        }

        // From here on no read of the file: the run knows what it holds.
        int reads = 0;
        injectStoreReadStep([&reads](int) { ++reads; });
        storetoucher::OtherHand hand(how, store, backup);
        QVERIFY(hand.done());
        // A preference unticked, job 1 removed, a job added, a job's state saved.
        const QList<QList<QPair<QString, QVariant>>> saves{
            {{QStringLiteral("timer"), false}},
            queueOf({0}),
            queueOf({0, 2}),
            {{QStringLiteral("state"), QVariantList{QStringLiteral("Finished"), QStringLiteral("Waiting")}}}};
        for (const auto &values : saves)
            QVERIFY2(save(values), qPrintable(values.first().first));
        hand.stop();
        // The next save.
        QVERIFY(save({{QStringLiteral("gpu1"), 4}}));
        injectStoreReadStep({});
        QCOMPARE(reads, 0);
        QVERIFY2(red.isEmpty(), qPrintable(red.join('\n')));
        QVERIFY(lastSettingsSaveFailure().why.isEmpty());
        if (how == QLatin1String("its link pointed elsewhere")) {
            QVERIFY(QFileInfo(store).isSymLink());
            QCOMPARE(platform::linkedFile(store), storetoucher::OtherHand::otherFile(store));
        }
        const QMap<QString, QVariant> held = parseSettingsBytes(fileBytes(platform::linkedFile(store))).values;
        QVERIFY2(readsBackAs(held, expected), qPrintable(QStringList(held.keys()).join(' ')));

        const SettingsBatch start;
        QVERIFY(settingsStoreReadable());
        QCOMPARE(start.keys(), QStringList(expected.keys()));
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QVERIFY2(sameReadBack(start.value(it.key()), it.value()), qPrintable(it.key()));
    }

    // A store that keeps changing while the start reads it (another program
    // touches its times, over and over), or is renamed away right after the
    // start opened it (back in a moment, or not), is not damaged: the start
    // takes the whole bytes it read, and the run's saves write the store.
    void aFileThatWillNotHoldStillIsNoDamage_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("touched all the while the start reads it") << "touched";
        QTest::newRow("renamed away at the start's open, back in a moment") << "away";
        QTest::newRow("renamed away at the start's open for longer") << "away for long";
    }
    void aFileThatWillNotHoldStillIsNoDamage()
    {
        QFETCH(QString, how);
        QStringList red;
        setSettingsFailureReport([&red](const QString &line) { red << line; });
        const QString store = settingsStorePath();
        // Large enough that no read of it is over before the next touch.
        const QString notes(4 * 1024 * 1024, QLatin1Char('n'));
        QVERIFY(writeSettings({{QStringLiteral("notes"), notes}, {QStringLiteral("gpu1"), 2}}));
        const auto wholeStore = [&](int gpu2) {
            QCOMPARE(freshValue(store, QStringLiteral("notes"), home->path()).toString(), notes);
            QCOMPARE(freshValue(store, QStringLiteral("gpu1"), home->path()).toString(), QStringLiteral("2"));
            QCOMPARE(freshValue(store, QStringLiteral("gpu2"), home->path()).toString(), QString::number(gpu2));
        };

        if (how == QLatin1String("touched")) {
            storetoucher::Toucher toucher(store, std::chrono::milliseconds(20000));
            QTRY_VERIFY(toucher.touches() > 0);
            const storetoucher::EveryReadTouched touched(toucher);
            const SettingsBatch start;
            QCOMPARE(start.value(QStringLiteral("notes")).toString(), notes);
        } else {
            const bool briefly = how == QLatin1String("away");
            std::unique_ptr<storetoucher::RenamedAway> away;
            injectStoreReadStep([&](int attempt) {
                if (attempt == 0)
                    away = std::make_unique<storetoucher::RenamedAway>(
                        store, briefly ? std::chrono::milliseconds(100) : std::chrono::milliseconds(-1));
            });
            {
                const SettingsBatch start;
                QCOMPARE(start.value(QStringLiteral("notes")).toString(), notes);
            }
            injectStoreReadStep({});
            QVERIFY(away);
            QCOMPARE(away->renamed(), !briefly);
            away.reset();
        }
        QVERIFY(settingsStoreReadable());
        QVERIFY(writeSetting(QStringLiteral("gpu2"), 5));
        QVERIFY2(red.isEmpty(), qPrintable(red.join('\n')));
        wholeStore(5);
        QVERIFY(writeSetting(QStringLiteral("gpu2"), 6));
        wholeStore(6);
    }

    // Another program writes the store in place (it empties the file, and
    // writes its bytes back after a gap) while the start reads it: the read
    // waits for the file as for one gone for a moment, and an emptied or cut
    // file is never the store's truth. A read the writer holds past the
    // wait leaves the store unwritten for the run; the next start reads it
    // all, and its next save writes everything.
    void aFileWrittenInPlaceIsWaitedFor_data()
    {
        QTest::addColumn<int>("gap");    // microseconds from emptying to rewriting; -1: held past the wait
        QTest::addColumn<bool>("whole"); // the read meets the file whole within its wait
        QTest::newRow("rewritten at once") << 0 << true;
        QTest::newRow("rewritten after 200 us") << 200 << true;
        QTest::newRow("rewritten after 0.6 s") << 600000 << true;
        QTest::newRow("held past the wait") << -1 << false;
    }
    void aFileWrittenInPlaceIsWaitedFor()
    {
        QFETCH(int, gap);
        QFETCH(bool, whole);
        const QString store = settingsStorePath();
        const QStringList ids{QStringLiteral("1200001"), QStringLiteral("1200002")};
        QMap<QString, QVariant> expected{{QStringLiteral("fps"), false},
                                         {QStringLiteral("percent"), false},
                                         {QStringLiteral("gpu2"), 3},
                                         {QStringLiteral("jobid"), ids},
                                         {QStringLiteral("input"), QStringList{"/in/a.mkv", "/in/b.mkv"}}};
        QList<QPair<QString, QVariant>> values;
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            values.append({it.key(), it.value()});
        QVERIFY(writeSettings(values));
        const QByteArray bytes = fileBytes(store);
        storetoucher::InPlaceWriter::Shape shape;
        shape.gap = std::chrono::microseconds(std::max(gap, 0));
        shape.held = gap < 0;
        storetoucher::InPlaceWriter writer(store, bytes, shape);
        {
            const storetoucher::WrittenAtTheNextRead written(writer);
            const SettingsBatch start;
            QCOMPARE(settingsStoreReadable(), whole);
            if (whole) {
                for (auto it = expected.cbegin(); it != expected.cend(); ++it)
                    QVERIFY2(sameReadBack(start.value(it.key()), it.value()), qPrintable(it.key()));
            }
        }
        writer.release();
        QTRY_VERIFY(writer.done());
        QVERIFY(!writer.failed());
        if (!whole) {
            QCOMPARE(fileBytes(store), bytes);
            QVERIFY(settingsStoreWasBeingWritten());
            QVERIFY(!writeSetting(QStringLiteral("gpu1"), 7));
            QCOMPARE(fileBytes(store), bytes);
            // The next start reads it whole.
            const SettingsBatch start;
            QVERIFY(settingsStoreReadable());
        }
        // The next good save writes everything the window holds.
        QVERIFY(writeSetting(QStringLiteral("gpu1"), 7));
        expected.insert(QStringLiteral("gpu1"), 7);
        QVERIFY(readsBackAs(parseSettingsBytes(fileBytes(store)).values, expected));
        // And the next start reads it all.
        const SettingsBatch start;
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QVERIFY2(sameReadBack(start.value(it.key()), it.value()), qPrintable(it.key()));
    }

    // A value the store's file cannot hold (a text with a lone UTF-16
    // surrogate has no UTF-8 form: nothing reads back as it) is refused for
    // what it is, and with it the values of its write, which go into the
    // copy together or not at all (a job's lists): none of them is written
    // or carried into later saves; every later save is written; the red
    // line names the key and says its value cannot be stored, once.
    void aValueTheFileCannotHoldBlocksNoOtherSave_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("with"); // a key saved with it, or none
        QTest::addColumn<bool>("held");    // the file holds the value: it is written
        const QString high = QString(QChar(0xd800)) + QStringLiteral("1.2.4");
        const QString low = QStringLiteral("/videos/") + QChar(0xdc00) + QStringLiteral(".mkv");
        // clang-format off
        QTest::newRow("a text with a lone high surrogate") << "update" << QVariant(high) << "" << false;
        QTest::newRow("a list entry with a lone low surrogate") << "output" << QVariant(QVariantList{QStringLiteral("/a.mkv"), low}) << "" << false;
        QTest::newRow("a text list of one such text") << "output" << QVariant(QStringList{low}) << "" << false;
        QTest::newRow("saved with another key") << "output" << QVariant(QStringList{QStringLiteral("/a.mkv"), low}) << "jobid" << false;
        // Streamed whole, as a list of one value is: held.
        QTest::newRow("a list of one such text") << "output" << QVariant(QVariantList{low}) << "" << true;
        QTest::newRow("a list of one such text, saved with another key") << "output" << QVariant(QVariantList{low}) << "jobid" << true;
        // clang-format on
    }
    void aValueTheFileCannotHoldBlocksNoOtherSave()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        QFETCH(QString, with);
        QFETCH(bool, held);
        QStringList red;
        setSettingsFailureReport([&red](const QString &line) { red << line; });
        QVERIFY(writeSetting(QStringLiteral("gpu1"), 2));
        const QString store = settingsStorePath();
        const QStringList ids{QStringLiteral("1200001"), QStringLiteral("1200002")};
        QList<QPair<QString, QVariant>> save{{key, value}};
        if (!with.isEmpty())
            save.append({with, ids});
        QCOMPARE(writeSettings(save), held);
        // What was saved with it is written with it, or not at all.
        if (!with.isEmpty())
            QCOMPARE(freshValue(store, with, home->path()).toStringList(), held ? ids : QStringList());
        QCOMPARE(freshValue(store, QStringLiteral("gpu1"), home->path()).toString(), QStringLiteral("2"));
        if (held) {
            QCOMPARE(freshValue(store, key, home->path()), value);
            QVERIFY(red.isEmpty());
            return;
        }
        QVERIFY(!freshValue(store, key, home->path()).isValid());
        QCOMPARE(red.size(), 1);
        for (const QString &said : {QStringLiteral("\"%1\"").arg(key), QStringLiteral("cannot be stored")})
            QVERIFY2(red.first().contains(said), qPrintable(red.first()));
        QVERIFY2(!red.first().contains(QStringLiteral("disk")), qPrintable(red.first()));
        QVERIFY(lastSettingsSaveFailure().why.contains(key));

        // Later saves are written whole, without it.
        QVERIFY(writeSetting(QStringLiteral("gpu2"), 5));
        QVERIFY(lastSettingsSaveFailure().why.isEmpty());
        QVERIFY(writeSetting(QStringLiteral("fps"), false));
        QCOMPARE(freshValue(store, QStringLiteral("gpu2"), home->path()).toString(), QStringLiteral("5"));
        QCOMPARE(freshValue(store, QStringLiteral("fps"), home->path()).toString(), QStringLiteral("false"));
        QVERIFY(!freshValue(store, key, home->path()).isValid());
        // Asked again, it is refused again, and said no more.
        QVERIFY(!writeSettings(save));
        QCOMPARE(red.size(), 1);
    }

    // A store edited by hand with an escape of a lone surrogate in a key
    // the window saves: that key's value, saved again, is refused; the
    // saves of every other key are written, the hand-edited line kept byte
    // for byte. Where the file is not of the writer's form no line of it
    // is kept, and written again the value would not come back: the saves
    // are refused with that cause, naming the key, and the file stays.
    void aHandEditedValueTheFileCannotHoldBlocksNoOtherSave_data()
    {
        QTest::addColumn<QByteArray>("edited");
        QTest::addColumn<bool>("kept"); // the file has the writer's form: its lines are kept
        // clang-format off
        QTest::newRow("in the writer's form") << QByteArray("[General]\ngpu1=2\nupdate=\\xd800\n") << true;
        QTest::newRow("out of the writer's order") << QByteArray("[General]\nupdate=\\xd800\ngpu1=2\n") << false;
        // clang-format on
    }
    void aHandEditedValueTheFileCannotHoldBlocksNoOtherSave()
    {
        QFETCH(QByteArray, edited);
        QFETCH(bool, kept);
        QStringList red;
        setSettingsFailureReport([&red](const QString &line) { red << line; });
        const QString store = settingsStorePath();
        writeBytes(store, edited);
        {
            const SettingsBatch start;
        }
        const QString version = readSetting(QStringLiteral("update")).toString();
        QCOMPARE(version, QString(QChar(0xd800)));
        QVERIFY(!writeSetting(QStringLiteral("update"), version + QStringLiteral("1")));
        QCOMPARE(writeSetting(QStringLiteral("gpu2"), 5), kept);
        if (kept) {
            QCOMPARE(freshValue(store, QStringLiteral("gpu2"), home->path()).toString(), QStringLiteral("5"));
            QVERIFY(fileBytes(store).contains("update=\\xd800\n"));
            return;
        }
        QCOMPARE(fileBytes(store), edited);
        const SettingsSaveFailure failure = lastSettingsSaveFailure();
        QVERIFY2(failure.why.contains(QStringLiteral("\"update\" cannot be written again")), qPrintable(failure.why));
        QVERIFY2(!failure.until.contains(QStringLiteral("disk")), qPrintable(failure.until));
        QVERIFY2(!red.join('\n').contains(QStringLiteral("disk")), qPrintable(red.join('\n')));
    }

    // A value saved again unchanged (read back from the file as another run
    // reads it) is one the store holds: the file is not replaced, for
    // every width of number as for the rest.
    void anUnchangedValueLeavesTheFileUntouched_data()
    {
        QTest::addColumn<QVariant>("value");
        // clang-format off
        QTest::newRow("a boolean") << QVariant(true);
        QTest::newRow("an int") << QVariant(7);
        QTest::newRow("a text") << QVariant(QStringLiteral("1.2.3"));
        QTest::newRow("a double") << QVariant(0.1);
        QTest::newRow("a large double") << QVariant(1e20);
        QTest::newRow("a float") << QVariant(0.1f);
        QTest::newRow("an unsigned int") << QVariant(4000000000u);
        QTest::newRow("a 64-bit int") << QVariant(qlonglong(-9000000000LL));
        QTest::newRow("an unsigned 64-bit int") << QVariant(qulonglong(18000000000000000000ULL));
        QTest::newRow("a list of numbers") << QVariant(QVariantList{0.5, 4000000000u, qlonglong(-9000000000LL)});
        // clang-format on
    }
    void anUnchangedValueLeavesTheFileUntouched()
    {
        QFETCH(QVariant, value);
        const QString store = settingsStorePath();
        QVERIFY(writeSettings({{QStringLiteral("gpu1"), 2}, {QStringLiteral("value"), value}}));
        // Read anew, as the next run reads it.
        writeBytes(store, fileBytes(store));
        {
            const SettingsBatch start;
        }
        const platform::FileStamp before = platform::fileStamp(store);
        QVERIFY(writeSetting(QStringLiteral("value"), value));
        QVERIFY(platform::fileStamp(store) == before);
    }

    // The proof's sample of a long list takes one entry of each kind of
    // character the encoding treats apart, and a character whose encoding
    // depends on the one before it is a kind of its own: a 3-byte UTF-8
    // character right after a 2-byte one, a hexadecimal digit right after a
    // numeric escape. An encoder made wrong for only that pair is refuted,
    // though an entry with the same characters the other way round comes
    // first in the list.
    void theProofTakesEachKindOfCharacterApart_data()
    {
        QTest::addColumn<QString>("before"); // an entry of the same characters, earlier in the list
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QByteArray>("from"); // what the wrong encoder writes in place of `to`
        QTest::addColumn<QByteArray>("to");
        const QString twoThenThree = QStringLiteral("caf\u00e9\u20ac");
        const QString threeThenTwo = QStringLiteral("caf\u20ac\u00e9");
        const QString escapeThenHex = QStringLiteral("x\u0001a");
        const QString hexThenEscape = QStringLiteral("xa\u0001");
        // clang-format off
        QTest::newRow("a 3-byte character after a 2-byte one") << threeThenTwo << twoThenThree << QByteArray("\xc3\xa9\xe2\x82\xac") << QByteArray("\xc3\xa9\xe2\x82\xad");
        QTest::newRow("a hex digit after a numeric escape") << hexThenEscape << escapeThenHex << QByteArray("\\x1\\x61") << QByteArray("\\x1a");
        // clang-format on
    }
    void theProofTakesEachKindOfCharacterApart()
    {
        QFETCH(QString, before);
        QFETCH(QString, entry);
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        QStringList list;
        for (int i = 0; i < 200; ++i)
            list << QStringLiteral("/videos/job %1.mkv").arg(i);
        list[40] = before;
        list[120] = entry;
        QMap<QString, QVariant> values{{QStringLiteral("b"), list}};
        for (const bool wrong : {false, true}) {
            const LineEncoder encode = [&](const QString &key, const QVariant &value, QByteArray *line) {
                const bool encoded = encodeSettingsLine(key, value, line);
                if (wrong)
                    line->replace(from, to);
                return encoded;
            };
            QMap<QString, QByteArray> lines;
            QVERIFY(encode(QStringLiteral("b"), list, &lines[QStringLiteral("b")]));
            // The wrong encoder is wrong for the one entry alone.
            QCOMPARE(lines.value(QStringLiteral("b")).count(to), wrong ? 1 : 0);
            const EncodingProof proof = proveEncodedLines(values, lines, {QStringLiteral("b")}, encode);
            QCOMPARE(proof, wrong ? EncodingProof::Refuted : EncodingProof::Proved);
        }
    }

    // A store QSettings reads with an error: the start-up's read knows, and
    // so does every later question, though QSettings then serves the file
    // from its memory and reports no error (here a second start on the
    // unchanged file, and reads of single keys). No save replaces it; a
    // later start that finds it mended writes it again.
    void aStoreReadWithAnErrorIsKnownAndKept_data()
    {
        QTest::addColumn<int>("starts");
        QTest::addColumn<bool>("early"); // read first on a thread of its own, as the window does
        // clang-format off
        QTest::newRow("one start")                            << 1 << false;
        QTest::newRow("a second start on the unchanged file") << 2 << false;
        QTest::newRow("read early, then one start")           << 1 << true;
        QTest::newRow("read early, written before any start") << 0 << true;
        // clang-format on
    }
    void aStoreReadWithAnErrorIsKnownAndKept()
    {
        QFETCH(int, starts);
        QFETCH(bool, early);
        const QString store = settingsStorePath();
        const QByteArray broken = "[General]\njobid=1200001\n[broken\ninput=/a.mkv\n";
        writeBytes(store, broken);
        if (early) {
            prefetchSettingsStore();
            // What the start then finds is what the early read found.
            QTRY_VERIFY(settingsStorePrefetched());
        }
        for (int i = 0; i < starts; ++i) {
            SettingsBatch start;
            QCOMPARE(readSetting(QStringLiteral("jobid")).toString(), QStringLiteral("1200001"));
        }
        QVERIFY(!settingsStoreReadable());
        QVERIFY(!writeSetting(QStringLiteral("gpu1"), 3));
        QVERIFY(!writeSettings({{QStringLiteral("jobid"), QVariantList{}}}));
        QCOMPARE(fileBytes(store), broken);

        writeBytes(store, "[General]\njobid=1200001\ninput=/a.mkv\n");
        {
            SettingsBatch start;
        }
        QVERIFY(settingsStoreReadable());
        QVERIFY(writeSetting(QStringLiteral("gpu1"), 3));
        QCOMPARE(readSetting(QStringLiteral("gpu1")).toInt(), 3);
    }
};

QTEST_MAIN(TestSettingsStore)
#include "tst_settingsstore.moc"
