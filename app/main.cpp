#include "app/lifetime.h"
#include "app/mainwindow.h"
#include "app/uifont.h"
#include "platform/adapters.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // The graphics adapters are listed while the application starts.
    platform::prefetchGraphicsAdapters();
    // Before each repaint Qt compares every widget to repaint with each of
    // its siblings above it, to skip what an opaque sibling covers. The job
    // table holds three buttons per row as siblings, so that comparison grows
    // with the square of the queue: a queue of 10,000 jobs kept the window
    // busy for seconds after start-up. Painting the covered parts costs far
    // less here.
    if (!qEnvironmentVariableIsSet("QT_NO_SUBTRACTOPAQUESIBLINGS"))
        qputenv("QT_NO_SUBTRACTOPAQUESIBLINGS", "1");
    QApplication app(argc, argv);
    // The form's fixed geometry is laid out for the Windows UI font; elsewhere
    // a font that fits it is chosen.
    applyInterfaceFont();
    // One copy per user account; a second one ends here, writing nothing.
    InstanceLock instance;
    if (!instance.claim())
        return 1;
    // The window lives until the process ends. A fatal failure during its
    // construction or its first show (no graphics adapter, no TLS) ends the
    // process with the window's recorded exit code, before any event loop.
    Morvantix window;
    endOnTerminationRequest(&window, [&window] { window.endAsTheSystemAsks(); });
    if (window.fatalExitCode != 0)
        return window.fatalExitCode;
    window.show();
    if (window.fatalExitCode != 0)
        return window.fatalExitCode;
    const int code = app.exec();
    return window.fatalExitCode != 0 ? window.fatalExitCode : code;
}
