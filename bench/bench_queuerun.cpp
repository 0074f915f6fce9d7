// The cost of running an encode through the program's queue. The same
// one-pass encode of a multi-second clip is run through the window's queue
// (worker, progress display, process log, live preview) and directly as the
// same commands in a shell (the vspipe | ffmpeg pipeline, whose ffmpeg also
// writes the preview frames when the preview is on, then the ffprobe check of
// the finished output), and by the yardstick of the program's own processor
// use, bench_yardstick (a minimal Qt program with a label and a bar updated
// at every progress line, on the same pipeline), in alternating rounds,
// with the live preview on and off. Both sides of a pair start without the source index, so neither
// finds the other's. The queue side is timed from the press of Start to the
// moment Start is enabled again (the end of the queue), and the program's
// own processor time over that run is taken from the process's resource use
// (its children excluded), over the whole job and over the encode proper
// (from its first progress line; before it the window shows the busy
// indicator of the job's set-up).
//
// Prints each round, then per preview setting the median ratio of the wall
// times (queue / shell, goal at most 1.05 with the preview on, and against
// the shell's encode without preview frames), and the program's own
// processor use during the encode side by side with the yardstick's, and
// their ratio (goal at most 1.3 with the preview on), each with its spread.
//
//   bench_queuerun [PAIRS] [SECONDS] [SIZE] [--hidden]
// (defaults: 5 pairs of a 60 s 1280x720 clip, an encode of several seconds)
#include "benchstats.h"

#include "../tests/queuerunfixture.h"
#include "engine/outputcheck.h"
#include "queue/queuerun.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <sys/resource.h>

using namespace queuerunfixture;
using benchstats::printSpread;

namespace {

QString shellQuoted(const QString &word)
{
    QString quoted = word;
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString commandLine(const QString &program, const QStringList &arguments)
{
    QStringList words{shellQuoted(program)};
    for (const QString &a : arguments)
        words << shellQuoted(a);
    return words.join(QLatin1Char(' '));
}

// Processor time of this process (all its threads, not its children), in ms.
double ownCpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec * 1e3 + usage.ru_utime.tv_usec / 1e3
        + usage.ru_stime.tv_sec * 1e3 + usage.ru_stime.tv_usec / 1e3;
}

// Ends a local event loop when a widget becomes enabled.
class EnabledWatch : public QObject
{
public:
    EnabledWatch(QWidget *widget, QEventLoop *loop)
        : m_widget(widget)
        , m_loop(loop)
    {
        widget->installEventFilter(this);
    }
    ~EnabledWatch() override { m_widget->removeEventFilter(this); }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_widget && event->type() == QEvent::EnabledChange && m_widget->isEnabled())
            m_loop->quit();
        return false;
    }

private:
    QWidget *m_widget;
    QEventLoop *m_loop;
};

// The preview frames as the queue has the encoding ffmpeg write them, into
// `folder`.
QStringList previewOutput(const QString &folder)
{
    return queuerun::previewOutputArgs(folder + QStringLiteral("/%d.jpg"));
}

struct Side
{
    double wallMs = -1;
    double cpuMs = 0;
    // From the encode's first progress line to the end of the queue.
    double encodeWallMs = 0;
    double encodeCpuMs = 0;
};

struct Bench
{
    Fixture f;
    bool hidden = false;
    QString source;
    JobShape shape;
    int round = 0;

    QString indexFile(const QString &id) const
    {
        return platform::joinPath(platform::tempFolder(), QStringLiteral("\\%1.lwi").arg(id));
    }

    Side viaQueue(const QString &id, int row)
    {
        Morvantix &w = *f.window;
        QFile::remove(indexFile(id));
        QEventLoop loop;
        EnabledWatch watch(w.ui->StartBttn, &loop);
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
        guard.start(600000);
        Side s;
        const double cpu = ownCpuMs();
        QElapsedTimer timer;
        timer.start();
        // The busy display before the encode's first progress line is the
        // job's set-up; the encode proper starts with that line.
        double encodeStartMs = -1;
        double encodeStartCpu = 0;
        const QMetaObject::Connection first =
            QObject::connect(w.loader, &FFLoader::setProgress, &loop, [&] {
                if (encodeStartMs < 0) {
                    encodeStartMs = timer.nsecsElapsed() / 1e6;
                    encodeStartCpu = ownCpuMs();
                }
            });
        w.ui->StartBttn->click();
        if (!w.ui->StartBttn->isEnabled())
            loop.exec();
        QObject::disconnect(first);
        s.wallMs = timer.nsecsElapsed() / 1e6;
        const double cpuNow = ownCpuMs();
        s.cpuMs = cpuNow - cpu;
        if (encodeStartMs >= 0) {
            s.encodeWallMs = s.wallMs - encodeStartMs;
            s.encodeCpuMs = cpuNow - encodeStartCpu;
        }
        if (w.jobStatus(row) != JobFinished)
            s.wallMs = -1;
        return s;
    }

    // The job's pipeline as a shell command line, writing `out` (and the
    // preview frames into `frames` when not empty); ffmpeg's standard error
    // is kept when `progress`.
    QString pipeline(const QStringList &videoArgs, const QStringList &vsArgs, const QString &out,
                     const QString &frames, bool progress) const
    {
        QStringList direct = videoArgs;
        direct.last() = out;
        if (!frames.isEmpty())
            direct += previewOutput(frames);
        return commandLine(platform::appPath(QStringLiteral("\\vs\\vspipe.exe")), vsArgs)
            + QStringLiteral(" 2>/dev/null | ")
            + commandLine(platform::appPath(QStringLiteral("\\lib\\ffmpeg.exe")), direct)
            + (progress ? QString() : QStringLiteral(" 2>/dev/null"));
    }

    Side viaShell(const QString &id, const QStringList &videoArgs, const QStringList &vsArgs,
                  bool preview)
    {
        QFile::remove(indexFile(id));
        const QString directOut = f.media + QStringLiteral("/direct-%1.mkv").arg(round);
        const QString frames = f.media + QStringLiteral("/frames-%1").arg(round);
        QDir().mkpath(frames);
        const QString script = pipeline(videoArgs, vsArgs, directOut, preview ? frames : QString(),
                                        false)
            + QStringLiteral(" && ")
            // The check of the finished output, as the queue makes it.
            + commandLine(platform::appPath(QStringLiteral("\\lib\\ffprobe.exe")),
                          mediaFactsArguments(directOut, QTime(0, 0).secsTo(shape.duration)))
            + QStringLiteral(" >/dev/null 2>&1");
        QProcess shell;
        QElapsedTimer timer;
        timer.start();
        shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script});
        Side s;
        if (shell.waitForFinished(600000) && shell.exitCode() == 0 && QFile::exists(directOut))
            s.wallMs = timer.nsecsElapsed() / 1e6;
        QFile::remove(directOut);
        QDir(frames).removeRecursively();
        return s;
    }

    // The yardstick on the same pipeline; its own processor time.
    Side viaYardstick(const QString &id, const QStringList &videoArgs, const QStringList &vsArgs,
                      bool preview)
    {
        QFile::remove(indexFile(id));
        const QString out = f.media + QStringLiteral("/yardstick-%1.mkv").arg(round);
        const QString frames = f.media + QStringLiteral("/yardstick-frames-%1").arg(round);
        QDir().mkpath(frames);
        QStringList arguments{QString::number(QTime(0, 0).secsTo(shape.duration)),
                              pipeline(videoArgs, vsArgs, out, preview ? frames : QString(), true)};
        if (hidden)
            arguments << QStringLiteral("--hidden");
        QProcess yardstick;
        yardstick.start(QStringLiteral(MORVANTIX_BUILD_DIR "/bench_yardstick"), arguments);
        Side s;
        if (yardstick.waitForFinished(600000) && yardstick.exitCode() == 0) {
            const QStringList w = QString::fromLatin1(yardstick.readAllStandardOutput())
                                      .simplified()
                                      .split(QLatin1Char(' '));
            if (w.size() == 10 && w.at(9) == QLatin1String("0") && QFile::exists(out)) {
                s.wallMs = w.at(1).toDouble();
                s.cpuMs = w.at(3).toDouble();
                s.encodeWallMs = w.at(5).toDouble();
                s.encodeCpuMs = w.at(7).toDouble();
            }
        }
        QFile::remove(out);
        QDir(frames).removeRecursively();
        return s;
    }

    // One pair; returns false when a side failed.
    struct Figures
    {
        QList<double> ratios, cpuPercent, encodeCpuPercent, shellMs, yardstickCpuPercent,
            cpuRatios;
    };

    bool pair(bool preview, Figures *out)
    {
        Morvantix &w = *f.window;
        w.ui->EnablePreviewCB->setChecked(preview);
        const QString outBase = f.media + QStringLiteral("/queue-%1").arg(round);
        const QString id = addJob(w, source, outBase, shape);
        const int row = int(w.jobIds->indexOf(id));
        const QStringList videoArgs = w.jobVideoArgs.value(row).toStringList();
        const QStringList vsArgs = w.jobVsArgs.value(row).toStringList();
        Side queue, shell, yardstick;
        // Alternate which side goes first.
        if (round % 2 == 0) {
            queue = viaQueue(id, row);
            shell = viaShell(id, videoArgs, vsArgs, preview);
            yardstick = viaYardstick(id, videoArgs, vsArgs, preview);
        } else {
            yardstick = viaYardstick(id, videoArgs, vsArgs, preview);
            shell = viaShell(id, videoArgs, vsArgs, preview);
            queue = viaQueue(id, row);
        }
        QFile::remove(outBase + QStringLiteral(".mkv"));
        ++round;
        if (queue.wallMs < 0 || shell.wallMs < 0 || yardstick.wallMs < 0
            || yardstick.encodeWallMs <= 0) {
            std::fprintf(stderr, "pair %d failed (queue %s)\n", round, qPrintable(w.jobStatus(row)));
            return false;
        }
        const double ratio = queue.wallMs / shell.wallMs;
        const double cpu = 100.0 * queue.cpuMs / queue.wallMs;
        const double encodeCpu =
            queue.encodeWallMs > 0 ? 100.0 * queue.encodeCpuMs / queue.encodeWallMs : 0;
        out->ratios << ratio;
        out->cpuPercent << cpu;
        out->encodeCpuPercent << encodeCpu;
        out->shellMs << shell.wallMs;
        const double yardstickCpu = 100.0 * yardstick.encodeCpuMs / yardstick.encodeWallMs;
        out->yardstickCpuPercent << yardstickCpu;
        out->cpuRatios << encodeCpu / yardstickCpu;
        std::printf("  preview %-3s  queue %8.0f ms  shell %8.0f ms  ratio %.4f  program cpu "
                    "%.3f %% (job), %.3f %% (encode, %.0f ms)  yardstick cpu %.3f %% (encode)\n",
                    preview ? "on" : "off", queue.wallMs, shell.wallMs, ratio, cpu, encodeCpu,
                    queue.encodeWallMs, yardstickCpu);
        std::fflush(stdout);
        return true;
    }
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    testenv::IsolatedHome home;
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int pairs = args.size() > 1 ? qMax(1, args.at(1).toInt()) : 5;
    const int seconds = args.size() > 2 ? qMax(1, args.at(2).toInt()) : 60;
    const QString size = args.size() > 3 ? args.at(3) : QStringLiteral("1280x720");

    Bench b;
    b.f.setUp();
    // The window is shown as a user has it, unless asked otherwise: a shown
    // window also pays for painting the progress (and the style's animation
    // of a running progress bar).
    const bool hidden = args.contains(QStringLiteral("--hidden"));
    b.hidden = hidden;
    if (!hidden)
        b.f.window->show();
    b.source = makeSource(b.f.media + QStringLiteral("/bench.mkv"), false, seconds, size);
    if (b.source.isEmpty()) {
        std::fprintf(stderr, "could not make the source clip\n");
        return 1;
    }
    const QStringList wh = size.split(QLatin1Char('x'));
    b.shape.audio = false;
    b.shape.width = wh.value(0).toInt();
    b.shape.height = wh.value(1).toInt();
    b.shape.duration = QTime(0, 0).addSecs(seconds);

    std::printf("%d s %s encode, %d pairs per preview setting, window %s\n", seconds, qPrintable(size),
                pairs, hidden ? "hidden" : "shown");
    Bench::Figures on, off;
    for (int i = 0; i < pairs; ++i) {
        // The two settings alternate too, so a drift of the machine's load
        // touches both alike.
        if (!b.pair(true, &on) || !b.pair(false, &off))
            return 1;
    }
    // What the preview frames add to a job, measured on the shell side, and
    // the queued job with the preview against the shell's encode without.
    QList<double> previewCost, againstEncodeAlone;
    for (int i = 0; i < pairs; ++i) {
        previewCost << on.shellMs.at(i) / off.shellMs.at(i);
        againstEncodeAlone << on.ratios.at(i) * on.shellMs.at(i) / off.shellMs.at(i);
    }
    printSpread("ratio queue / shell, preview on (goal <= 1.05)", on.ratios);
    printSpread("ratio queue / shell, preview off", off.ratios);
    printSpread("ratio queue with the preview / shell without", againstEncodeAlone);
    printSpread("job length with the preview / without (shell side)", previewCost);
    printSpread("program cpu % during the encode, preview on", on.encodeCpuPercent);
    printSpread("yardstick cpu % during the encode, preview on", on.yardstickCpuPercent);
    printSpread("ratio program / yardstick cpu, preview on (goal <= 1.3)", on.cpuRatios);
    printSpread("program cpu % during the encode, preview off", off.encodeCpuPercent);
    printSpread("yardstick cpu % during the encode, preview off", off.yardstickCpuPercent);
    printSpread("ratio program / yardstick cpu, preview off", off.cpuRatios);
    printSpread("program cpu % over the whole job, preview on", on.cpuPercent);
    printSpread("program cpu % over the whole job, preview off", off.cpuPercent);
    b.f.tearDown();
    return 0;
}
