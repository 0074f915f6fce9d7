// The settings store's writer on its own: a value of another type over an
// equal-looking one is written; a save right after another of the same size
// is what QSettings reads next; the first save of a run proves the store's
// own encoding by reading its new copy back through QSettings, and saves
// through QSettings for the rest of the run when the encoding is refuted;
// a store read with an error is known as such from the read the program
// made, however often QSettings is asked again.
#include "testenv.h"

#include "app/settingsfile.h"
#include "app/settingsstore.h"

#include <QFile>
#include <QRandomGenerator>
#include <QSettings>
#include <QtTest>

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
        injectSettingsEncoding({});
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

    // Saves of the same size one right after the other (within the time
    // the file system tells apart): QSettings reads each one, not the one
    // it read before.
    void eachSaveIsReadBack()
    {
        for (int i = 0; i < 200; ++i) {
            const QString value = QString::number(i % 2 ? 3 : 4);
            QVERIFY(writeSetting(QStringLiteral("gpu1"), value));
            QCOMPARE(readSetting(QStringLiteral("gpu1")).toString(), value);
        }
    }

    // The first save of a run is read back through QSettings before it
    // replaces the store: an encoding that reads back otherwise (here one
    // that writes another number) never reaches the store, the save goes
    // through QSettings, one line says so, and so do the run's later saves.
    // An encoding that reads back as meant says nothing.
    void theFirstSaveProvesTheEncoding_data()
    {
        QTest::addColumn<bool>("refuted");
        QTest::newRow("the file's own encoding") << false;
        QTest::newRow("an encoding that writes another value") << true;
    }
    void theFirstSaveProvesTheEncoding()
    {
        QFETCH(bool, refuted);
        QVERIFY(writeSetting(QStringLiteral("gpu2"), 1));
        const SettingsLineEncoder wrong = [](const QString &key, const QVariant &value, QByteArray *line) {
            const bool encoded = encodeSettingsLine(key, value, line);
            line->replace("=7", "=8");
            return encoded;
        };
        injectSettingsEncoding(refuted ? wrong : SettingsLineEncoder());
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

    // A save keeps the file's own lines of the keys it does not change when
    // the file has the form QSettings writes, and encodes every key again
    // when it has another (a hand edit): either way every key reads back
    // as QSettings read it before, the changed one as written.
    void aSaveKeepsWhatItDoesNotChange_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("kept"); // the other lines stay byte for byte
        // clang-format off
        QTest::newRow("as QSettings writes it") << QByteArray("[General]\nfps=false\ngpu1=2\njobid=1200001, 1200002\nlist=\"a, b\", c\n") << true;
        QTest::newRow("blanks around =") << QByteArray("[General]\nfps = false\ngpu1=2\njobid = 1200001, 1200002\n") << false;
        QTest::newRow("a comment") << QByteArray("[General]\n; mine\nfps=false\ngpu1=2\n") << false;
        QTest::newRow("Windows line ends") << QByteArray("[General]\r\nfps=false\r\ngpu1=2\r\n") << false;
        QTest::newRow("out of order") << QByteArray("[General]\ngpu1=2\nfps=false\n") << false;
        QTest::newRow("a section of its own") << QByteArray("[General]\nfps=false\ngpu1=2\n[mine]\nx=1\n") << false;
        // clang-format on
    }
    void aSaveKeepsWhatItDoesNotChange()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, kept);
        const QString store = settingsStorePath();
        writeBytes(store, file);
        QMap<QString, QVariant> before;
        {
            SettingsBatch start;
            for (const QString &key : start.settings().allKeys())
                before.insert(key, start.settings().value(key));
        }
        QVERIFY(writeSetting(QStringLiteral("gpu1"), 5));
        before.insert(QStringLiteral("gpu1"), QStringLiteral("5"));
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
        if (early)
            prefetchSettingsStore();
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
