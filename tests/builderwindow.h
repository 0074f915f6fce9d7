#pragma once
// Fixture for the command-line builder and script tests: a main window as
// the program builds it, with the controls' signals blocked so that setting
// a control runs no state slot; queued tracks recorded as the track queue
// records them; and runners for the real ffmpeg and the vspipe stand-in.
#include "adapters.h"
#include "mainwindow.h"
#include "mainwindowui.h"
#include "paths.h"
#include "testenv.h"
#include "vpyscript.h"

#if __has_include("messagebox.h")
#include "messagebox.h"
#define BUILDERWINDOW_HAVE_MESSAGEBOX_HOOK 1
#endif

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTableWidget>
#include <QtTest>

#include <memory>

namespace builderwindow {

// Installed once per test program, before the first window is built.
inline void installHooks()
{
    qputenv("MORVANTIX_UPDATE_URL", "http://127.0.0.1:9/update.txt");
    platform::injectGraphicsAdapters(QStringList{QStringLiteral("GPU A"), QStringLiteral("GPU B")});
#ifdef BUILDERWINDOW_HAVE_MESSAGEBOX_HOOK
    setMessageBoxAnswerer([](const MessageBoxRequest &) { return QMessageBox::Ok; });
#endif
}

template <typename T>
void ensure(T *&list)
{
    if (!list)
        list = new T();
}

// A window whose controls no longer reach their slots.
inline std::unique_ptr<Morvantix> makeWindow()
{
    auto w = std::make_unique<Morvantix>();
    for (QWidget *child : w->findChildren<QWidget *>())
        child->blockSignals(true);
    ensure(w->extraInputs);
    ensure(w->batchFiles);
    ensure(w->audioSourceFiles);
    ensure(w->subtitleSourceFiles);
    ensure(w->audioTrackInputs);
    ensure(w->audioTrackTitles);
    ensure(w->audioTrackHasTitle);
    ensure(w->audioTrackLanguages);
    ensure(w->audioTrackHasLanguage);
    ensure(w->audioTrackEncode);
    ensure(w->audioTrackCodecs);
    ensure(w->audioTrackBitrates);
    ensure(w->audioTrackQualities);
    ensure(w->audioTrackDownmix);
    ensure(w->subtitleTrackInputs);
    ensure(w->subtitleTrackTitles);
    ensure(w->subtitleTrackHasTitle);
    ensure(w->subtitleTrackLanguages);
    ensure(w->subtitleTrackHasLanguage);
    ensure(w->subtitleTrackEncode);
    ensure(w->subtitleTrackCodecs);
    return w;
}

// Selects an item by index; the item must exist.
inline void pick(QComboBox *box, int index)
{
    QVERIFY2(index < box->count(), qPrintable(box->objectName() + " has no item " + QString::number(index)));
    box->setCurrentIndex(index);
}

struct AudioTrack
{
    QString title;     // empty: no title
    QString language;  // empty: no language
    QString codec;     // empty: copied
    int bitrate = 0;
    int quality = 0;
    QString downmix = QStringLiteral("0");
};

struct SubtitleTrack
{
    QString title;
    QString language;
    QString codec; // empty: copied
};

// The source bookkeeping of one added track: the file's first use by this
// kind appends it to extraInputs; the input number names its first place.
inline QString recordSource(Morvantix &w, QStringList *files, QVariantList &streams, const QString &file,
                            int stream)
{
    const int at = files->indexOf(file);
    if (at >= 0) {
        QStringList entry = streams.at(at).toStringList();
        entry << QString::number(stream);
        streams[at] = entry;
    } else {
        streams << QVariant(QStringList{QString::number(stream)});
        files->append(file);
        w.extraInputs->append(file);
    }
    return QString::number(w.extraInputs->indexOf(file) + 1);
}

inline void addAudioTrack(Morvantix &w, const QString &file, int stream, const AudioTrack &t)
{
    w.audioTrackInputs->append(recordSource(w, w.audioSourceFiles, w.audioSourceStreams, file, stream));
    w.audioTrackTitles->append(t.title);
    w.audioTrackHasTitle->append(!t.title.isEmpty());
    w.audioTrackLanguages->append(t.language);
    w.audioTrackHasLanguage->append(!t.language.isEmpty());
    w.audioTrackEncode->append(!t.codec.isEmpty());
    w.audioTrackCodecs->append(t.codec.isEmpty() ? QStringLiteral("copy") : t.codec);
    w.audioTrackBitrates->append(t.bitrate);
    w.audioTrackQualities->append(t.quality);
    w.audioTrackDownmix->append(t.codec.isEmpty() ? QStringLiteral("0") : t.downmix);
    w.ui->AudioQueue->insertRow(w.ui->AudioQueue->rowCount());
}

inline void addSubtitleTrack(Morvantix &w, const QString &file, int stream, const SubtitleTrack &t)
{
    w.subtitleTrackInputs->append(
        recordSource(w, w.subtitleSourceFiles, w.subtitleSourceStreams, file, stream));
    w.subtitleTrackTitles->append(t.title);
    w.subtitleTrackHasTitle->append(!t.title.isEmpty());
    w.subtitleTrackLanguages->append(t.language);
    w.subtitleTrackHasLanguage->append(!t.language.isEmpty());
    w.subtitleTrackEncode->append(!t.codec.isEmpty());
    w.subtitleTrackCodecs->append(t.codec.isEmpty() ? QStringLiteral("copy") : t.codec);
    w.ui->SubtitleQueue->insertRow(w.ui->SubtitleQueue->rowCount());
}

// What job assembly does to the input numbers of a "Muxing" job whose
// inputs are the extra files alone (numbered from 0).
inline void shiftInputsForMuxing(Morvantix &w)
{
    for (QStringList *list : {w.audioTrackInputs, w.subtitleTrackInputs}) {
        for (QString &n : *list)
            n = QString::number(n.toInt() - 1);
    }
}

// ---- running the tools ----

struct Run
{
    bool ok = false;
    QString log;
};

inline QString vspipePath()
{
    return testenv::buildDir() + QStringLiteral("/tools/vspipe/vspipe");
}

// ffmpeg with the list exactly as a job hands it over; ok means exit code 0.
inline Run runFfmpegList(const QStringList &list)
{
    QProcess ff;
    ff.start(QStringLiteral("ffmpeg"), list);
    Run r;
    if (!ff.waitForStarted(10000))
        return r;
    ff.closeWriteChannel();
    r.ok = ff.waitForFinished(120000) && ff.exitStatus() == QProcess::NormalExit && ff.exitCode() == 0;
    r.log = QString::fromLocal8Bit(ff.readAllStandardError());
    return r;
}

// vspipe piped into ffmpeg, as a job's encode runs.
inline Run runPiped(const QStringList &vsArgs, const QStringList &ffArgs)
{
    QProcess vs;
    QProcess ff;
    vs.setStandardOutputProcess(&ff);
    ff.start(QStringLiteral("ffmpeg"), ffArgs);
    vs.start(vspipePath(), vsArgs);
    Run r;
    if (!vs.waitForStarted(10000) || !ff.waitForStarted(10000))
        return r;
    const bool vsDone = vs.waitForFinished(120000);
    const bool ffDone = ff.waitForFinished(120000);
    r.log = QStringLiteral("vspipe: ") + QString::fromLocal8Bit(vs.readAllStandardError())
            + QStringLiteral("\nffmpeg: ") + QString::fromLocal8Bit(ff.readAllStandardError());
    r.ok = vsDone && ffDone && vs.exitStatus() == QProcess::NormalExit && vs.exitCode() == 0
           && ff.exitStatus() == QProcess::NormalExit && ff.exitCode() == 0;
    return r;
}

// The streams of a file as ffprobe reports them.
inline QJsonArray probeStreams(const QString &path)
{
    const QString out = testenv::runFfprobe(
        {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
         QStringLiteral("stream=index,codec_type,codec_name,width,height,channels,pix_fmt,profile"
                        ":stream_tags=title,language"),
         QStringLiteral("-of"), QStringLiteral("json"), path});
    return QJsonDocument::fromJson(out.toUtf8()).object().value(QStringLiteral("streams")).toArray();
}

// Writes the job's script where the frame-server list names it. The plug-in
// lines name the application folder; here they are pointed at a folder of
// stand-in plug-in files.
inline bool writeJobScript(const QString &jobId, QString script, const QString &pluginFolder)
{
    for (const char *plugin : {"liblsmashsource.dll"}) {
        const QString name = QString::fromLatin1(plugin);
        const QString installed = platform::appPath("\\vs\\plugins\\" + name);
        const QString here = QDir(pluginFolder).filePath(name);
        if (!QFile::exists(here)) {
            QDir().mkpath(pluginFolder);
            QFile f(here);
            if (!f.open(QIODevice::WriteOnly))
                return false;
        }
        script.replace(pythonStringLiteral(installed), pythonStringLiteral(here));
    }
    const QString path = platform::joinPath(platform::dataFolder(), "\\job-" + jobId + "\\" + jobId + ".vpy");
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    f.write(script.toUtf8());
    return true;
}

} // namespace builderwindow
