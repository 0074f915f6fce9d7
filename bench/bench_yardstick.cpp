// The yardstick of the program's own processor use during an encode: a
// minimal Qt program, one window with a label and a progress bar, that runs
// the given shell command line (an encode whose ffmpeg writes its progress
// lines on standard error), and updates the label and the bar at every
// progress line. bench_queuerun runs it on the same commands as a queued job.
//
//   bench_yardstick SECONDS COMMAND [--hidden]
// (SECONDS: the length of the encoded clip, for the bar's percent)
//
// Prints one line: "wall MS cpu MS encode-wall MS encode-cpu MS exit CODE",
// its own processor time (its children excluded), over the whole run and
// from the first progress line on.
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>
#include <sys/resource.h>

namespace {

double ownCpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec * 1e3 + usage.ru_utime.tv_usec / 1e3
           + usage.ru_stime.tv_sec * 1e3 + usage.ru_stime.tv_usec / 1e3;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: bench_yardstick SECONDS COMMAND [--hidden]\n");
        return 2;
    }
    const double seconds = qMax(1, args.at(1).toInt());

    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *label = new QLabel(QStringLiteral("Starting"), &window);
    auto *bar = new QProgressBar(&window);
    bar->setRange(0, 100);
    layout->addWidget(label);
    layout->addWidget(bar);
    if (!args.contains(QStringLiteral("--hidden")))
        window.show();

    QProcess shell;
    QByteArray pending;
    QElapsedTimer timer;
    double encodeStartMs = -1;
    double encodeStartCpu = 0;
    QObject::connect(&shell, &QProcess::readyReadStandardError, [&] {
        pending += shell.readAllStandardError();
        qsizetype end;
        while ((end = pending.indexOf('\r')) >= 0 || (end = pending.indexOf('\n')) >= 0) {
            const QByteArray line = pending.left(end);
            pending.remove(0, end + 1);
            const qsizetype at = line.indexOf("time=");
            if (!line.startsWith("frame=") || at < 0)
                continue;
            if (encodeStartMs < 0) {
                encodeStartMs = timer.nsecsElapsed() / 1e6;
                encodeStartCpu = ownCpuMs();
            }
            const QList<QByteArray> hms = line.mid(at + 5, 11).split(':');
            const double position = hms.size() == 3
                                        ? hms.at(0).toDouble() * 3600 + hms.at(1).toDouble() * 60 + hms.at(2).toDouble()
                                        : 0;
            bar->setValue(int(qMin(100.0, 100.0 * position / seconds)));
            label->setText(QString::fromLatin1(line.simplified()));
        }
    });
    QObject::connect(&shell, &QProcess::finished, &app, &QCoreApplication::quit);
    const double cpu = ownCpuMs();
    timer.start();
    shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), args.at(2)});
    if (!shell.waitForStarted())
        return 1;
    app.exec();
    const double wallMs = timer.nsecsElapsed() / 1e6;
    const double cpuNow = ownCpuMs();
    std::printf("wall %.1f cpu %.1f encode-wall %.1f encode-cpu %.1f exit %d\n", wallMs,
                cpuNow - cpu, encodeStartMs >= 0 ? wallMs - encodeStartMs : 0,
                encodeStartMs >= 0 ? cpuNow - encodeStartCpu : 0, shell.exitCode());
    return 0;
}
