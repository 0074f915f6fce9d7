/*
 * Builds the paths of a job's files from its id and recognises their names again. The paths start
 * from jobFilePath, which checks the id first and returns an empty string for a bad one, so a
 * caller must test for empty before touching the disk. The statistics patterns serve both the
 * listing that removal works from and the name check, so a change to them reaches both.
 */
#include "engine/jobpaths.h"

#include "platform/filesystem.h"
#include "platform/paths.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

bool isJobId(const QString &id)
{
    // Anchored at both ends: "$" alone would also take an id that ends in a
    // line break.
    static const QRegularExpression form(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9]+(-[0-9]+)?")));
    // "12" and "12-3" pass; an empty id, "12-" and "-3" do not.
    return form.match(id).hasMatch();
}

QString jobFilePath(JobFile file, const QString &id)
{
    if (!isJobId(id))
        return QString();
    const QString folder = platform::joinPath(platform::dataFolder(), QStringLiteral("\\job-") + id);
    switch (file) {
    case JobFile::Folder:
        return folder;
    case JobFile::Script:
        return platform::joinPath(folder, QStringLiteral("\\%1.vpy").arg(id));
    case JobFile::ProcessLog:
        return platform::joinPath(folder, QStringLiteral("\\ProcessLogs-%1.txt").arg(id));
    case JobFile::TempVideo:
        return platform::joinPath(platform::tempFolder(), QStringLiteral("\\%1.mkv").arg(id));
    case JobFile::SourceIndex:
        return platform::joinPath(platform::tempFolder(), QStringLiteral("\\%1.lwi").arg(id));
    case JobFile::PassLog:
        return platform::joinPath(folder, QStringLiteral("\\%1-pass").arg(id));
    }
    return QString();
}

namespace {
QStringList passStatsPatterns(const QString &id)
{
    return {id + QStringLiteral("-pass-*"), QStringLiteral("x265.log*")};
}
} // namespace

QStringList jobPassStatsFiles(const QString &id)
{
    QStringList files;
    const QString folder = jobFilePath(JobFile::Folder, id);
    // An empty path would make QDir mean the current directory, and removeJobPassStats would then
    // delete matching files there.
    if (folder.isEmpty())
        return files;
    const QDir dir(folder);
    const QStringList names = dir.entryList(passStatsPatterns(id), QDir::Files | QDir::Hidden);
    for (const QString &name : names)
        files << dir.filePath(name);
    return files;
}

void removeJobPassStats(const QString &id)
{
    for (const QString &file : jobPassStatsFiles(id))
        QFile::remove(file);
}

QString unsavedMarkPath(const QString &id, const QString &store)
{
    const QString folder = jobFilePath(JobFile::Folder, id);
    if (folder.isEmpty())
        return QString();
    // Hashing keeps the store path's separators out of the file name. The 16 digits kept are the
    // first 8 bytes of the digest, and isJobFileName expects exactly that many, in lower case.
    const QByteArray digest =
        QCryptographicHash::hash(store.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    return platform::joinPath(folder, QStringLiteral("\\%1.unsaved-%2").arg(id, QString::fromLatin1(digest)));
}

bool isJobFileName(const QString &id, const QString &name)
{
    if (!isJobId(id))
        return false;
    const QString script = QFileInfo(jobFilePath(JobFile::Script, id)).fileName();
    if (name == script || name == QFileInfo(jobFilePath(JobFile::ProcessLog, id)).fileName()
        || platform::isSiblingTempName(name, script))
        return true;
    // The id is captured and compared as text rather than built into the pattern, so one static
    // expression serves every job. The digest is matched by form alone, so a mark made for any
    // store counts.
    static const QRegularExpression mark(
        QRegularExpression::anchoredPattern(QStringLiteral("(.*)\\.unsaved-[0-9a-f]{16}")));
    const QRegularExpressionMatch marked = mark.match(name);
    if (marked.hasMatch() && marked.captured(1) == id)
        return true;
    for (const QString &pattern : passStatsPatterns(id)) {
        // The wildcard expression is anchored, so the whole name must match: for job 12,
        // "12-pass-0.log" does and "112-pass-0.log" does not.
        if (QRegularExpression::fromWildcard(pattern, Qt::CaseSensitive).match(name).hasMatch())
            return true;
    }
    return false;
}
