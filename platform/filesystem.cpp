#include "platform/filesystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <cstring>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#endif

namespace platform {

namespace {

#ifdef Q_OS_WIN
// NTFS and FAT take names of 255 UTF-16 units; ffmpeg and most players
// still stop at the classic path limit.
bool nameTooLong(const QString &, const QString &name)
{
    return name.size() > 255;
}

bool pathTooLong(const QString &path)
{
    return QDir::toNativeSeparators(path).size() >= MAX_PATH;
}

// NTFS and FAT find a name whatever its letter case.
constexpr Qt::CaseSensitivity fileNameCase = Qt::CaseInsensitive;
#else
long pathLimit(const QString &folder, int which, long fallback)
{
    const long limit = pathconf(QFile::encodeName(folder).constData(), which);
    return limit > 0 ? limit : fallback;
}

bool nameTooLong(const QString &folder, const QString &name)
{
    return QFile::encodeName(name).size() > pathLimit(folder, _PC_NAME_MAX, 255);
}

bool pathTooLong(const QString &path)
{
    const QString folder = QFileInfo(path).absolutePath();
    return QFile::encodeName(path).size() >= pathLimit(folder, _PC_PATH_MAX, 4096);
}

constexpr Qt::CaseSensitivity fileNameCase = Qt::CaseSensitive;
#endif

#ifdef Q_OS_WIN
QString lastErrorText()
{
    wchar_t *text = nullptr;
    const DWORD code = GetLastError();
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM
                       | FORMAT_MESSAGE_IGNORE_INSERTS,
                   nullptr, code, 0, reinterpret_cast<wchar_t *>(&text), 0, nullptr);
    const QString message = text ? QString::fromWCharArray(text).trimmed()
                                 : QStringLiteral("error %1").arg(code);
    LocalFree(text);
    return message;
}

bool forceToDisk(const QString &path, QString *error)
{
    const HANDLE file = CreateFileW(reinterpret_cast<const wchar_t *>(
                                        QDir::toNativeSeparators(path).utf16()),
                                    GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        *error = lastErrorText();
        return false;
    }
    const bool flushed = FlushFileBuffers(file);
    if (!flushed)
        *error = lastErrorText();
    CloseHandle(file);
    return flushed;
}

const wchar_t *nativePath(const QString &native)
{
    return reinterpret_cast<const wchar_t *>(native.utf16());
}

// A file that exists is replaced with ReplaceFileW, which gives the new file
// the old one's attributes and access rights (its "mode"); a new one is
// moved into place.
bool renameOver(const QString &source, const QString &target, QString *error)
{
    const QString from = QDir::toNativeSeparators(source);
    const QString to = QDir::toNativeSeparators(target);
    if (GetFileAttributesW(nativePath(to)) != INVALID_FILE_ATTRIBUTES) {
        if (ReplaceFileW(nativePath(to), nativePath(from), nullptr,
                         REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr))
            return true;
    } else if (MoveFileExW(nativePath(from), nativePath(to),
                           MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return true;
    }
    *error = lastErrorText();
    return false;
}

// ReplaceFileW keeps the replaced file's attributes and access rights.
bool adoptAttributes(const QString &, const QString &, QString *)
{
    return true;
}

void dropCachedPages(QFile &)
{
}

// The handle of a file or folder for questions about it (not followed when
// `ownEntry`: a link or mounted folder is asked about itself).
HANDLE openForQuestions(const QString &path, bool ownEntry)
{
    const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (ownEntry ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
    return CreateFileW(nativePath(QDir::toNativeSeparators(path)), FILE_READ_ATTRIBUTES,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, flags, nullptr);
}

bool fileInformation(const QString &path, bool ownEntry, BY_HANDLE_FILE_INFORMATION *info)
{
    const HANDLE file = openForQuestions(path, ownEntry);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    const bool known = GetFileInformationByHandle(file, info);
    CloseHandle(file);
    return known;
}
#else
QString errnoText()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// fsync of the file, or of a folder (so that a rename in it is on the disk).
bool forceToDisk(const QString &path, QString *error)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        *error = errnoText();
        return false;
    }
    const bool synced = ::fsync(fd) == 0;
    if (!synced)
        *error = errnoText();
    ::close(fd);
    return synced;
}

bool renameOver(const QString &source, const QString &target, QString *error)
{
    if (std::rename(QFile::encodeName(source).constData(), QFile::encodeName(target).constData())
        == 0) {
        QString ignored;
        forceToDisk(QFileInfo(target).absolutePath(), &ignored);
        return true;
    }
    *error = errnoText();
    return false;
}

// The mode of `target`, if it exists, is given to `source`, and so are its
// owner and group where this process may set them (root, or the owner
// itself for its own groups); an owner that cannot be kept is not an error.
bool adoptAttributes(const QString &source, const QString &target, QString *error)
{
    struct stat old;
    if (::stat(QFile::encodeName(target).constData(), &old) != 0)
        return true;
    const QByteArray path = QFile::encodeName(source);
    if (::geteuid() == 0 || old.st_uid == ::geteuid()) {
        const int ignored = ::chown(path.constData(), old.st_uid, old.st_gid);
        (void)ignored;
    }
    if (::chmod(path.constData(), old.st_mode & 07777) != 0) {
        *error = errnoText();
        return false;
    }
    return true;
}

// After the file was forced to the disk its cached pages are clean: they are
// let go, so that reading the file again reads what the disk holds (where
// the file system keeps its files on a disk at all).
void dropCachedPages(QFile &file)
{
    ::posix_fadvise(file.handle(), 0, 0, POSIX_FADV_DONTNEED);
}

// The file itself (not followed) and the folder (followed): device, mount
// and whether the file is the root of a mount.
bool statOf(const QString &path, bool ownEntry, struct statx *info)
{
    unsigned int mask = STATX_BASIC_STATS;
#ifdef STATX_MNT_ID
    mask |= STATX_MNT_ID;
#endif
    return ::statx(AT_FDCWD, QFile::encodeName(path).constData(),
                   ownEntry ? AT_SYMLINK_NOFOLLOW : 0, mask, info)
           == 0;
}
#endif

// False, with the reason, for a file that exists and is read-only.
bool refuseReadOnly(const QString &file, QString *error)
{
    const QString why = readOnlyCause(file);
    if (why.isEmpty())
        return true;
    *error = why;
    return false;
}

// Whether the file holds exactly `bytes`, read back from the disk.
bool holdsExactly(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return false;
    dropCachedPages(file);
    constexpr qint64 Chunk = 1 << 16;
    QByteArray buffer(Chunk, Qt::Uninitialized);
    qint64 at = 0;
    for (;;) {
        const qint64 read = file.read(buffer.data(), Chunk);
        if (read < 0)
            return false;
        if (read == 0)
            return at == bytes.size();
        if (at + read > bytes.size()
            || std::memcmp(buffer.constData(), bytes.constData() + at, size_t(read)) != 0)
            return false;
        at += read;
    }
}

} // namespace

QString siblingTempPath(const QString &path, const QString &purpose)
{
    QString candidate;
    do {
        candidate = path + QLatin1Char('.') + purpose + QStringLiteral("~mvtx")
                    + QStringLiteral("%1").arg(QRandomGenerator::global()->generate64(), 16, 16,
                                               QLatin1Char('0'));
    } while (QFileInfo::exists(candidate) || QFileInfo(candidate).isSymLink());
    return candidate;
}

bool isSiblingTempName(const QString &name, const QString &fileName)
{
    const QRegularExpression form(
        QRegularExpression::anchoredPattern(QRegularExpression::escape(fileName)
                                            + QStringLiteral("\\.[a-z]+~mvtx[0-9a-f]{16}"
                                                             "(\\.lock|\\.[A-Za-z0-9]{6})?")),
        fileNameCase == Qt::CaseInsensitive ? QRegularExpression::CaseInsensitiveOption
                                            : QRegularExpression::NoPatternOption);
    return form.match(name).hasMatch();
}

QString linkedFile(const QString &path)
{
    // A chain of links ends within a few steps; a loop of them is left as
    // it is (the write then fails on it).
    QString file = path;
    for (int step = 0; step < 40; ++step) {
        const QFileInfo info(file);
        if (!info.isSymbolicLink())
            return file;
        const QString target = info.symLinkTarget();
        if (target.isEmpty())
            return file;
        file = target;
    }
    return path;
}

bool isLink(const QString &path)
{
#ifdef Q_OS_WIN
    const DWORD attributes = GetFileAttributesW(nativePath(QDir::toNativeSeparators(path)));
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
#else
    struct stat info;
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISLNK(info.st_mode);
#endif
}

bool onSameMount(const QString &path, const QString &folder)
{
#ifdef Q_OS_WIN
    // A folder that mounts a volume is a reparse point; otherwise the
    // volume serial numbers tell the volumes apart.
    BY_HANDLE_FILE_INFORMATION own;
    BY_HANDLE_FILE_INFORMATION around;
    if (isLink(path) || !fileInformation(path, true, &own) || !fileInformation(folder, false, &around))
        return false;
    return own.dwVolumeSerialNumber == around.dwVolumeSerialNumber;
#else
    struct statx own;
    struct statx around;
    if (!statOf(path, true, &own) || !statOf(folder, false, &around))
        return false;
    if (own.stx_dev_major != around.stx_dev_major || own.stx_dev_minor != around.stx_dev_minor)
        return false;
#ifdef STATX_ATTR_MOUNT_ROOT
    // A bind mount keeps the device: the mount itself tells.
    if ((own.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) && (own.stx_attributes & STATX_ATTR_MOUNT_ROOT))
        return false;
#endif
#ifdef STATX_MNT_ID
    if ((own.stx_mask & STATX_MNT_ID) && (around.stx_mask & STATX_MNT_ID)
        && own.stx_mnt_id != around.stx_mnt_id)
        return false;
#endif
    return true;
#endif
}

FileStamp fileStamp(const QString &path)
{
    FileStamp stamp;
#ifdef Q_OS_WIN
    BY_HANDLE_FILE_INFORMATION info;
    if (!fileInformation(path, false, &info))
        return stamp;
    stamp.exists = true;
    stamp.device = info.dwVolumeSerialNumber;
    stamp.file = (std::uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    stamp.size = (std::int64_t(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    stamp.modified = (std::int64_t(info.ftLastWriteTime.dwHighDateTime) << 32)
                     | info.ftLastWriteTime.dwLowDateTime;
#else
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return stamp;
    stamp.exists = true;
    stamp.device = std::uint64_t(info.st_dev);
    stamp.file = std::uint64_t(info.st_ino);
    stamp.size = std::int64_t(info.st_size);
    stamp.modified = std::int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    stamp.changed = std::int64_t(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec;
#endif
    return stamp;
}

bool isReadOnlyFile(const QString &path)
{
#ifdef Q_OS_WIN
    const DWORD attributes = GetFileAttributesW(nativePath(QDir::toNativeSeparators(path)));
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
#else
    // Permissions do not stop root: the mode says what the user meant.
    struct stat info;
    const QByteArray name = QFile::encodeName(path);
    if (::stat(name.constData(), &info) != 0)
        return false;
    return (info.st_mode & 0222) == 0 || ::access(name.constData(), W_OK) != 0;
#endif
}

QString readOnlyCause(const QString &path)
{
    if (!isReadOnlyFile(path))
        return QString();
    return onReadOnlyFileSystem(path) ? QStringLiteral("the file system it is on is read-only")
                                      : QStringLiteral("the file is read-only");
}

bool onReadOnlyFileSystem(const QString &path)
{
    // A path that does not exist is asked of the nearest folder that does.
    QFileInfo at(QDir::fromNativeSeparators(path));
    while (!at.exists() && !at.isRoot() && at.absolutePath() != at.absoluteFilePath())
        at = QFileInfo(at.absolutePath());
#ifdef Q_OS_WIN
    wchar_t volume[MAX_PATH + 1];
    if (!GetVolumePathNameW(nativePath(QDir::toNativeSeparators(at.absoluteFilePath())), volume,
                            MAX_PATH + 1))
        return false;
    DWORD flags = 0;
    if (!GetVolumeInformationW(volume, nullptr, 0, nullptr, nullptr, &flags, nullptr, 0))
        return false;
    return flags & FILE_READ_ONLY_VOLUME;
#else
    struct statvfs info;
    if (::statvfs(QFile::encodeName(at.absoluteFilePath()).constData(), &info) != 0)
        return false;
    return info.f_flag & ST_RDONLY;
#endif
}

bool replaceFile(const QString &source, const QString &target, QString *error)
{
    const QString file = linkedFile(target);
    QString why;
    const bool done = refuseReadOnly(file, &why) && adoptAttributes(source, file, &why)
                      && forceToDisk(source, &why) && renameOver(source, file, &why);
    if (!done && error)
        *error = why;
    return done;
}

bool removeFileDurably(const QString &path)
{
    if (!QFile::remove(path))
        return !QFileInfo(path).exists() && !QFileInfo(path).isSymLink();
#ifndef Q_OS_WIN
    // NTFS journals the removal itself; here the folder is synced.
    QString ignored;
    forceToDisk(QFileInfo(path).absolutePath(), &ignored);
#endif
    return true;
}

bool settingsStoreIsFile()
{
#ifdef Q_OS_WIN
    return false;
#else
    return true;
#endif
}

namespace {
// The new copy `temp` of `target` with `bytes`, forced to the disk; empty
// when it is, otherwise why not.
QString writeNewCopy(const QString &temp, const QString &target, const QByteArray &bytes)
{
    QString why;
    {
        QFile file(temp);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return file.errorString();
        // The old file's mode before any byte is written: a private file is
        // never readable by others, not even as its new copy.
        if (!adoptAttributes(temp, target, &why))
            return why;
        // Every step is checked: a write can take part of the data, and the
        // last part of it may only fail when it is flushed.
        const bool written = file.write(bytes) == bytes.size() && file.flush()
                             && file.error() == QFileDevice::NoError;
        if (!written)
            why = file.errorString();
        file.close();
        if (written && file.error() != QFileDevice::NoError)
            why = file.errorString();
    }
    if (why.isEmpty())
        forceToDisk(temp, &why);
    // What the disk gives back, byte for byte: a full disk or a cut write
    // that no step above reported still shows here.
    if (why.isEmpty() && !holdsExactly(temp, bytes))
        why = QStringLiteral("the file was not written whole");
    return why;
}
} // namespace

bool writeFileWhole(const QString &path, const QByteArray &bytes, QString *error,
                    const BeforeReplace &beforeReplace)
{
    const QString target = linkedFile(path);
    QString why;
    if (!refuseReadOnly(target, &why)) {
        if (error)
            *error = why;
        return false;
    }
    const QString temp = siblingTempPath(target, QStringLiteral("new"));
    why = writeNewCopy(temp, target, bytes);
    if (why.isEmpty() && beforeReplace && !beforeReplace(temp, &why) && why.isEmpty())
        why = QStringLiteral("the write was stopped");
    if (why.isEmpty() && renameOver(temp, target, &why))
        return true;
    QFile::remove(temp);
    if (error)
        *error = why;
    return false;
}

bool fileExists(const QString &path)
{
    return !path.isEmpty() && QFile::exists(path);
}

bool sameResolvedPath(const QString &a, const QString &b)
{
    const QFileInfo fa(QDir::fromNativeSeparators(a));
    const QFileInfo fb(QDir::fromNativeSeparators(b));
    QString pa = fa.canonicalFilePath();
    QString pb = fb.canonicalFilePath();
    // A path that names nothing (yet) has no canonical form: then both are
    // compared in their cleaned absolute form.
    if (pa.isEmpty() || pb.isEmpty()) {
        pa = QDir::cleanPath(fa.absoluteFilePath());
        pb = QDir::cleanPath(fb.absoluteFilePath());
    }
    return pa.compare(pb, fileNameCase) == 0;
}

NewFileProblem newFileProblem(const QString &path)
{
    const QFileInfo file(QDir::fromNativeSeparators(path));
    const QString folder = file.absolutePath();
    if (!QFileInfo(folder).isDir())
        return NewFileProblem::FolderMissing;
    if (nameTooLong(folder, file.fileName()))
        return NewFileProblem::NameTooLong;
    if (pathTooLong(file.absoluteFilePath()))
        return NewFileProblem::PathTooLong;
    // Permissions alone do not tell (access lists, read-only media, a full
    // quota): a file of our own is created there and removed again.
    QTemporaryFile trial(folder + QStringLiteral("/.morvantix-write-test-XXXXXX"));
    if (!trial.open())
        return NewFileProblem::FolderNotWritable;
    return NewFileProblem::None;
}

bool lockFileHeld(const QString &path)
{
#ifdef Q_OS_WIN
    // The holder shares reads alone: an open for writing that shares
    // everything is refused while it holds the file.
    const HANDLE file = CreateFileW(nativePath(QDir::toNativeSeparators(path)), GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        CloseHandle(file);
        return false;
    }
    return GetLastError() == ERROR_SHARING_VIOLATION;
#else
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // A lock of its own is let go with the file; a refused one is the holder's.
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
#endif
}

QList<UnreadableEntry> unreadableEntries(const QString &folder)
{
    QList<UnreadableEntry> entries;
#ifdef Q_OS_WIN
    Q_UNUSED(folder);
#else
    DIR *listing = opendir(QFile::encodeName(QDir::fromNativeSeparators(folder)).constData());
    if (!listing)
        return entries;
    while (const dirent *entry = readdir(listing)) {
        const QByteArray bytes(entry->d_name);
        if (bytes == "." || bytes == "..")
            continue;
        // A name is text when it reads back as the same bytes.
        const QString name = QFile::decodeName(bytes);
        if (QFile::encodeName(name) == bytes)
            continue;
        struct stat info;
        const bool isFile = fstatat(dirfd(listing), entry->d_name, &info, 0) == 0 && S_ISREG(info.st_mode);
        entries.append({name, isFile});
    }
    closedir(listing);
#endif
    return entries;
}

} // namespace platform
