#include "engine/jobpaths.h"

#include "platform/paths.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

bool isJobId(const QString &id)
{
    // Anchored at both ends: "$" alone would also take an id that ends in a
    // line break.
    static const QRegularExpression form(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9]+(-[0-9]+)?")));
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

QStringList jobPassStatsFiles(const QString &id)
{
    QStringList files;
    const QString folder = jobFilePath(JobFile::Folder, id);
    if (folder.isEmpty())
        return files;
    const QDir dir(folder);
    const QStringList names = dir.entryList({id + QStringLiteral("-pass-*"), QStringLiteral("x265.log*")},
                                            QDir::Files | QDir::Hidden);
    for (const QString &name : names)
        files << dir.filePath(name);
    return files;
}

void removeJobPassStats(const QString &id)
{
    for (const QString &file : jobPassStatsFiles(id))
        QFile::remove(file);
}
