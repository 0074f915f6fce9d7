#include "platform/termination.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace platform {

namespace {

struct Request
{
    QPointer<QObject> context;
    std::function<void()> handler;
    bool handled = false;
};

Request &request()
{
    static Request r;
    return r;
}

void handleOnce()
{
    Request &r = request();
    if (r.handled || !r.handler)
        return;
    r.handled = true;
    r.handler();
}

#ifdef Q_OS_WIN
HANDLE handledEvent = nullptr;

// Runs on a thread of the system's: the request is handed to the event
// loop, and the system is kept waiting (it ends the process when this
// returns) until it has been handled.
BOOL WINAPI consoleRequest(DWORD type)
{
    switch (type) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        break;
    default:
        return FALSE;
    }
    if (QObject *context = request().context) {
        QMetaObject::invokeMethod(
            context, [] {
                handleOnce();
                SetEvent(handledEvent);
            },
            Qt::QueuedConnection);
        WaitForSingleObject(handledEvent, 10000);
    }
    return TRUE;
}
#else
int wakeFds[2] = {-1, -1};

// Only what is safe in a signal handler: one byte into the pipe.
void onSignal(int)
{
    const char byte = 1;
    const ssize_t ignored = ::write(wakeFds[1], &byte, 1);
    (void)ignored;
}
#endif

} // namespace

bool terminationRequested()
{
    return request().handled;
}

void onTerminationRequest(QObject *context, std::function<void()> handler)
{
    request().context = context;
    request().handler = std::move(handler);
    request().handled = false;
#ifdef Q_OS_WIN
    if (!handledEvent)
        handledEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    SetConsoleCtrlHandler(consoleRequest, TRUE);
#else
    if (wakeFds[0] < 0 && ::pipe2(wakeFds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto *notifier = new QSocketNotifier(wakeFds[0], QSocketNotifier::Read, context);
    QObject::connect(notifier, &QSocketNotifier::activated, context, [] {
        char bytes[16];
        while (::read(wakeFds[0], bytes, sizeof bytes) > 0) {
        }
        handleOnce();
    });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        sigaction(signal, &action, nullptr);
#endif
}

} // namespace platform
