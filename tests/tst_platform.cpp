#include "platform/adapters.h"
#include "platform/system.h"
#include "platform/taskbar.h"
#include "testenv.h"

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
