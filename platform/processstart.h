#pragma once
// Child processes that end with the program. Every tool the program starts
// is bound to it, so that no encoder, frame server or probe keeps running
// after the program has ended, however it ended (closed, crashed, killed):
// on Windows each child is put into a job object that kills its processes
// when the program's handle to it closes (JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE);
// elsewhere each child asks the kernel for a kill signal when its parent
// dies (PR_SET_PDEATHSIG). The program's own end, on a termination request
// from the system, is in platform/termination.
#include <QIODevice>
#include <QString>
#include <QStringList>

class QProcess;

namespace platform {

// Starts `process` with the program and its argument list (never through a
// shell), bound to the lifetime of this program.
void startBoundProcess(QProcess *process, const QString &program, const QStringList &arguments,
                       QIODevice::OpenMode mode = QIODevice::ReadWrite);

} // namespace platform
