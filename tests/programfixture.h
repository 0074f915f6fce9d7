#pragma once
// Fixture for the tests of the built program itself (build/morvantix): a
// display of its own (Xvfb, so that the real window can be found and its
// buttons pressed with xdotool), the program started on a private home, and
// the processes that belong to that home found in /proc.
#include "testenv.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSettings>
#include <QtTest>

#include <csignal>
#include <memory>

namespace programfixture {

// An X server for one test program, on a display number it picks itself.
// It does not reset when its last client goes (-noreset): a program started
// while it reset could not connect, as a program started right after the
// one before it ended would, on a loaded machine.
class OwnDisplay
{
public:
    OwnDisplay()
    {
        m_server.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"),
                                                QStringLiteral("-screen"), QStringLiteral("0"),
                                                QStringLiteral("1024x768x24"),
                                                QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                                                QStringLiteral("-noreset")});
        m_server.waitForStarted(10000);
        QElapsedTimer timer;
        timer.start();
        while (!m_server.canReadLine() && m_server.state() == QProcess::Running
               && timer.elapsed() < 20000)
            m_server.waitForReadyRead(500);
        const QString number = QString::fromLatin1(m_server.readLine()).trimmed();
        if (!number.isEmpty())
            m_name = QLatin1Char(':') + number;
    }
    ~OwnDisplay()
    {
        m_server.terminate();
        if (!m_server.waitForFinished(5000)) {
            m_server.kill();
            m_server.waitForFinished(5000);
        }
    }
    QString name() const { return m_name; }

private:
    QProcess m_server;
    QString m_name;
};

// Runs xdotool on the display: true when it ran to its end and did what it
// was asked (an X error ends it with a failure), its output in `output`.
// xdotool closes its connection only after the server has answered its
// requests, so what it sent has been taken when it returns.
inline bool xdotool(const OwnDisplay &display, const QStringList &args, QString *output = nullptr)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display.name());
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("xdotool"), args);
    const bool done = p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit
                      && p.exitCode() == 0;
    if (output)
        *output = done ? QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed() : QString();
    return done;
}

// The first visible window that xdotool finds with the search `args`, or an
// empty text.
inline QString searchWindow(const OwnDisplay &display, const QStringList &args)
{
    QString found;
    xdotool(display, QStringList{QStringLiteral("search")} + args, &found);
    return found.section(QLatin1Char('\n'), 0, 0);
}

// The first visible window of the process `pid`, or an empty text.
inline QString windowOf(const OwnDisplay &display, qint64 pid)
{
    return searchWindow(display, {QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                  QString::number(pid)});
}

// A process of the machine, as /proc shows it.
struct ProcessEntry
{
    qint64 pid = 0;
    QString name;
};

// The live processes (zombies left out) whose environment holds HOME=`home`:
// the program and every tool it started, however deep.
inline QList<ProcessEntry> processesOfHome(const QString &home)
{
    QList<ProcessEntry> found;
    const QByteArray needle = "HOME=" + QFile::encodeName(home);
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        if (!isPid || pid == QCoreApplication::applicationPid())
            continue;
        QFile environ(QStringLiteral("/proc/%1/environ").arg(pid));
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!environ.open(QIODevice::ReadOnly) || !stat.open(QIODevice::ReadOnly))
            continue;
        if (!environ.readAll().split('\0').contains(needle))
            continue;
        const QByteArray line = stat.readAll();
        const int open = line.indexOf('('), close = line.lastIndexOf(')');
        if (open < 0 || close < 0 || line.mid(close + 2, 1) == "Z")
            continue;
        found.append({pid, QString::fromLocal8Bit(line.mid(open + 1, close - open - 1))});
    }
    return found;
}

inline QStringList names(const QList<ProcessEntry> &processes)
{
    QStringList list;
    for (const ProcessEntry &p : processes)
        list << p.name;
    list.sort();
    return list;
}

// Ends every process of `home` that is left (those the test started).
inline void killProcessesOfHome(const QString &home)
{
    for (const ProcessEntry &p : processesOfHome(home))
        ::kill(pid_t(p.pid), SIGKILL);
}

// The built program on `home`, on the display (or offscreen without one).
inline void startProgram(QProcess &program, const QString &home, const OwnDisplay *display,
                         const QStringList &extraEnvironment = {},
                         const QString &executable = testenv::buildDir() + QStringLiteral("/morvantix"))
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home);
    env.insert(QStringLiteral("MORVANTIX_UPDATE_URL"), QStringLiteral("http://127.0.0.1:9/update.txt"));
    if (display) {
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("DISPLAY"), display->name());
    } else {
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    }
    for (const QString &pair : extraEnvironment)
        env.insert(pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1));
    program.setProcessEnvironment(env);
    program.start(executable, {});
    program.waitForStarted(10000);
}

// The saved queue of `home` as the store holds it now.
inline QVariant storedQueueKey(const QString &home, const QString &key)
{
    QSettings store(home + QStringLiteral("/.config/Pellwyn/Morvantix.conf"), QSettings::IniFormat);
    return store.value(key);
}

} // namespace programfixture
