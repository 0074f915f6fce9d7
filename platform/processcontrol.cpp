/*
 * Pauses and continues a process given only its id, refusing ids that name no single process.
 */
#include "platform/processcontrol.h"

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <signal.h>
#include <sys/types.h>
#endif

namespace platform {

bool suspendProcess(qint64 pid)
{
    // On POSIX, kill takes 0 as the caller's own process group and -1 as every process it may
    // signal.
    if (pid <= 0)
        return false;
#ifdef Q_OS_WIN
    if (!DebugActiveProcess(DWORD(pid)))
        return false;
    DebugSetProcessKillOnExit(FALSE);
    return true;
#else
    return ::kill(pid_t(pid), SIGSTOP) == 0;
#endif
}

bool resumeProcess(qint64 pid)
{
    if (pid <= 0)
        return false;
#ifdef Q_OS_WIN
    return DebugActiveProcessStop(DWORD(pid)) != 0;
#else
    return ::kill(pid_t(pid), SIGCONT) == 0;
#endif
}

} // namespace platform
