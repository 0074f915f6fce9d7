#include "app/lifetime.h"

#include "app/mainwindow.h"
#include "app/messagebox.h"
#include "platform/paths.h"
#include "queue/queuerun.h"
#include "platform/termination.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

namespace {

QString lockPath()
{
    return platform::joinPath(platform::dataFolder(), QStringLiteral("\\Morvantix.lock"));
}

void refuseStart(int kind, const QString &title, const QString &text)
{
    std::fprintf(stderr, "%s\n", qPrintable(text));
    showMessageBox(nullptr, kind, title, text, QMessageBox::Ok);
}

} // namespace

InstanceLock::InstanceLock()
    : m_lock(lockPath())
{
    // Only a holder that no longer runs makes the lock stale, however long
    // the running copy has been open.
    m_lock.setStaleLockTime(0);
}

bool InstanceLock::claim()
{
    QDir().mkpath(platform::dataFolder());
    if (m_lock.tryLock(0))
        return true;
    if (m_lock.error() == QLockFile::LockFailedError) {
        refuseStart(WarningBox, QStringLiteral("Morvantix warning"),
                    QStringLiteral("Morvantix is already running for this user account. Only one "
                                   "copy can run at a time, so that no job of the queue is lost: "
                                   "use the Morvantix window that is already open."));
    } else {
        refuseStart(CriticalBox, QStringLiteral("Morvantix error"),
                    QStringLiteral("Morvantix cannot create its lock file \"%1\". Check that its "
                                   "data folder can be written.")
                        .arg(QDir::toNativeSeparators(lockPath())));
    }
    return false;
}

void endOnTerminationRequest(Morvantix *window)
{
    platform::onTerminationRequest(window, [window] {
        queuerun::abandonRunningJob(window);
        QCoreApplication::exit(0);
    });
}
