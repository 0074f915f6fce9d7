/*
 * Builds paths by reducing both parts to forward slashes, joining them and turning the result into
 * native separators; the fixed folders all go through joinPath.
 */
#include "platform/paths.h"

#include <QCoreApplication>
#include <QDir>

namespace platform {

QString joinPath(const QString &folder, const QString &suffix)
{
    QString tail = suffix;
    tail.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QString head = QDir::fromNativeSeparators(folder);
    // A folder of "/" becomes empty here, so with the suffix "\a" the result is "/a" and not
    // "//a".
    while (head.endsWith(QLatin1Char('/')))
        head.chop(1);
    if (!tail.isEmpty() && !tail.startsWith(QLatin1Char('/')))
        tail.prepend(QLatin1Char('/'));
    return QDir::toNativeSeparators(head + tail);
}

QString dataFolder()
{
    return joinPath(QDir::homePath(), QStringLiteral("\\AppData\\Local\\Morvantix"));
}

QString tempFolder()
{
    return joinPath(QDir::homePath(), QStringLiteral("\\AppData\\Local\\Temp"));
}

QString appPath(const QString &suffix)
{
    return joinPath(QCoreApplication::applicationDirPath(), suffix);
}

} // namespace platform
