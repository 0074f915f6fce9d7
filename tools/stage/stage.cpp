// Lays out the installation beside a built program, so that the folder the
// program runs from holds what its installation check and its tools expect:
//
//   morvantix_stage APPDIR VSPIPE DOVI_TOOL FFMPEG FFPROBE DUMMY_VPY TLS_BACKEND
//                   [licenses/NAME=TEXT ...]
//
// lib\ffmpeg.exe and lib\ffprobe.exe become links to the real FFmpeg tools,
// vs\vspipe.exe and lib\dovi_tool.exe links to the project's stand-ins, and
// tls\qopensslbackend.dll a link to this system's Qt TLS back-end plug-in
// (Qt looks for plug-ins in the application folder too, and loads that one);
// every other required file that only the Windows runtime has (libraries,
// Python modules, plug-ins, model files) becomes an empty marker. Each
// licenses/NAME=TEXT argument links the licence text TEXT as NAME into the
// folder that the "Licenses" button opens. The GPU check's vs\dummy.vpy is
// copied and its clip vs\dummy.mkv, like the sample clip in demo\, is made
// with ffmpeg. Files that are already there are kept, so a
// run over a staged folder changes nothing.
#include "engine/installcheck.h"
#include "platform/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTextStream>

namespace {

QTextStream &err()
{
    static QTextStream stream(stderr);
    return stream;
}

bool ensureFolder(const QString &file)
{
    const QString folder = QFileInfo(file).absolutePath();
    if (QDir().mkpath(folder))
        return true;
    err() << "morvantix_stage: cannot create " << folder << Qt::endl;
    return false;
}

// A link at `path` to `target`; a link that points elsewhere is replaced.
bool link(const QString &path, const QString &target)
{
    const QString absolute = QFileInfo(target).absoluteFilePath();
    const QFileInfo here(path);
    if (here.isSymLink() && here.symLinkTarget() == absolute)
        return true;
    if (!ensureFolder(path))
        return false;
    if (here.isSymLink() || here.exists())
        QFile::remove(path);
    if (QFile::link(absolute, path))
        return true;
    err() << "morvantix_stage: cannot link " << path << " to " << absolute << Qt::endl;
    return false;
}

bool marker(const QString &path)
{
    if (QFileInfo::exists(path))
        return true;
    if (!ensureFolder(path))
        return false;
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        return true;
    err() << "morvantix_stage: cannot create " << path << Qt::endl;
    return false;
}

bool copy(const QString &path, const QString &source)
{
    QFile existing(path);
    QFile original(source);
    if (existing.open(QIODevice::ReadOnly) && original.open(QIODevice::ReadOnly)
        && existing.readAll() == original.readAll())
        return true;
    existing.close();
    if (!ensureFolder(path))
        return false;
    QFile::remove(path);
    if (QFile::copy(source, path))
        return true;
    err() << "morvantix_stage: cannot copy " << source << " to " << path << Qt::endl;
    return false;
}

// A clip made by ffmpeg from its own generators; written to a temporary
// name first, so an interrupted run leaves no half-written clip behind.
bool clip(const QString &path, const QString &ffmpeg, const QStringList &arguments)
{
    if (QFileInfo::exists(path))
        return true;
    if (!ensureFolder(path))
        return false;
    const QFileInfo target(path);
    const QString part = target.absolutePath() + QStringLiteral("/.partial-") + target.fileName();
    QProcess run;
    run.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    run.setStandardOutputFile(QProcess::nullDevice());
    run.start(ffmpeg, QStringList{QStringLiteral("-nostdin"), QStringLiteral("-y"),
                                  QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"),
                                  QStringLiteral("error")}
                          + arguments + QStringList{part});
    if (!run.waitForFinished(120000) || run.exitStatus() != QProcess::NormalExit
        || run.exitCode() != 0 || !QFile::rename(part, path)) {
        QFile::remove(part);
        err() << "morvantix_stage: cannot make " << path << Qt::endl;
        return false;
    }
    return true;
}

// Each entry "licenses/NAME=TEXT" links the licence text TEXT as NAME into
// the application folder's licenses folder.
bool stageLicenses(const QString &appDir, const QStringList &entries)
{
    for (const QString &entry : entries) {
        const int split = entry.indexOf(QLatin1Char('='));
        const QString name = entry.left(split);
        const QString text = entry.mid(split + 1);
        if (split < 0 || !name.startsWith(QLatin1String("licenses/"))
            || name.split(QLatin1Char('/')).contains(QLatin1String(".."))) {
            err() << "morvantix_stage: not a licence entry: " << entry << Qt::endl;
            return false;
        }
        if (!QFileInfo(text).isFile()) {
            err() << "morvantix_stage: no licence text at " << text << Qt::endl;
            return false;
        }
        if (!link(platform::joinPath(appDir, name), text))
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 8) {
        err() << "usage: morvantix_stage APPDIR VSPIPE DOVI_TOOL FFMPEG FFPROBE DUMMY_VPY "
                 "TLS_BACKEND [licenses/NAME=TEXT ...]"
              << Qt::endl;
        return 2;
    }
    const QString appDir = args.at(1);
    const QString ffmpeg = args.at(4);
    auto at = [&](const char *suffix) { return platform::joinPath(appDir, QLatin1String(suffix)); };

    bool ok = link(at("\\lib\\ffmpeg.exe"), ffmpeg) && link(at("\\lib\\ffprobe.exe"), args.at(5))
              && link(at("\\vs\\vspipe.exe"), args.at(2)) && link(at("\\lib\\dovi_tool.exe"), args.at(3))
              && link(at("\\tls\\qopensslbackend.dll"), args.at(7));
    ok = ok && stageLicenses(appDir, args.mid(8));
    for (const RequiredInstallFile &entry : requiredInstallFiles())
        ok = ok && marker(platform::joinPath(appDir, entry.path));
    ok = ok && copy(at("\\vs\\dummy.vpy"), args.at(6));
    ok = ok
         && clip(at("\\vs\\dummy.mkv"), ffmpeg,
                 {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                  QStringLiteral("testsrc2=size=64x64:rate=10:duration=1"), QStringLiteral("-c:v"),
                  QStringLiteral("libx264"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p")});
    ok = ok
         && clip(at("\\demo\\Big_Buck_Bunny_Trailer_1080p.ogv"), ffmpeg,
                 {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                  QStringLiteral("testsrc2=size=320x180:rate=24:duration=2"), QStringLiteral("-f"),
                  QStringLiteral("lavfi"), QStringLiteral("-i"),
                  QStringLiteral("sine=frequency=440:duration=2"), QStringLiteral("-c:v"),
                  QStringLiteral("libtheora"), QStringLiteral("-q:v"), QStringLiteral("6"),
                  QStringLiteral("-c:a"), QStringLiteral("libvorbis"), QStringLiteral("-shortest")});
    if (!ok)
        return 1;
    const QString missing = findMissingDependency(appDir);
    if (!missing.isEmpty()) {
        err() << "morvantix_stage: " << missing << " is still missing in " << appDir << Qt::endl;
        return 1;
    }
    return 0;
}
