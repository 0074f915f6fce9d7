#pragma once
// Suspending and resuming a running child process by its process id.
// On Windows the program attaches to the process as a debugger
// (DebugActiveProcess), which stops all its threads, and tells the system not
// to kill it when the debugger goes away (DebugSetProcessKillOnExit(FALSE)),
// so a paused encoder survives if this program ends; detaching
// (DebugActiveProcessStop) resumes it. Elsewhere SIGSTOP and SIGCONT.
#include <QtGlobal>

namespace platform {

// Both return whether the system call succeeded.
bool suspendProcess(qint64 pid);
bool resumeProcess(qint64 pid);

} // namespace platform
