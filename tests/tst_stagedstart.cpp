// The built program started from its staged application folder as a user
// starts it from a desktop session: its start prints nothing on standard
// error (no warning of Qt's plug-in loader about the TLS back-end, nor any
// other), and it ends when it is asked to.
#include "testenv.h"
#include "updateserver.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest>

namespace {
// Whether the running process `pid` has the shared object `name` mapped.
bool mapsLibrary(qint64 pid, const QByteArray &name)
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(name);
}
} // namespace

class TestStagedStart : public QObject
{
    Q_OBJECT
private slots:
    void startPrintsNothingOnStandardError()
    {
        testenv::IsolatedHome home;
        // The update check is answered on this machine.
        UpdateServer server("Version=1.2.3\n");
        const QString runtime = home.path() + QStringLiteral("/runtime");
        QVERIFY(QDir().mkpath(runtime));
        QVERIFY(QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"QT_DEBUG_PLUGINS", "QT_LOGGING_RULES", "QT_FATAL_WARNINGS"})
            env.remove(QString::fromLatin1(name));
        env.insert("HOME", home.path());
        env.insert("XDG_CONFIG_HOME", home.path() + "/.config");
        env.insert("XDG_DATA_HOME", home.path() + "/.local/share");
        env.insert("XDG_CACHE_HOME", home.path() + "/.cache");
        env.insert("XDG_RUNTIME_DIR", runtime);
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("MORVANTIX_UPDATE_URL", QString::fromLatin1(server.url()));

        QProcess program;
        program.setProcessEnvironment(env);
        program.setWorkingDirectory(home.path());
        program.start(QStringLiteral(MORVANTIX_BUILD_DIR "/morvantix"), {});
        QVERIFY(program.waitForStarted(10000));
        // Started: the update request has come, and the window's show has
        // made Qt load its TLS back-end (it scans the application folder's
        // tls folder for plug-ins first).
        QTRY_VERIFY_WITH_TIMEOUT(program.state() == QProcess::NotRunning
                                     || (!server.requests.isEmpty()
                                         && mapsLibrary(program.processId(), "libqopensslbackend.so")),
                                 30000);
        QCOMPARE(program.state(), QProcess::Running);
        QVERIFY(QFile::exists(home.path() + "/.config/Pellwyn/Morvantix.conf"));

        // Asked to end as the session asks at log-out; it must not linger.
        program.terminate();
        if (!program.waitForFinished(10000)) {
            program.kill();
            program.waitForFinished(5000);
            QFAIL("the program did not end when asked to");
        }
        // It saves its queue and ends by itself, not by the signal.
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        QCOMPARE(QString::fromLocal8Bit(program.readAllStandardError()), QString());
    }
};

QTEST_MAIN(TestStagedStart)
#include "tst_stagedstart.moc"
