#include "platform/filesystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryFile>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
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

bool renameOver(const QString &source, const QString &target, QString *error)
{
    const QString from = QDir::toNativeSeparators(source);
    const QString to = QDir::toNativeSeparators(target);
    if (MoveFileExW(reinterpret_cast<const wchar_t *>(from.utf16()),
                    reinterpret_cast<const wchar_t *>(to.utf16()),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    *error = lastErrorText();
    return false;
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
#endif

} // namespace

QString siblingTempPath(const QString &path, const QString &purpose)
{
    QString candidate;
    do {
        candidate = path + QLatin1Char('.') + purpose
            + QString::number(QRandomGenerator::global()->generate64() & 0xffffffffffffULL, 36);
    } while (QFileInfo::exists(candidate));
    return candidate;
}

bool replaceFile(const QString &source, const QString &target, QString *error)
{
    QString why;
    const bool done = forceToDisk(source, &why) && renameOver(source, target, &why);
    if (!done && error)
        *error = why;
    return done;
}

bool settingsStoreIsFile()
{
#ifdef Q_OS_WIN
    return false;
#else
    return true;
#endif
}

bool writeFileWhole(const QString &path, const QByteArray &bytes, QString *error)
{
    const QString temp = siblingTempPath(path, QStringLiteral("new"));
    QString why;
    {
        QFile file(temp);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (error)
                *error = file.errorString();
            return false;
        }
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
    if (why.isEmpty() && QFileInfo(temp).size() != bytes.size())
        why = QStringLiteral("the file was not written whole");
    if (why.isEmpty() && replaceFile(temp, path, &why))
        return true;
    QFile::remove(temp);
    if (error)
        *error = why;
    return false;
}

bool sameFile(const QString &a, const QString &b)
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

} // namespace platform
