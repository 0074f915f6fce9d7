#include "platform/filesystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#ifdef Q_OS_WIN
#include <windows.h>
#else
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
#endif

} // namespace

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
