// The TLS check, alone in its file: it is the one use of Qt Network in the
// platform library, so that a program that does not call it does not load
// Qt Network.
#include "platform/system.h"

#include "platform/paths.h"

#include <QFile>
#include <QSslSocket>

namespace platform {

QString missingTlsDependency()
{
#ifdef Q_OS_WIN
    const QStringList suffixes{QStringLiteral("\\libssl-1_1-x64.dll"),
                               QStringLiteral("\\libcrypto-1_1-x64.dll"),
                               QStringLiteral("\\tls\\qopensslbackend.dll")};
    for (const QString &suffix : suffixes) {
        if (!QFile::exists(appPath(suffix)))
            return suffix.mid(suffix.lastIndexOf(QLatin1Char('\\')) + 1);
    }
    return QString();
#else
    return QSslSocket::supportsSsl() ? QString() : QStringLiteral("libssl-1_1-x64.dll");
#endif
}

} // namespace platform
