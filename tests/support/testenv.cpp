/*
 * Gives tests a private environment, runs ffmpeg and ffprobe as child processes, and locks or
 * mounts folders for the lifetime of an object. IsolatedHome redirects state of the whole process
 * (environment variables, settings paths, the detached command observer) and does not put it back,
 * so a later instance overwrites it. makeClip goes through runFfmpeg and turns its failure into an
 * empty path. ReadOnlyFolder and Mount remember whether the attribute or mount was made, and their
 * destructors undo it only then.
 */
#include "testenv.h"

#include "platform/system.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>

namespace testenv {

// One list for the whole process, made on first use. A new IsolatedHome does not empty it, so
// entries from earlier tests stay until a caller clears them.
QStringList &detachedCommands()
{
    static QStringList commands;
    return commands;
}

IsolatedHome::IsolatedHome()
{
    // Installed before the validity check, so commands are recorded even when no temporary folder
    // could be made.
    platform::setDetachedCommandObserver([](const platform::ShellCommand &c) {
        detachedCommands() << (QStringList{c.program} + c.arguments).join(QLatin1Char(' '));
    });
    if (!m_dir.isValid())
        return;
    const QString home = m_dir.path();
    // The update check must never leave the machine: a closed local port.
    qputenv("MORVANTIX_UPDATE_URL", "http://127.0.0.1:9/update.txt");
    QDir(home).mkpath(QStringLiteral(".config"));
    qputenv("HOME", home.toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/.config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home + QStringLiteral("/.local/share")).toLocal8Bit());
    qputenv("XDG_CACHE_HOME", (home + QStringLiteral("/.cache")).toLocal8Bit());
    // In test mode QStandardPaths uses its own fixed folders and ignores the XDG variables set
    // above.
    QStandardPaths::setTestModeEnabled(false);
    // Set explicitly for both formats, because QSettings may already have worked out its paths
    // from the earlier environment.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       home + QStringLiteral("/.config"));
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope,
                       home + QStringLiteral("/.config"));
}

bool runFfmpeg(const QStringList &args, QString *log, int timeoutMs)
{
    QProcess p;
    QStringList all{QStringLiteral("-y"), QStringLiteral("-hide_banner"),
                    QStringLiteral("-loglevel"), QStringLiteral("error")};
    all += args;
    p.start(QStringLiteral("ffmpeg"), all);
    if (!p.waitForStarted(10000))
        return false;
    // Ends ffmpeg's standard input, so it cannot sit waiting for keyboard commands.
    p.closeWriteChannel();
    const bool done = p.waitForFinished(timeoutMs);
    if (log)
        *log = QString::fromLocal8Bit(p.readAllStandardError());
    // The exit code means something only after a normal exit; a timeout leaves done false.
    return done && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

QString makeClip(const QString &path, const QStringList &lavfiInputs, const QStringList &extra)
{
    QStringList args;
    for (const QString &in : lavfiInputs)
        args << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i") << in;
    args += extra;
    args << path;
    return runFfmpeg(args) ? path : QString();
}

QString runFfprobe(const QStringList &args, QString *err)
{
    QProcess p;
    p.start(QStringLiteral("ffprobe"), args);
    p.waitForFinished(60000);
    if (err)
        *err = QString::fromLocal8Bit(p.readAllStandardError());
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

QString buildDir()
{
    const QByteArray env = qgetenv("MORVANTIX_BUILD_DIR");
    return env.isEmpty() ? QDir::currentPath() : QString::fromLocal8Bit(env);
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

} // namespace testenv

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace testenv {

ReadOnlyFolder::ReadOnlyFolder(const QString &path)
    : m_path(path)
{
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ExeOwner
                                    | QFileDevice::ReadGroup | QFileDevice::ExeGroup);
    if (geteuid() == 0)
        m_immutable = setImmutable(true);
    const QString probe = path + QStringLiteral("/.probe");
    QFile file(probe);
    // Opening for writing creates the probe file if the folder still allows it, so success means
    // not locked and the probe is removed.
    m_locked = !file.open(QIODevice::WriteOnly);
    if (!m_locked)
        QFile::remove(probe);
}

ReadOnlyFolder::~ReadOnlyFolder()
{
    // The attribute goes first: an immutable folder refuses the permission change below, even from
    // root.
    if (m_immutable)
        setImmutable(false);
    QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                      | QFileDevice::ExeOwner | QFileDevice::ReadGroup
                                      | QFileDevice::ExeGroup);
}

bool ReadOnlyFolder::setImmutable(bool on)
{
    const int fd = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        // Changes one bit of the flags just read, so the folder's other attributes survive.
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
}

Mount::Mount(const QString &source, const QString &path, qint64 bytes)
    : m_path(path)
{
    const QByteArray target = QFile::encodeName(path);
    const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0755";
    // A bind mount takes neither the options nor the size; bytes counts only for a tmpfs.
    const QByteArray from = source.isEmpty() ? QByteArray("tmpfs") : QFile::encodeName(source);
    const int made = source.isEmpty()
                         ? ::mount(from.constData(), target.constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                                   options.constData())
                         : ::mount(from.constData(), target.constData(), nullptr, MS_BIND, nullptr);
    if (made == 0)
        m_mounted = true;
    else
        m_why = QString::fromLocal8Bit(std::strerror(errno));
}

Mount::~Mount()
{
    if (m_mounted)
        ::umount2(QFile::encodeName(m_path).constData(), MNT_DETACH);
}

} // namespace testenv
