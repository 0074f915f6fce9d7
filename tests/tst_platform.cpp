#include "testenv.h"

#include "platform/adapters.h"
#include "platform/filesystem.h"
#include "platform/system.h"
#include "platform/taskbar.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class TestPlatform : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(home.isValid()); }

    void adaptersOfThisMachine()
    {
        // Mesa's lavapipe is installed with the program's dependencies, so at
        // least its CPU device is listed.
        const QStringList names = platform::graphicsAdapters();
        QVERIFY2(!names.isEmpty(), "no Vulkan physical device found");
        for (const QString &n : names)
            QVERIFY(!n.trimmed().isEmpty());
    }

    void injectedAdapters()
    {
        platform::injectGraphicsAdapters(QStringList{"GPU A", "Microsoft Basic Render Driver"});
        QCOMPARE(platform::graphicsAdapters(), QStringList({"GPU A", "Microsoft Basic Render Driver"}));
        platform::injectGraphicsAdapters(QStringList{});
        QVERIFY(platform::graphicsAdapters().isEmpty());
        platform::injectGraphicsAdapters(std::nullopt);
        QVERIFY(!platform::graphicsAdapters().isEmpty());
    }

    void shellRunsFixedWords()
    {
        // Words with blanks and quotes reach the command unchanged.
        QTemporaryDir dir;
        const QString file = dir.filePath("it's a file");
        const auto cmd = platform::shellCommand({"touch", file});
        QProcess p;
        p.start(cmd.program, cmd.arguments);
        QVERIFY(p.waitForFinished(10000));
        QCOMPARE(p.exitCode(), 0);
        QVERIFY(QFile::exists(file));
    }

    void sessionCommandsAreObservedNotRun()
    {
        testenv::detachedCommands().clear();
        QVERIFY(platform::startDetached(platform::sessionCommand(platform::SessionAction::Shutdown)));
        QVERIFY(platform::startDetached(platform::sessionCommand(platform::SessionAction::SignOut)));
        QCOMPARE(testenv::detachedCommands().size(), 2);
        QVERIFY(testenv::detachedCommands().at(0).contains("poweroff"));
        QVERIFY(testenv::detachedCommands().at(1).contains("terminate-user"));
    }

    void systemFacts()
    {
        QVERIFY(platform::processorCount() >= 1);
        QCOMPARE(platform::missingTlsDependency(), QString());
        QVERIFY(!platform::hardwareEncoderLibraryPresent(platform::HardwareEncoderLibrary::Nvenc, "C:\\Windows"));
    }

    // One rule for whether two paths are one file: a link and its file are
    // one, a file that does not exist yet is known by its cleaned path, and
    // letter case tells files apart except on Windows.
    void sameFile_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("same");

        const QDir dir(QDir(home.path()).filePath(QStringLiteral("same-file")));
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("sub"))));
        const QString clip = dir.filePath(QStringLiteral("Clip.mkv"));
        const QString other = dir.filePath(QStringLiteral("other.mkv"));
        for (const QString &path : {clip, other}) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        const QString link = dir.filePath(QStringLiteral("link.mkv"));
        QVERIFY(QFile::exists(link) || QFile::link(clip, link));
        const QString missing = dir.filePath(QStringLiteral("out.mp4"));
#ifdef Q_OS_WIN
        const bool caseIgnored = true;
#else
        const bool caseIgnored = false;
#endif

        QTest::newRow("the file itself") << clip << clip << true;
        QTest::newRow("dot segments") << dir.filePath(QStringLiteral("sub/../Clip.mkv")) << clip << true;
        QTest::newRow("native separators") << QDir::toNativeSeparators(clip) << clip << true;
        QTest::newRow("a link to the file") << link << clip << true;
        QTest::newRow("a link to the file, dot segments")
            << dir.filePath(QStringLiteral("sub/../link.mkv")) << clip << true;
        QTest::newRow("a link and another file") << link << other << false;
        QTest::newRow("two files") << clip << other << false;
        QTest::newRow("a missing file and an existing one") << missing << clip << false;
        QTest::newRow("a missing file, two spellings")
            << dir.filePath(QStringLiteral("sub/../out.mp4")) << missing << true;
        QTest::newRow("two missing files") << missing << dir.filePath(QStringLiteral("out.mkv")) << false;
        QTest::newRow("letter case, an existing file")
            << dir.filePath(QStringLiteral("clip.mkv")) << clip << caseIgnored;
        QTest::newRow("letter case, a missing file")
            << dir.filePath(QStringLiteral("OUT.mp4")) << missing << caseIgnored;
    }

    void sameFile()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, same);
        QCOMPARE(platform::sameFile(a, b), same);
        QCOMPARE(platform::sameFile(b, a), same);
    }

    void taskbarRecordsLastState()
    {
        QWidget w;
        TaskbarProgress *t = TaskbarProgress::create(w.winId());
        QVERIFY(t);
        QVERIFY(TaskbarProgress::lastRecord().held);
        t->setState(TaskbarProgress::Error);
        t->setValue(100, 100);
        QCOMPARE(TaskbarProgress::lastRecord().state, TaskbarProgress::Error);
        QCOMPARE(TaskbarProgress::lastRecord().completed, 100u);
        delete t;
        QVERIFY(!TaskbarProgress::lastRecord().held);
    }

private:
    testenv::IsolatedHome home;
};

QTEST_MAIN(TestPlatform)
#include "tst_platform.moc"
