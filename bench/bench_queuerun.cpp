// The cost of running an encode through the program's queue. The same
// one-pass encode of a multi-second clip is run through the window's queue
// (worker, progress display, process log) with the live preview on and with
// it off, and directly as the job's own commands in a shell: the
// vspipe | ffmpeg pipeline of its stored arguments, without the preview
// output (what a user would run by hand), then the ffprobe check of the
// finished output. The minimal Qt program bench_yardstick (a label and a bar
// updated at every progress line) runs the same commands, as the yardstick of
// the program's own processor use. The four sides of a round run one after
// the other in an order that turns from round to round, and the rounds of
// the two sizes alternate, so that a drift of the machine's load touches all
// alike. Every side starts without the source index, so none finds another's.
//
// The queue side is timed from the press of Start to the moment Start is
// enabled again (the end of the queue). Each side's tools (ffmpeg, vspipe and
// its ffmpeg, ffprobe) are measured by the resource use of the processes that
// ended meanwhile: their processor time and their minor page faults, which a
// loaded machine disturbs far less than the wall time. The program's own
// processor time is its resource use (its children excluded), over the
// encode proper (from its first progress line; before it the window shows
// the busy indicator of the job's set-up).
//
// Prints each round, then per size the median ratios, each with its spread:
// the queued job with the preview on against its commands (goal at most
// 1.05), the queued job with the preview off against them, the same for the
// tools' processor time and page faults, and the program's own processor use
// during the encode beside the yardstick's (goal at most 1.3).
//
//   bench_queuerun [ROUNDS] [SECONDS SIZE] [--preset NAME] [--hidden]
// (defaults: 5 rounds of each of a 60 s 640x360 and a 10 s 1920x1080 clip,
// x264's ultrafast preset; SECONDS and SIZE give one clip instead)
#include "benchstats.h"

#include "queuerunfixture.h"

#include "engine/outputcheck.h"
#include "queue/queuerun.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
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

// What the processes that have ended and been reaped used: processor time
// (ms) and minor page faults. Qt reaps a tool soon after it ends; a side
// waits a moment after its end so that its last tools are counted in it.
struct ToolUse
{
    double cpuMs = 0;
    double faults = 0;
};

ToolUse endedToolUse()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return {usage.ru_utime.tv_sec * 1e3 + usage.ru_utime.tv_usec / 1e3
                + usage.ru_stime.tv_sec * 1e3 + usage.ru_stime.tv_usec / 1e3,
            double(usage.ru_minflt)};
}

void settle()
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 300)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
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

struct Side
{
    double wallMs = -1;
    double cpuMs = 0;
    // From the encode's first progress line to the end of the queue.
    double encodeWallMs = 0;
    double encodeCpuMs = 0;
    ToolUse tools;
};

// The figures of one clip size over its rounds.
struct Figures
{
    QList<double> onRatio, offRatio, onToolCpu, offToolCpu, onFaults, offFaults, onCpuPercent,
        offCpuPercent, yardstickCpuPercent, onCpuRatio, offCpuRatio;
};

struct Clip
{
    Clip(const QString &clipSize, int clipSeconds)
        : size(clipSize)
        , seconds(clipSeconds)
    {
    }
    QString size;
    int seconds = 0;
    QString source;
    JobShape shape;
    Figures figures;
};

struct Bench
{
    Fixture f;
    bool hidden = false;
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
        const ToolUse tools = endedToolUse();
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
        settle();
        s.tools = {endedToolUse().cpuMs - tools.cpuMs, endedToolUse().faults - tools.faults};
        if (w.jobStatus(row) != JobFinished)
            s.wallMs = -1;
        return s;
    }

    // The job's own commands as a shell command line, writing `out`;
    // ffmpeg's standard error is kept when `progress`.
    static QString pipeline(const QStringList &videoArgs, const QStringList &vsArgs,
                            const QString &out, bool progress)
    {
        QStringList direct = videoArgs;
        direct.last() = out;
        return commandLine(platform::appPath(QStringLiteral("\\vs\\vspipe.exe")), vsArgs)
               + QStringLiteral(" 2>/dev/null | ")
               + commandLine(platform::appPath(QStringLiteral("\\lib\\ffmpeg.exe")), direct)
               + (progress ? QString() : QStringLiteral(" 2>/dev/null"));
    }

    Side viaShell(const Clip &clip, const QString &id, const QStringList &videoArgs,
                  const QStringList &vsArgs)
    {
        QFile::remove(indexFile(id));
        const QString directOut = f.media + QStringLiteral("/direct-%1.mkv").arg(round);
        const QString script = pipeline(videoArgs, vsArgs, directOut, false)
                               + QStringLiteral(" && ")
                               // The check of the finished output, as the queue makes it.
                               + commandLine(platform::appPath(QStringLiteral("\\lib\\ffprobe.exe")),
                                             mediaFactsArguments(directOut, clip.seconds))
                               + QStringLiteral(" >/dev/null 2>&1");
        QProcess shell;
        const ToolUse tools = endedToolUse();
        QElapsedTimer timer;
        timer.start();
        shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script});
        Side s;
        const bool done =
            shell.waitForFinished(600000) && shell.exitCode() == 0 && QFile::exists(directOut);
        const double wallMs = timer.nsecsElapsed() / 1e6;
        settle();
        s.tools = {endedToolUse().cpuMs - tools.cpuMs, endedToolUse().faults - tools.faults};
        if (done)
            s.wallMs = wallMs;
        QFile::remove(directOut);
        return s;
    }

    // The yardstick on the same commands; its own processor time.
    Side viaYardstick(const Clip &clip, const QString &id, const QStringList &videoArgs,
                      const QStringList &vsArgs)
    {
        QFile::remove(indexFile(id));
        const QString out = f.media + QStringLiteral("/yardstick-%1.mkv").arg(round);
        QStringList arguments{QString::number(clip.seconds), pipeline(videoArgs, vsArgs, out, true)};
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
        return s;
    }

    // One round of a clip: the queue with the preview on and off (the same
    // job, run again), the shell and the yardstick, in an order that turns
    // from round to round; returns false when a side failed.
    bool runRound(Clip &clip)
    {
        Morvantix &w = *f.window;
        const QString id =
            addJob(w, clip.source, f.media + QStringLiteral("/queue-%1").arg(round), clip.shape);
        const int row = int(w.jobIds->indexOf(id));
        const QStringList videoArgs = w.jobVideoArgs.value(row).toStringList();
        const QStringList vsArgs = w.jobVsArgs.value(row).toStringList();
        Side on, off, shell, yardstick;
        // The live preview setting is read when the job starts.
        const auto queued = [&](bool preview) {
            w.ui->EnablePreviewCB->setChecked(preview);
            w.setJobStatus(row, JobWaiting);
            return viaQueue(id, row);
        };
        const std::function<void()> sides[] = {
            [&] { on = queued(true); },
            [&] { off = queued(false); },
            [&] { shell = viaShell(clip, id, videoArgs, vsArgs); },
            [&] { yardstick = viaYardstick(clip, id, videoArgs, vsArgs); },
        };
        for (int i = 0; i < 4; ++i)
            sides[(i + round) % 4]();
        QFile::remove(w.jobOutputs->value(row));
        ++round;
        if (on.wallMs < 0 || off.wallMs < 0 || shell.wallMs < 0 || yardstick.wallMs < 0
            || yardstick.encodeWallMs <= 0 || on.encodeWallMs <= 0 || off.encodeWallMs <= 0) {
            std::fprintf(stderr, "round %d failed (queue %s)\n", round, qPrintable(w.jobStatus(row)));
            return false;
        }
        Figures &fig = clip.figures;
        fig.onRatio << on.wallMs / shell.wallMs;
        fig.offRatio << off.wallMs / shell.wallMs;
        fig.onToolCpu << on.tools.cpuMs / shell.tools.cpuMs;
        fig.offToolCpu << off.tools.cpuMs / shell.tools.cpuMs;
        fig.onFaults << on.tools.faults / shell.tools.faults;
        fig.offFaults << off.tools.faults / shell.tools.faults;
        const double onCpu = 100.0 * on.encodeCpuMs / on.encodeWallMs;
        const double offCpu = 100.0 * off.encodeCpuMs / off.encodeWallMs;
        const double yardstickCpu = 100.0 * yardstick.encodeCpuMs / yardstick.encodeWallMs;
        fig.onCpuPercent << onCpu;
        fig.offCpuPercent << offCpu;
        fig.yardstickCpuPercent << yardstickCpu;
        fig.onCpuRatio << onCpu / yardstickCpu;
        fig.offCpuRatio << offCpu / yardstickCpu;
        std::printf("  %-9s  queue on %7.0f ms, off %7.0f ms, commands %7.0f ms: ratio on %.4f, "
                    "off %.4f; tools cpu on %.0f, off %.0f, commands %.0f ms; faults on %.0f, "
                    "off %.0f, commands %.0f; program cpu on %.2f %%, off %.2f %%, yardstick "
                    "%.2f %%\n",
                    qPrintable(clip.size), on.wallMs, off.wallMs, shell.wallMs,
                    on.wallMs / shell.wallMs, off.wallMs / shell.wallMs, on.tools.cpuMs,
                    off.tools.cpuMs, shell.tools.cpuMs, on.tools.faults, off.tools.faults,
                    shell.tools.faults, onCpu, offCpu, yardstickCpu);
        std::fflush(stdout);
        return true;
    }
};

void printFigures(const Clip &clip)
{
    const Figures &fig = clip.figures;
    const QByteArray at = QStringLiteral("%1 s %2").arg(clip.seconds).arg(clip.size).toLatin1();
    std::printf("%s:\n", at.constData());
    printSpread("  ratio queue with the preview / its commands (goal <= 1.05)", fig.onRatio);
    printSpread("  ratio queue without the preview / its commands", fig.offRatio);
    printSpread("  tools' cpu, queue with the preview / its commands", fig.onToolCpu);
    printSpread("  tools' cpu, queue without the preview / its commands", fig.offToolCpu);
    printSpread("  tools' minor faults, queue with the preview / its commands", fig.onFaults);
    printSpread("  tools' minor faults, queue without the preview / its commands", fig.offFaults);
    printSpread("  program cpu % during the encode, preview on", fig.onCpuPercent);
    printSpread("  program cpu % during the encode, preview off", fig.offCpuPercent);
    printSpread("  yardstick cpu % during the encode", fig.yardstickCpuPercent);
    printSpread("  ratio program / yardstick cpu, preview on (goal <= 1.3)", fig.onCpuRatio);
    printSpread("  ratio program / yardstick cpu, preview off", fig.offCpuRatio);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    testenv::IsolatedHome home;
    QApplication app(argc, argv);
    QStringList args = app.arguments();
    const bool hidden = args.removeAll(QStringLiteral("--hidden")) > 0;
    QString preset = QStringLiteral("ultrafast");
    if (const qsizetype at = args.indexOf(QStringLiteral("--preset")); at > 0 && at + 1 < args.size()) {
        preset = args.at(at + 1);
        args.remove(at, 2);
    }
    const int rounds = args.size() > 1 ? qMax(1, args.at(1).toInt()) : 5;
    QList<Clip> clips;
    if (args.size() > 3) {
        clips.append(Clip(args.at(3), qMax(1, args.at(2).toInt())));
    } else {
        clips.append(Clip(QStringLiteral("640x360"), 60));
        clips.append(Clip(QStringLiteral("1920x1080"), 10));
    }

    Bench b;
    b.f.setUp();
    // The window is shown as a user has it, unless asked otherwise: a shown
    // window also pays for painting the progress (and the style's animation
    // of a running progress bar).
    b.hidden = hidden;
    if (!hidden)
        b.f.window->show();
    for (Clip &clip : clips) {
        clip.source = makeSource(b.f.media + QStringLiteral("/bench-%1.mkv").arg(clip.size), false,
                                 clip.seconds, clip.size);
        if (clip.source.isEmpty()) {
            std::fprintf(stderr, "could not make the source clip\n");
            return 1;
        }
        const QStringList wh = clip.size.split(QLatin1Char('x'));
        clip.shape.audio = false;
        clip.shape.width = wh.value(0).toInt();
        clip.shape.height = wh.value(1).toInt();
        clip.shape.duration = QTime(0, 0).addSecs(clip.seconds);
        clip.shape.preset = preset;
    }

    std::printf("%d rounds per clip, x264 preset %s, window %s\n", rounds, qPrintable(preset),
                hidden ? "hidden" : "shown");
    for (int i = 0; i < rounds; ++i) {
        for (Clip &clip : clips) {
            if (!b.runRound(clip))
                return 1;
        }
    }
    for (const Clip &clip : clips)
        printFigures(clip);
    b.f.tearDown();
    return 0;
}
