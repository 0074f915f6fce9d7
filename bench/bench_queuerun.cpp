// The cost of running an encode through the program's queue: the same
// one-pass encode is run through the window's queue (worker, progress
// display, process log) and directly as the same vspipe | ffmpeg pipeline in
// a shell, several times in alternation; prints each pair and the median
// ratio of the wall times (queue / direct).
//
//   bench_queuerun [ROUNDS] [SECONDS]
#include "../tests/queuerunfixture.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>

using namespace queuerunfixture;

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

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? values.at(n / 2) : (values.at(n / 2 - 1) + values.at(n / 2)) / 2;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    testenv::IsolatedHome home;
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int rounds = args.size() > 1 ? qMax(1, args.at(1).toInt()) : 5;
    const int seconds = args.size() > 2 ? qMax(1, args.at(2).toInt()) : 8;

    Fixture f;
    f.setUp();
    Morvantix &w = *f.window;
    const QString source = makeSource(f.media + QStringLiteral("/bench.mkv"), false, seconds,
                                      QStringLiteral("640x360"));
    if (source.isEmpty()) {
        std::fprintf(stderr, "could not make the source clip\n");
        return 1;
    }
    JobShape shape;
    shape.audio = false;
    shape.width = 640;
    shape.height = 360;
    shape.duration = QTime(0, 0).addSecs(seconds);

    QList<double> ratios;
    std::printf("round  queue_ms  direct_ms  ratio\n");
    for (int round = 0; round < rounds; ++round) {
        const QString outBase = f.media + QStringLiteral("/queue-%1").arg(round);
        const QString id = addJob(w, source, outBase, shape);
        const int row = int(w.jobIds->indexOf(id));
        const QStringList videoArgs = w.jobVideoArgs.value(row).toStringList();
        const QStringList vsArgs = w.jobVsArgs.value(row).toStringList();

        auto viaQueue = [&]() -> double {
            QElapsedTimer timer;
            timer.start();
            if (!runQueue(w, 600000) || w.jobStatus(row) != JobFinished)
                return -1;
            return double(timer.nsecsElapsed()) / 1e6;
        };
        // The same lists, the same programs, the output renamed.
        QStringList direct = videoArgs;
        const QString directOut = f.media + QStringLiteral("/direct-%1.mkv").arg(round);
        direct.last() = directOut;
        const QString pipeline = commandLine(platform::appPath(QStringLiteral("\\vs\\vspipe.exe")), vsArgs)
            + QStringLiteral(" 2>/dev/null | ")
            + commandLine(platform::appPath(QStringLiteral("\\lib\\ffmpeg.exe")), direct)
            + QStringLiteral(" 2>/dev/null");
        auto viaShell = [&]() -> double {
            QElapsedTimer timer;
            QProcess shell;
            timer.start();
            shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), pipeline});
            if (!shell.waitForFinished(600000) || shell.exitCode() != 0 || !QFile::exists(directOut))
                return -1;
            return double(timer.nsecsElapsed()) / 1e6;
        };
        // Alternate which one goes first, so neither always finds the
        // caches warmed by the other.
        double queueMs = 0;
        double directMs = 0;
        if (round % 2 == 0) {
            queueMs = viaQueue();
            directMs = viaShell();
        } else {
            directMs = viaShell();
            queueMs = viaQueue();
        }
        if (queueMs < 0 || directMs < 0) {
            std::fprintf(stderr, "round %d failed (queue %s)\n", round + 1, qPrintable(w.jobStatus(row)));
            return 1;
        }
        const double ratio = queueMs / directMs;
        ratios << ratio;
        std::printf("%5d  %8.0f  %9.0f  %.3f\n", round + 1, queueMs, directMs, ratio);
        std::fflush(stdout);
        QFile::remove(outBase + QStringLiteral(".mkv"));
        QFile::remove(directOut);
    }
    std::printf("median ratio (queue / direct): %.3f over %d rounds of a %d s 640x360 encode\n",
                median(ratios), rounds, seconds);
    f.tearDown();
    return 0;
}
