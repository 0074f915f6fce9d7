#include "platform/processstart.h"

#include <QProcess>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>
#endif

namespace platform {

#ifdef Q_OS_WIN
namespace {

// The one job object of the program. Its handle is never closed by the
// program itself: the system closes it when the program ends, and the job
// then kills every process in it.
HANDLE programJob()
{
    static const HANDLE job = [] {
        HANDLE handle = CreateJobObjectW(nullptr, nullptr);
        if (!handle)
            return HANDLE(nullptr);
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        if (!SetInformationJobObject(handle, JobObjectExtendedLimitInformation, &limits,
                                     sizeof limits)) {
            CloseHandle(handle);
            return HANDLE(nullptr);
        }
        return handle;
    }();
    return job;
}

void bindToProgram(qint64 pid)
{
    HANDLE job = programJob();
    if (!job || pid <= 0)
        return;
    HANDLE process = OpenProcess(PROCESS_SET_QUOTA | PROCESS_TERMINATE, FALSE, DWORD(pid));
    if (!process)
        return;
    AssignProcessToJobObject(job, process);
    CloseHandle(process);
}

} // namespace
#endif

void startBoundProcess(QProcess *process, const QString &program, const QStringList &arguments,
                       QIODevice::OpenMode mode)
{
    if (!process)
        return;
#ifdef Q_OS_WIN
    process->start(program, arguments, mode);
    // The tools start no processes of their own before they have read their
    // arguments, so binding right after the start covers them all.
    bindToProgram(process->processId());
#else
    const pid_t parent = getpid();
    process->setChildProcessModifier([parent] {
        // Runs in the child between fork and exec; the signal stays set
        // across exec. A parent that died before this call is caught by the
        // second test.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent)
            _exit(127);
    });
    process->start(program, arguments, mode);
#endif
}

void retainFreedMemory(QProcess *process)
{
    if (!process)
        return;
#ifdef Q_OS_WIN
    // The heap of a Windows process is set up by the process itself
    // (HeapSetInformation); nothing is passed on to a child.
    Q_UNUSED(process);
#else
    QProcessEnvironment environment = process->processEnvironment();
    if (environment.isEmpty())
        environment = QProcessEnvironment::systemEnvironment();
    const QString retained =
        QStringLiteral("glibc.malloc.trim_threshold=268435456:glibc.malloc.mmap_threshold=33554432");
    const QString own = environment.value(QStringLiteral("GLIBC_TUNABLES"));
    // Later settings of a tunable override earlier ones.
    environment.insert(QStringLiteral("GLIBC_TUNABLES"),
                       own.isEmpty() ? retained : retained + QLatin1Char(':') + own);
    process->setProcessEnvironment(environment);
#endif
}

} // namespace platform
