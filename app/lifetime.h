#pragma once
// The program's own lifetime: one running copy per user account, and the
// end that the system asks for. Both are set up by main(), around the one
// window; test programs that build windows of their own are not affected.
#include <QLockFile>

#include <functional>

class QObject;

// The lock file in the data folder held by the running copy. Two copies on
// one account would each rewrite the whole saved queue (jobs added in the
// other one lost) and could run the same job at once. A lock left by a copy
// that no longer runs (it crashed or was killed) is taken over.
class InstanceLock
{
public:
    InstanceLock();
    // Takes the lock; when another copy holds it (or it cannot be made), a
    // box says so and false is returned: the program then ends at once,
    // having written nothing.
    bool claim();

private:
    QLockFile m_lock;
};

// On a termination request of the system (platform/termination): `end`
// runs (the window's end of its run: the tools of a running job end, its
// partial files go, the queue is saved, and nobody is asked), then the
// program exits.
void endOnTerminationRequest(QObject *window, const std::function<void()> &end);
