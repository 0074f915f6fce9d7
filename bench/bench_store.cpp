// The checked save of the job queue against a plain QSettings write of the
// same keys, at 1,000 and at 10,000 jobs (goal: at most 1.5 times).
//
// The queue is one of x264 jobs with argument lists as long as a real job's
// (tests/storedqueue.h). One save is what the end of a job writes: the ten
// queue keys, one job's state changed, through writeSettings (the store's
// own checked writer: encoded, written whole, read back from the disk and
// compared, renamed).
// Its yardstick is what the program wrote before the writer was checked: a
// settings object of its own opened on the store, the same ten keys set,
// synced; here on a copy of the store in the same folder, so that the two
// writes never meet in one file. The two run in alternating pairs (one
// first, then the other first); each side's median and spread is printed,
// and the median of the pairs' ratios with its spread.
//
//   bench_store [PAIRS] [JOBS...]
#include "benchstats.h"

#include "storedqueue.h"
#include "testenv.h"

#include "app/settingsstore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>

#include <cstdio>

namespace {

using Values = QList<QPair<QString, QVariant>>;

// Job `row`'s state set to `state`.
void setState(Values &queue, int row, const QString &state)
{
    for (auto &entry : queue) {
        if (entry.first == QLatin1String("state")) {
            QVariantList states = entry.second.toList();
            states[row] = state;
            entry.second = states;
        }
    }
}

double msOf(const std::function<bool()> &step, bool *ok)
{
    QElapsedTimer timer;
    timer.start();
    *ok = step() && *ok;
    return timer.nsecsElapsed() / 1e6;
}

int measure(int jobs, int pairs)
{
    testenv::IsolatedHome home;
    storedqueue::Shape shape;
    shape.count = jobs;
    shape.copyJobs = false;
    shape.fullArguments = true;
    Values queue = storedqueue::keys(home.path(), shape);
    writeSetting(QStringLiteral("updateopt"), false);
    bool ok = writeSettings(queue);
    const QString store = settingsStorePath();
    const QString copy = store + QStringLiteral(".yardstick");
    QFile::copy(store, copy);
    const qint64 bytes = QFileInfo(store).size();

    QList<double> checked, plain, ratios;
    int row = jobs / 2;
    for (int i = 0; i < pairs; ++i) {
        setState(queue, row, i % 2 ? QStringLiteral("Waiting") : QStringLiteral("Failed"));
        const auto checkedSave = [&] { return writeSettings(queue); };
        const auto plainWrite = [&] {
            QSettings settings(copy, QSettings::IniFormat);
            for (const auto &entry : queue)
                settings.setValue(entry.first, entry.second);
            settings.sync();
            return settings.status() == QSettings::NoError;
        };
        double a = 0;
        double b = 0;
        if (i % 2 == 0) {
            a = msOf(checkedSave, &ok);
            b = msOf(plainWrite, &ok);
        } else {
            b = msOf(plainWrite, &ok);
            a = msOf(checkedSave, &ok);
        }
        checked << a;
        plain << b;
        ratios << a / b;
    }
    if (!ok) {
        std::printf("a write failed\n");
        return 1;
    }
    std::printf("%d jobs (a store of %lld bytes):\n", jobs, static_cast<long long>(bytes));
    benchstats::printSpread("  checked save          ", checked, " ms");
    benchstats::printSpread("  plain QSettings write ", plain, " ms");
    benchstats::printSpread("  ratio of the pairs    ", ratios, "x (goal: at most 1.5x)");
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int pairs = args.size() > 1 ? qMax(2, args.at(1).toInt()) : 16;
    QList<int> sizes;
    for (int i = 2; i < args.size(); ++i)
        sizes << qMax(1, args.at(i).toInt());
    if (sizes.isEmpty())
        sizes = {1000, 10000};
    for (const int jobs : sizes) {
        if (measure(jobs, pairs) != 0)
            return 1;
    }
    return 0;
}
