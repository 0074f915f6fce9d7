#include "adapters.h"
#include "mainwindow.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>

int main(int argc, char *argv[])
{
    // The graphics adapters are listed while the application starts.
    platform::prefetchGraphicsAdapters();
    QApplication app(argc, argv);
#ifndef Q_OS_WIN
    // The form's fixed geometry is laid out for the Windows UI font; the
    // usual Linux default is much wider and cuts labels. Use a font of
    // Windows-like metrics when one is installed.
    for (const QString &family : {QStringLiteral("Nimbus Sans"), QStringLiteral("Liberation Sans")}) {
        if (QFontDatabase::hasFamily(family)) {
            app.setFont(QFont(family, 9));
            break;
        }
    }
#endif
    // The window lives until the process ends. A fatal failure during its
    // construction or its first show (no graphics adapter, no TLS) ends the
    // process with the window's recorded exit code, before any event loop.
    Morvantix window;
    if (window.fatalExitCode != 0)
        return window.fatalExitCode;
    window.show();
    if (window.fatalExitCode != 0)
        return window.fatalExitCode;
    const int code = app.exec();
    return window.fatalExitCode != 0 ? window.fatalExitCode : code;
}
