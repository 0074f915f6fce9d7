/*
 * Mounts a 4 MiB tmpfs over a folder, fills it through a single file until writes stop succeeding,
 * and detaches it on destruction; fill() returns false at once when the constructor's mount
 * failed.
 */
#include "filleddisk.h"

#include <QDir>
#include <QFile>
#include <QStorageInfo>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>

namespace testenv {

FilledDisk::FilledDisk(const QString &folder)
    : m_folder(folder)
{
    QDir().mkpath(folder);
    const QByteArray where = QFile::encodeName(folder);
    m_mounted = ::mount("tmpfs", where.constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                        "size=4m,mode=0755")
                == 0;
    if (!m_mounted)
        m_why = QString::fromLocal8Bit(std::strerror(errno));
}

FilledDisk::~FilledDisk()
{
    if (m_mounted)
        ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
}

bool FilledDisk::fill()
{
    QFile filler(m_folder + QStringLiteral("/.filler"));
    if (!m_mounted || !filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    const QByteArray block(64 * 1024, 'f');
    while (filler.write(block) == block.size()) {
    }
    // A 64 KiB write can fail or come up short while a few pages are still free, so single
    // 4096-byte pages use up what remains.
    const QByteArray page(4096, 'f');
    while (filler.write(page) > 0) {
    }
    filler.close();
    QStorageInfo disk(m_folder);
    disk.refresh();
    return disk.bytesAvailable() == 0;
}

} // namespace testenv
