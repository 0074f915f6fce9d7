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

// Before `process` starts: the memory it frees stays with it for what it
// allocates next, instead of going back to the system to be handed out
// again as fresh (zero-filled, faulted-in) pages. For an encoder whose
// decoded frames are shared by two outputs (the live preview's frames):
// glibc gives the top of its heap back to the system as soon as more than
// twice the largest block it has unmapped (a frame buffer) lies free there,
// and once a third frame buffer has been alive at a time, the buffers take
// turns at that top, so one is given back and the next one faulted in again
// at every frame. Here (glibc) the child's GLIBC_TUNABLES keep up to 256 MiB
// free at the top of its heap and fix the size above which a block is mapped
// on its own at 32 MiB (the most glibc raises it to by itself), so that
// frames up to that size come from the heap; tunables of the program's own
// environment are passed on after these, so theirs win. The Windows heap has
// no setting that one process can give another: there the child's heap is
// left as the system makes it.
void retainFreedMemory(QProcess *process);

} // namespace platform
