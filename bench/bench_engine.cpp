// Benchmarks of the media tools engine (not a test):
//  1. the progress parser's throughput, in lines per second, alone and on
//     the worker's whole path for an encoder line (line splitting, failure
//     recognition, progress);
//  2. the worker's overhead: one multi-second ffmpeg encode run directly
//     with QProcess and through the worker, in alternating pairs; the median
//     ratio of the wall times with its spread (goal: at most 1.02).
//
//   bench_engine [--pairs N] [--seconds S] [--encode-seconds E]
#include "engine/errorscan.h"
#include "engine/ffloader.h"
#include "engine/linesplitter.h"
#include "engine/progressparser.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// The job the parsed lines and the worker runs belong to.
const JobTiming benchJob{QTime(0, 20, 0), QStringLiteral("25")};

QStringList progressLines()
{
    QStringList lines;
    for (int i = 0; i < 1000; ++i) {
        const int s = i % 60;
        lines << QStringLiteral("frame=%1 fps=%2 q=28.0 size=%3kB time=00:%4:%5.%6 "
                                "bitrate=%7.%8kbits/s speed=1.02x")
                     .arg(i * 25, 5)
                     .arg(24.5 + i % 7, 0, 'f', 1)
                     .arg(i * 12, 8)
                     .arg(i / 60, 2, 10, QLatin1Char('0'))
                     .arg(s, 2, 10, QLatin1Char('0'))
                     .arg(i % 100, 2, 10, QLatin1Char('0'))
                     .arg(1000 + i)
                     .arg(i % 10);
    }
    return lines;
}

// Lines per second of `pass` (which returns the lines it handled), run
// again and again for the given time against a running stopwatch.
template<typename Pass>
double linesPerSecond(double seconds, Pass pass)
{
    QElapsedTimer run;
    run.start();
    QElapsedTimer wall;
    wall.start();
    qint64 handled = 0;
    while (wall.elapsed() < seconds * 1000)
        handled += pass(run);
    return handled / (wall.nsecsElapsed() / 1e9);
}

double parserThroughput(double seconds)
{
    const QStringList lines = progressLines();
    return linesPerSecond(seconds, [&](const QElapsedTimer &run) {
        for (const QString &line : lines)
            parseEncodeProgress(line, QTime(0, 20, 0), 30000, run, QTime(0, 0));
        return qint64(lines.size());
    });
}

double workerPathThroughput(double seconds)
{
    QByteArray output;
    for (const QString &line : progressLines())
        output += line.toUtf8() + '\r';
    return linesPerSecond(seconds, [&](const QElapsedTimer &run) {
        qint64 handled = 0;
        LineSplitter splitter;
        // Pieces of the size a pipe read gives.
        for (qsizetype at = 0; at < output.size(); at += 4096) {
            for (const QString &line : splitter.feed(output.mid(at, 4096))) {
                scanErrors(line);
                const Duration duration = benchJob.duration;
                parseEncodeProgress(line, duration, expectedFrames(benchJob.frameRate, duration), run,
                                    QTime(0, 0));
                ++handled;
            }
        }
        return handled;
    });
}

int encodeSeconds = 40;

// An encode that lasts some seconds, with progress lines as often as the
// program's encodes give them.
QStringList encodeArguments(const QString &output)
{
    return {"-hide_banner", "-f", "lavfi", "-i",
            QStringLiteral("testsrc2=size=1280x720:rate=25:duration=%1").arg(encodeSeconds),
            "-c:v", "libx264", "-preset", "veryfast", "-y", output};
}

double runDirect(const QString &output)
{
    QElapsedTimer t;
    t.start();
    QProcess process;
    QEventLoop loop;
    QObject::connect(&process, &QProcess::readyReadStandardError, &process,
                     [&] { process.readAllStandardError(); });
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    process.start(QStringLiteral("ffmpeg"), encodeArguments(output));
    loop.exec();
    return t.nsecsElapsed() / 1e6;
}

double runThroughWorker(FFLoader &worker, const QString &output)
{
    QElapsedTimer t;
    t.start();
    QEventLoop loop;
    const QMetaObject::Connection c =
        QObject::connect(&worker, &FFLoader::completed, &loop, &QEventLoop::quit);
    worker.startEncode(encodeArguments(output), {}, QStringLiteral("ffmpeg"), QString(), false, benchJob);
    loop.exec();
    QObject::disconnect(c);
    return t.nsecsElapsed() / 1e6;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0 : (n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int pairs = 9;
    double seconds = 1.0;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--pairs"))
            pairs = std::max(1, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--seconds"))
            seconds = std::max(0.1, std::atof(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--encode-seconds"))
            encodeSeconds = std::max(1, std::atoi(argv[i + 1]));
    }

    std::printf("progress parser: %.0f lines/s\n", parserThroughput(seconds));
    std::printf("worker line path (split, error scan, progress): %.0f lines/s\n",
                workerPathThroughput(seconds));

    QTemporaryDir dir;
    const QString output = dir.filePath(QStringLiteral("bench.mkv"));
    FFLoader worker;
    int progressSignals = 0;
    QObject::connect(&worker, &FFLoader::setProgress, [&] { ++progressSignals; });
    runDirect(output); // warm the caches
    std::vector<double> direct, viaWorker, ratios;
    for (int i = 0; i < pairs; ++i) {
        // Alternate which one goes first, so drifts in machine load even out.
        double d, w;
        if (i % 2 == 0) {
            d = runDirect(output);
            w = runThroughWorker(worker, output);
        } else {
            w = runThroughWorker(worker, output);
            d = runDirect(output);
        }
        direct.push_back(d);
        viaWorker.push_back(w);
        ratios.push_back(w / d);
    }
    const double ratio = median(ratios);
    std::sort(ratios.begin(), ratios.end());
    std::printf("ffmpeg encode of %d s of 1280x720, %d pairs: direct median %.1f ms, worker "
                "median %.1f ms (%d progress signals)\n",
                encodeSeconds, pairs, median(direct), median(viaWorker), progressSignals);
    std::printf("worker overhead: median ratio %.4f, quartiles %.4f..%.4f, range %.4f..%.4f "
                "(goal <= 1.02): %s\n",
                ratio, ratios[ratios.size() / 4], ratios[std::min(ratios.size() - 1, 3 * ratios.size() / 4)],
                ratios.front(), ratios.back(), ratio <= 1.02 ? "met" : "NOT met");
    return 0;
}
