#pragma once
// Fixture for the queue run tests: a window as main() builds it (with the
// start-up hooks: boxes answered, notifications and opened addresses
// recorded), the queue run's signals wired, tiny sources made with ffmpeg's
// generators, and jobs put in the queue the way job assembly puts them there:
// the form is set, the real builders and script generator make the lists and
// the script, and the job goes through the add contract.
#include "startupwindow.h"
#include "testenv.h"

#include "engine/audioargs.h"
#include "engine/ffloader.h"
#include "engine/videoargs.h"
#include "engine/vpyscript.h"
#include "forms/formoptions.h"
#include "forms/mainwindowui.h"
#include "platform/paths.h"
#include "queue/jobfolders.h"
#include "queue/jobmodel.h"
#include "queue/jobrun.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

#include <memory>

namespace queuerunfixture {

// A private home, the hooks and one window per test case.
struct Fixture
{
    void setUp()
    {
        home = std::make_unique<testenv::IsolatedHome>();
        hooks = std::make_unique<startupwindow::Hooks>();
        window = startupwindow::makeWindow();
        // The live preview (on by default) is switched on by the tests of it.
        window->ui->EnablePreviewCB->setChecked(false);
        clearRecordedMessageBoxes();
        testenv::detachedCommands().clear();
        media = home->path() + QStringLiteral("/media");
        QDir().mkpath(media);
    }
    void tearDown()
    {
        // A test that failed half-way may leave tools running.
        if (window && window->loader) {
            for (QProcess *p : {window->loader->vspipeProcess, window->loader->encodeProcess}) {
                if (p && p->state() != QProcess::NotRunning) {
                    p->kill();
                    p->waitForFinished(5000);
                }
            }
        }
        window.reset();
        hooks.reset();
        home.reset();
    }
    std::unique_ptr<testenv::IsolatedHome> home;
    std::unique_ptr<startupwindow::Hooks> hooks;
    std::unique_ptr<Morvantix> window;
    QString media;
};

// A source clip: video (and a tone) from lavfi, H.264 and FLAC in Matroska.
// Each kind of clip is made once per test program and copied to `path`.
inline QString makeSource(const QString &path, bool audio = true, int seconds = 1,
                          const QString &size = QStringLiteral("160x120"), int rate = 25)
{
    static QTemporaryDir cache;
    const QString made = cache.filePath(QStringLiteral("%1-%2-%3-%4.mkv")
                                            .arg(audio ? QStringLiteral("av") : QStringLiteral("v"))
                                            .arg(seconds)
                                            .arg(size)
                                            .arg(rate));
    if (!QFile::exists(made)) {
        QStringList inputs{QStringLiteral("testsrc2=size=%1:rate=%2:duration=%3")
                               .arg(size)
                               .arg(rate)
                               .arg(seconds)};
        QStringList extra{QStringLiteral("-c:v"), QStringLiteral("libx264"),
                          QStringLiteral("-preset"), QStringLiteral("ultrafast"),
                          QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p")};
        if (audio) {
            inputs << QStringLiteral("sine=frequency=440:duration=%1").arg(seconds);
            extra << QStringLiteral("-c:a") << QStringLiteral("flac");
        }
        if (testenv::makeClip(made, inputs, extra).isEmpty())
            return QString();
    }
    QFile::remove(path);
    return QFile::copy(made, path) ? path : QString();
}

enum class Kind {
    OnePass,
    TwoPass,
    Muxing,
};

struct JobShape
{
    Kind kind = Kind::OnePass;
    bool audio = true;
    int width = 160;
    int height = 120;
    QString frameRate = QStringLiteral("25");
    QTime duration = QTime(0, 0, 1);
    QString extension = QStringLiteral(".mkv");   // the output's container
    QString preset = QStringLiteral("ultrafast"); // x264's preset
    // The pass reads its inputs no faster than they play (ffmpeg's -re), so
    // that it lasts as long as the clip: a test acts on its tool while it
    // runs (a muxing copy of a 1 s clip ends within a few tenths of a second).
    bool videoPassInRealTime = false;
    bool muxingPassInRealTime = false;
};

// `args` with -re before each of its inputs.
inline QStringList readingInRealTime(QStringList args)
{
    for (qsizetype i = args.size() - 1; i >= 0; --i) {
        if (args.at(i) == QLatin1String("-i"))
            args.insert(i, QStringLiteral("-re"));
    }
    return args;
}

// Puts one job for `source` in the queue, writing `outBase` + its extension, as job
// assembly does for a single source; returns its id.
inline QString addJob(Morvantix &w, const QString &source, const QString &outBase,
                      const JobShape &shape = JobShape())
{
    MainWindowUi *ui = w.ui;
    const bool muxing = shape.kind == Kind::Muxing;
    ui->VideoEncDD->setCurrentIndex(muxing ? 6 : 0);
    ui->EncodeMode264DD->setCurrentIndex(shape.kind == Kind::TwoPass ? 2 : 0);
    ui->Bitrate264NUD->setValue(300);
    // The fastest preset keeps the encodes short.
    ui->Preset264CB->setChecked(true);
    for (int i = 0; i < ui->Preset264DD->count(); ++i) {
        if (ui->Preset264DD->itemText(i).toLower().remove(QLatin1Char(' ')) == shape.preset)
            ui->Preset264DD->setCurrentIndex(i);
    }
    ui->SubtitlesCB->setChecked(false);
    ui->ChaptersCB->setChecked(false);
    ui->BatchCB->setChecked(false);
    ui->AudioCB->setChecked(shape.audio);
    ui->AudioDD->setCurrentIndex(0); // passthrough
    ui->SelectInTxtBox->setText(source);
    ui->SaveOutTxtBox->setText(outBase);
    JobOptions options = readJobOptions(&w);
    options.paths.container = shape.extension;
    TrackCursors cursors;

    QueuedJob job;
    job.id = newJobId(*w.jobIds);
    job.input = source;
    job.output = outBase + shape.extension;
    job.temp = tempVideoPath(job.id);
    job.duration = shape.duration;
    job.frameRate = shape.frameRate;
    QDir().mkpath(jobFilePath(JobFile::Folder, job.id));
    if (muxing) {
        job.vsArgs = NoVapourSynth;
    } else {
        QFile script(jobFilePath(JobFile::Script, job.id));
        if (script.open(QIODevice::WriteOnly | QIODevice::Truncate))
            script.write(buildVpyScript(options, source, QStringLiteral("bt709"), QStringLiteral("bt709"),
                                        QStringLiteral("bt709"), shape.frameRate, shape.width,
                                        shape.height, job.id)
                             .text.toUtf8());
        job.vsArgs = buildVspipeArgs(job.id);
    }
    const QString tempName = job.id + QStringLiteral(".mkv");
    job.audioArgs = shape.audio ? buildAudioPassthroughArgs(options, cursors, 1, 0, tempName)
                                : QStringList{QStringLiteral("-an"), QStringLiteral("-metadata:g"),
                                              QStringLiteral("encoding_tool=Morvantix v1.2.3")};
    if (muxing)
        job.videoArgs = buildMuxingArgs(options, shape.audio ? job.audioArgs : QStringList(), QStringList());
    else if (shape.kind == Kind::TwoPass)
        job.videoArgs = buildVideoArgs(options, 0, job.id, true, 1);
    else
        job.videoArgs = buildVideoArgs(options, 0, job.id, false, 0);
    if (shape.videoPassInRealTime)
        job.videoArgs = readingInRealTime(job.videoArgs);
    if (shape.muxingPassInRealTime)
        job.audioArgs = readingInRealTime(job.audioArgs);
    w.addJobToQueue(job);
    return job.id;
}

// No job is under way (the run's answer) and the run buttons are back.
inline bool isIdle(const Morvantix &w)
{
    return !w.jobRun->underWay() && w.ui->StartBttn->isEnabled() && !w.ui->CancelBttn->isEnabled();
}

// Presses Start and waits until the queue has ended.
inline bool runQueue(Morvantix &w, int timeoutMs = 90000)
{
    w.ui->StartBttn->click();
    QElapsedTimer timer;
    timer.start();
    while (!isIdle(w) && timer.elapsed() < timeoutMs)
        QTest::qWait(20);
    return isIdle(w);
}

inline QStringList statuses(const Morvantix &w)
{
    QStringList list;
    for (int row = 0; row < w.ui->JobQueue->rowCount(); ++row)
        list << w.jobStatus(row);
    return list;
}

inline QString processLogText(const QString &id)
{
    QFile f(jobFilePath(JobFile::ProcessLog, id));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// What ffprobe finds in a file: its stream types and codecs, and its length.
struct Probe
{
    QStringList streams; // "video:h264", "audio:flac", ...
    double duration = -1;
    int width = 0;
    int height = 0;
};

inline Probe probe(const QString &path)
{
    const QString out = testenv::runFfprobe(
        {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
         QStringLiteral("stream=codec_type,codec_name,width,height:format=duration"),
         QStringLiteral("-of"), QStringLiteral("json"), path});
    const QJsonObject root = QJsonDocument::fromJson(out.toUtf8()).object();
    Probe p;
    for (const QJsonValue &v : root.value(QStringLiteral("streams")).toArray()) {
        const QJsonObject s = v.toObject();
        p.streams << s.value(QStringLiteral("codec_type")).toString() + QLatin1Char(':')
                         + s.value(QStringLiteral("codec_name")).toString();
        if (s.value(QStringLiteral("codec_type")).toString() == QLatin1String("video")) {
            p.width = s.value(QStringLiteral("width")).toInt();
            p.height = s.value(QStringLiteral("height")).toInt();
        }
    }
    bool ok = false;
    const double d = root.value(QStringLiteral("format"))
                         .toObject()
                         .value(QStringLiteral("duration"))
                         .toString()
                         .toDouble(&ok);
    if (ok)
        p.duration = d;
    return p;
}

// The state letter of a process in /proc ('T': stopped), '-' once it is gone.
inline char processState(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return '-';
    const QByteArray line = stat.readAll();
    const int close = line.lastIndexOf(')');
    return close >= 0 && close + 2 < line.size() ? line.at(close + 2) : '-';
}

} // namespace queuerunfixture
