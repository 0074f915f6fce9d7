#include "app/lifetime.h"

#include "app/messagebox.h"
#include "platform/filesystem.h"
#include "platform/paths.h"
#include "platform/termination.h"

#include <QCoreApplication>
#include <QDir>
#include <QSysInfo>

#include <cstdio>
#include <optional>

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

// The computer name the lock file was written under (empty where it names
// none), or nothing when its content cannot be read.
std::optional<QString> lockHost(const QLockFile &lock)
{
    qint64 pid = 0;
    QString host;
    QString application;
    if (!lock.getLockInfo(&pid, &host, &application))
        return std::nullopt;
    return host;
}

// Whether the lock file names a copy that may run: one on this computer that
// Qt found alive. A lock whose content cannot be read (an empty file after a
// power cut, a damaged one) names no copy at all, and one written under
// another computer name is a leftover too (a copied or restored profile):
// the data folder lies in this computer's home. Only a file that no running
// copy holds can be removed, so taking a leftover over never ends the lock
// of a copy that truly runs; one that stays held is a running copy's
// wherever it was written (platform::lockFileHeld).
bool namesRunningCopy(const QLockFile &lock)
{
    const std::optional<QString> host = lockHost(lock);
    return host && (host->isEmpty() || *host == QSysInfo::machineHostName());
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
    // A dead holder on this computer Qt has taken over already; a leftover it
    // does not judge is removed here.
    if (m_lock.error() == QLockFile::LockFailedError && !namesRunningCopy(m_lock)
        && m_lock.removeStaleLockFile() && m_lock.tryLock(0))
        return true;
    if (m_lock.error() == QLockFile::LockFailedError && namesRunningCopy(m_lock)) {
        refuseStart(WarningBox, QStringLiteral("Morvantix warning"),
                    QStringLiteral("Morvantix is already running for this user account. Only one "
                                   "copy can run at a time, so that no job of the queue is lost: "
                                   "use the Morvantix window that is already open."));
    } else if (m_lock.error() == QLockFile::LockFailedError && platform::lockFileHeld(lockPath())) {
        // Held by a live copy whatever it names: another computer that
        // shares this home, or this one under a name it had before.
        const QString host = lockHost(m_lock).value_or(QString());
        refuseStart(WarningBox, QStringLiteral("Morvantix warning"),
                    QStringLiteral("Morvantix is already running for this user account: its lock "
                                   "file \"%1\" is held by a running copy%2. Morvantix may be "
                                   "running on another computer with this home. Only one copy can "
                                   "run at a time, so that no job of the queue is lost: use the "
                                   "Morvantix window that is already open.")
                        .arg(QDir::toNativeSeparators(lockPath()),
                             host.isEmpty() ? QString()
                                            : QStringLiteral(" under the computer name \"%1\"").arg(host)));
    } else if (m_lock.error() == QLockFile::LockFailedError) {
        refuseStart(CriticalBox, QStringLiteral("Morvantix error"),
                    QStringLiteral("Morvantix cannot take over its lock file \"%1\", which was "
                                   "left by a copy that no longer runs. Close any program that "
                                   "has it open, or delete the file, then start Morvantix again.")
                        .arg(QDir::toNativeSeparators(lockPath())));
    } else {
        refuseStart(CriticalBox, QStringLiteral("Morvantix error"),
                    QStringLiteral("Morvantix cannot create its lock file \"%1\". Check that its "
                                   "data folder can be written.")
                        .arg(QDir::toNativeSeparators(lockPath())));
    }
    return false;
}

void endOnTerminationRequest(QObject *window, const std::function<void()> &end)
{
    platform::onTerminationRequest(window, [end] {
        end();
        QCoreApplication::exit(0);
    });
}
