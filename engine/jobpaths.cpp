#include "engine/jobpaths.h"

#include "platform/paths.h"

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
    }
    return QString();
}
