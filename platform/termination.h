#pragma once
// Requests from the system that the program end: SIGTERM (sent at log-out
// and shutdown), SIGINT and SIGHUP here; on Windows the console's close,
// log-off and shutdown events. The program answers them in its own event
// loop, so that it can end its tools and keep its queue before it exits.
// (Its tools end with it in any case: platform/processstart.)
#include <functional>

class QObject;

namespace platform {

// From now on, such a request calls `handler` once, in the event loop of
// `context`'s thread (never inside the signal handler itself). The handler
// is expected to end the program.
void onTerminationRequest(QObject *context, std::function<void()> handler);

// True from the moment such a request is handled: the program is ending.
// Whatever still runs until it has (the end of a box that the request
// closed, say) starts no new work.
bool terminationRequested();

} // namespace platform
