#include "platform/adapters.h"
#include "app/lifetime.h"
#include "app/mainwindow.h"

#include "app/uifont.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // The graphics adapters are listed while the application starts.
    platform::prefetchGraphicsAdapters();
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
    endOnTerminationRequest(&window);
    if (window.fatalExitCode != 0)
        return window.fatalExitCode;
    window.show();
    if (window.fatalExitCode != 0)
        return window.fatalExitCode;
    const int code = app.exec();
    return window.fatalExitCode != 0 ? window.fatalExitCode : code;
}
