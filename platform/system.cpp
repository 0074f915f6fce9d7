/*
 * Answers questions about the machine, and builds and runs shell commands. A SessionAction goes
 * through sessionCommand to shellCommand, which gives a program and its arguments but starts
 * nothing. startDetached then either launches that pair or hands it to the observer, which is kept
 * in one function-local static.
 */
#include "platform/system.h"

#include "platform/paths.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QThread>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <dlfcn.h>
#include <unistd.h>
#endif

namespace platform {

int processorCount()
{
#ifdef Q_OS_WIN
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return int(info.dwNumberOfProcessors);
#else
    // sysconf gives -1 when it cannot tell, and then Qt's own count is used.
    const long n = sysconf(_SC_NPROCESSORS_ONLN);
    return n > 0 ? int(n) : QThread::idealThreadCount();
#endif
}

bool hardwareEncoderLibraryPresent(HardwareEncoderLibrary library, const QString &windowsDir)
{
#ifdef Q_OS_WIN
    const QString file = library == HardwareEncoderLibrary::Nvenc
                             ? QStringLiteral("%1\\System32\\nvEncodeAPI64.dll")
                             : QStringLiteral("%1\\System32\\amfrt64.dll");
    return QFile::exists(file.arg(windowsDir));
#else
    Q_UNUSED(windowsDir);
    const char *name = library == HardwareEncoderLibrary::Nvenc ? "libnvidia-encode.so.1"
                                                                : "libamfrt64.so.1";
    // Loading the library uses the loader's own search, so no folder has to be known; the handle
    // is closed again because only the answer is needed.
    void *handle = dlopen(name, RTLD_LAZY | RTLD_LOCAL);
    if (!handle)
        return false;
    dlclose(handle);
    return true;
#endif
}

namespace {
QString shellQuote(const QString &word)
{
    QString quoted = word;
    // Inside single quotes the shell takes every character literally except the quote itself, so
    // each one closes the string, adds an escaped quote and opens it again: it's becomes
    // 'it'\''s'.
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

std::function<void(const ShellCommand &)> &observer()
{
    static std::function<void(const ShellCommand &)> fn;
    return fn;
}
} // namespace

ShellCommand shellCommand(const QStringList &words)
{
#ifdef Q_OS_WIN
    return {QStringLiteral("cmd.exe"), QStringList{QStringLiteral("/C")} + words};
#else
    // The shell gives way to the command ("exec"), so the command itself is
    // the child that was started, and ends with the program as every tool.
    QStringList quoted;
    for (const QString &w : words)
        quoted << shellQuote(w);
    // The words systemctl and poweroff give the script exec 'systemctl' 'poweroff'.
    return {QStringLiteral("/bin/sh"),
            {QStringLiteral("-c"), QStringLiteral("exec ") + quoted.join(QLatin1Char(' '))}};
#endif
}

ShellCommand sessionCommand(SessionAction action)
{
#ifdef Q_OS_WIN
    return shellCommand({QStringLiteral("shutdown"),
                         action == SessionAction::Shutdown ? QStringLiteral("/s")
                                                           : QStringLiteral("/l")});
#else
    if (action == SessionAction::Shutdown)
        return shellCommand({QStringLiteral("systemctl"), QStringLiteral("poweroff")});
    return shellCommand({QStringLiteral("loginctl"), QStringLiteral("terminate-user"),
                         QString::number(getuid())});
#endif
}

bool startDetached(const ShellCommand &command)
{
    // With an observer set, nothing is launched and the call reports success.
    if (observer()) {
        observer()(command);
        return true;
    }
    return QProcess::startDetached(command.program, command.arguments);
}

void setDetachedCommandObserver(std::function<void(const ShellCommand &)> fn)
{
    // Passing an empty function removes the observer, so later commands are really started.
    observer() = std::move(fn);
}

} // namespace platform
