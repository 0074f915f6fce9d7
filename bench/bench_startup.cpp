// The cost of starting the program, measured on whole processes from exec to
// the first idle moment of the event loop after the window is shown:
//  1. the program's start-up against a bare window with the same form
//     (setupUi on a plain QMainWindow), in alternating pairs: the median
//     ratio and its spread (goal: at most 1.5);
//  2. the restore of a saved queue of 1,000 jobs: the program's start-up
//     with that queue against an empty one, in alternating pairs: the median
//     extra time and its spread (goal: at most 150 ms).
// Each side starts in a private home with a fresh settings store; the update
// check is pointed at a closed local port. The time of a side runs from the
// start of its process to the first idle moment of its event loop; the peak
// memory (maximum resident set) until then is printed beside it.
//
//   bench_startup [PAIRS] [JOBS]
//   bench_startup --write-store JOBS [N] (every N-th job stored "Finished";
//                                        then: bench_startup --child program,
//                                        e.g. under a profiler, or the program)
#include "benchstats.h"

#include "storedqueue.h"

#include "app/mainwindow.h"
#include "app/uifont.h"
#include "forms/mainwindowui.h"
#include "platform/adapters.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sys/resource.h>

using benchstats::printSpread;

namespace {

// ---- the measured child processes ----

long peakKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

int runChild(int argc, char **argv, const char *mode)
{
    const bool program = !std::strcmp(mode, "program");
    if (program)
        platform::prefetchGraphicsAdapters(); // as main() does
    QApplication app(argc, argv);
    applyInterfaceFont(); // as main() does
    QElapsedTimer sinceApp;
    sinceApp.start();
    std::unique_ptr<QMainWindow> window;
    std::unique_ptr<MainWindowUi> ui;
    if (program) {
        auto *w = new Morvantix;
        window.reset(w);
        if (w->fatalExitCode != 0)
            return w->fatalExitCode;
    } else {
        window = std::make_unique<QMainWindow>();
        ui.reset(new MainWindowUi());
        setupUi(ui.get(), window.get());
    }
    window->show();
    QTimer::singleShot(0, &app, [&] {
        std::printf("%lld %ld\n", sinceApp.nsecsElapsed() / 1000, peakKiB());
        std::fflush(stdout);
        app.quit();
    });
    const int code = app.exec();
    window.reset();
    return code;
}

// ---- the parent ----

struct Sample
{
    double ms = -1;
    long peak = 0;
};

// A private home for one side; `jobs` saved jobs in its store.
struct Home
{
    QTemporaryDir dir;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    int jobs = 0;

    explicit Home(int jobCount)
        : jobs(jobCount)
    {
        const QString home = dir.path();
        QDir(home).mkpath(QStringLiteral(".config"));
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
        env.insert(QStringLiteral("MORVANTIX_UPDATE_URL"), QStringLiteral("http://127.0.0.1:9/update.txt"));
        if (env.value(QStringLiteral("QT_QPA_PLATFORM")).isEmpty())
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    }
    // The store as the program finds it at each start: this many jobs.
    void resetStore()
    {
        const QString home = dir.path();
        qputenv("HOME", home.toLocal8Bit());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home + QStringLiteral("/.config"));
        QFile::remove(home + QStringLiteral("/.config/Pellwyn/Morvantix.conf"));
        storedqueue::Shape shape;
        shape.count = jobs;
        shape.copyJobs = false;
        storedqueue::write(home, shape);
    }
};

Sample runOnce(const QString &self, const char *mode, Home &home)
{
    home.resetStore();
    QProcess child;
    child.setProcessEnvironment(home.env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer timer;
    timer.start();
    child.start(self, {QStringLiteral("--child"), QString::fromLatin1(mode)});
    // The child writes its line at the first idle moment of its event loop:
    // the time until then is its start-up, its exit is not counted.
    QByteArray line;
    while (!line.contains('\n') && child.waitForReadyRead(120000))
        line += child.readAllStandardOutput();
    Sample s;
    s.ms = timer.nsecsElapsed() / 1e6;
    if (!child.waitForFinished(120000) || child.exitCode() != 0 || !line.contains('\n'))
        return {};
    const QList<QByteArray> words = line.trimmed().split(' ');
    if (words.size() == 2)
        s.peak = words.at(1).toLong();
    return s;
}

// Alternating pairs of two sides; returns each pair's (second side, first side).
bool pairs(const QString &self, int count, const char *modeA, Home &homeA, const char *modeB,
           Home &homeB, QList<Sample> *a, QList<Sample> *b)
{
    runOnce(self, modeA, homeA); // warm the caches once
    runOnce(self, modeB, homeB);
    for (int i = 0; i < count; ++i) {
        Sample sa, sb;
        if (i % 2 == 0) {
            sa = runOnce(self, modeA, homeA);
            sb = runOnce(self, modeB, homeB);
        } else {
            sb = runOnce(self, modeB, homeB);
            sa = runOnce(self, modeA, homeA);
        }
        if (sa.ms < 0 || sb.ms < 0)
            return false;
        *a << sa;
        *b << sb;
        std::printf("  pair %2d  %s %7.1f ms (%ld KiB)  %s %7.1f ms (%ld KiB)\n", i + 1, modeA,
                    sa.ms, sa.peak, modeB, sb.ms, sb.peak);
        std::fflush(stdout);
    }
    return true;
}

QList<double> times(const QList<Sample> &samples)
{
    QList<double> v;
    for (const Sample &s : samples)
        v << s.ms;
    return v;
}

QList<double> peaks(const QList<Sample> &samples)
{
    QList<double> v;
    for (const Sample &s : samples)
        v << s.peak / 1024.0;
    return v;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 3 && !std::strcmp(argv[1], "--child"))
        return runChild(argc, argv, argv[2]);
    if (argc >= 3 && !std::strcmp(argv[1], "--write-store")) {
        // For a profiler's run of "--child program": a saved queue of N jobs
        // in the store of $HOME.
        QCoreApplication app(argc, argv);
        storedqueue::Shape shape;
        shape.count = std::atoi(argv[2]);
        shape.copyJobs = false;
        shape.finishedStride = argc >= 4 ? std::atoi(argv[3]) : 0;
        storedqueue::write(QDir::homePath(), shape);
        return 0;
    }

    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int count = args.size() > 1 ? qMax(1, args.at(1).toInt()) : 11;
    const int jobs = args.size() > 2 ? qMax(1, args.at(2).toInt()) : 1000;
    const QString self = QCoreApplication::applicationFilePath();

    Home bareHome(0), emptyHome(0), fullHome(jobs);

    std::printf("1. start-up: program against a bare window with the same form\n");
    QList<Sample> program, bare;
    if (!pairs(self, count, "program", emptyHome, "bare", bareHome, &program, &bare)) {
        std::fprintf(stderr, "a start-up failed\n");
        return 1;
    }
    QList<double> ratios;
    for (int i = 0; i < program.size(); ++i)
        ratios << program.at(i).ms / bare.at(i).ms;
    printSpread("   program time", times(program), " ms");
    printSpread("   bare time", times(bare), " ms");
    printSpread("   program peak memory", peaks(program), " MiB");
    printSpread("   bare peak memory", peaks(bare), " MiB");
    printSpread("   ratio program / bare (goal <= 1.5)", ratios, "");

    std::printf("2. restore: %d saved jobs against an empty queue\n", jobs);
    QList<Sample> full, empty;
    if (!pairs(self, count, "program", fullHome, "program", emptyHome, &full, &empty)) {
        std::fprintf(stderr, "a start-up failed\n");
        return 1;
    }
    QList<double> extra;
    for (int i = 0; i < full.size(); ++i)
        extra << full.at(i).ms - empty.at(i).ms;
    printSpread("   start-up with the saved jobs", times(full), " ms");
    printSpread("   start-up with an empty queue", times(empty), " ms");
    printSpread("   extra time of the restore (goal <= 150 ms)", extra, " ms");
    return 0;
}
