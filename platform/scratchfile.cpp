/*
 * Puts bytes behind a file name, trying memory first and a temporary file second. The constructor
 * settles which one holds them, and empty() and the destructor follow that choice through
 * m_descriptor: 0 or more means the memory file, -1 the temporary one. An empty m_path tells the
 * caller that neither worked.
 */
#include "platform/scratchfile.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace platform {

namespace {
#ifdef Q_OS_LINUX
// An anonymous file in memory holding every byte, or -1.
int memoryFile(const QByteArray &bytes)
{
    const int descriptor = ::memfd_create("morvantix-scratch", MFD_CLOEXEC);
    if (descriptor < 0)
        return -1;
    qsizetype at = 0;
    while (at < bytes.size()) {
        // write may take fewer bytes than asked, so each round goes on from the count already
        // stored.
        const ssize_t written = ::write(descriptor, bytes.constData() + at, size_t(bytes.size() - at));
        if (written <= 0) {
            ::close(descriptor);
            return -1;
        }
        at += written;
    }
    return descriptor;
}
#endif
} // namespace

ScratchFile::ScratchFile(const QByteArray &bytes)
{
#ifdef Q_OS_LINUX
    m_descriptor = memoryFile(bytes);
    if (m_descriptor >= 0) {
        m_path = QStringLiteral("/proc/self/fd/%1").arg(m_descriptor);
        // The name resolves only where /proc is mounted; otherwise the descriptor is given up for
        // the temporary file.
        if (QFileInfo::exists(m_path))
            return;
        ::close(m_descriptor);
        m_descriptor = -1;
        m_path.clear();
    }
#endif
    // A temporary file is made for the user alone (mode 0600 here).
    m_temporary = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/morvantix-scratch-XXXXXX"));
    // Without the flush, bytes still in Qt's buffer would be missing for a reader that opens the
    // name.
    if (m_temporary->open() && m_temporary->write(bytes) == bytes.size() && m_temporary->flush())
        m_path = m_temporary->fileName();
}

ScratchFile::~ScratchFile()
{
#ifdef Q_OS_LINUX
    if (m_descriptor >= 0)
        ::close(m_descriptor);
#endif
}

void ScratchFile::empty()
{
#ifdef Q_OS_LINUX
    if (m_descriptor >= 0) {
        const int ignored = ::ftruncate(m_descriptor, 0);
        (void)ignored;
        return;
    }
#endif
    if (m_temporary && m_temporary->isOpen())
        m_temporary->resize(0);
}

} // namespace platform
