#pragma once
// Fixture for the job model, queue action and track queue tests: a window as
// main() builds it (startupwindow.h), jobs put in its queue through the add
// contract, and a check that every per-job list, table row, row button and
// saved copy (in the window and in the settings store) is in step.
#include "startupwindow.h"
#include "testenv.h"

#include "app/settingsstore.h"
#include "engine/ffloader.h"
#include "platform/paths.h"
#include "queue/jobmodel.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>

namespace jobqueue {

inline QString writeFile(const QString &path, const QByteArray &content = "x")
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return QString();
    f.write(content);
    return path;
}

// A job as job creation hands it over. `home` holds its input file; a job
// that re-encodes gets its folder and script as job creation makes them.
inline QueuedJob makeJob(const QString &home, const QString &id, bool copyJob = false)
{
    QueuedJob job;
    job.id = id;
    job.input = writeFile(home + QStringLiteral("/in/") + id + QStringLiteral(".mkv"));
    job.output = home + QStringLiteral("/out/") + id + QStringLiteral("-mvtx.mkv");
    job.temp = platform::joinPath(platform::tempFolder(), QStringLiteral("\\%1.mkv").arg(id));
    job.audioArgs = QStringList{QStringLiteral("-an")};
    job.duration = QTime(0, 0, 1);
    job.frameRate = QStringLiteral("25");
    QDir().mkpath(jobFilePath(JobFile::Folder, id));
    if (copyJob) {
        job.videoArgs = QStringList{QStringLiteral("-y"), QStringLiteral("-i"), job.input,
                                    QStringLiteral("-c:v"), QStringLiteral("copy"), job.output};
        job.vsArgs = NoVapourSynth;
    } else {
        writeFile(jobFilePath(JobFile::Script, id), "clip = None\n");
        job.videoArgs = QStringList{QStringLiteral("-y"), QStringLiteral("-i"), QStringLiteral("-"),
                                    QStringLiteral("-c:v"), QStringLiteral("libx264"), job.temp};
        job.vsArgs = QStringList{QStringLiteral("-c"), QStringLiteral("y4m"), jobFilePath(JobFile::Script, id),
                                 QStringLiteral("-")};
    }
    return job;
}

// Adds one job per status; the stored status is the one given, except that
// "Active" and "Paused" (never stored) live in the cell only.
inline QStringList addJobs(Morvantix &w, const QString &home, const QStringList &statuses)
{
    QStringList ids;
    for (const QString &status : statuses) {
        const QString id = QStringLiteral("12000%1").arg(w.jobCount() + 10);
        w.addJobToQueue(makeJob(home, id));
        const int row = w.jobCount() - 1;
        w.setJobStatus(row, status);
        if (status != JobActive && status != JobPaused)
            (*w.jobStates)[row] = status;
        ids << id;
    }
    w.saveJobStates();
    return ids;
}

inline QStringList column(const Morvantix &w, int c)
{
    QStringList texts;
    for (int row = 0; row < w.ui->JobQueue->rowCount(); ++row) {
        const QTableWidgetItem *item = w.ui->JobQueue->item(row, c);
        texts << (item ? item->text() : QString());
    }
    return texts;
}

inline QVariantList texts(const QStringList &list)
{
    QVariantList v;
    for (const QString &s : list)
        v << s;
    return v;
}

inline QVariant stored(const char *key)
{
    return readSetting(QLatin1String(key));
}

// Empty when every list, row, button and saved copy agrees; otherwise what
// does not.
inline QString outOfStep(const Morvantix &w)
{
    const int n = w.jobCount();
    const QList<qsizetype> sizes{w.jobIds->size(), w.jobInputs->size(), w.jobOutputs->size(),
                                 w.jobTemps->size(), w.jobStates->size(), w.jobAudioArgs.size(),
                                 w.jobVsArgs.size(), jobDurations.size(), jobFrameRates.size(),
                                 w.inputPathButtons->size(), w.outputPathButtons->size(),
                                 w.logsButtons->size(), qsizetype(w.ui->JobQueue->rowCount())};
    for (qsizetype size : sizes) {
        if (size != n)
            return QStringLiteral("list sizes differ from the job count %1").arg(n);
    }
    if (column(w, 0) != *w.jobIds)
        return QStringLiteral("ID column differs from jobIds");
    for (int row = 0; row < n; ++row) {
        const QList<QPushButton *> *lists[] = {w.inputPathButtons, w.outputPathButtons,
                                               w.logsButtons};
        for (int k = 0; k < 3; ++k) {
            QPushButton *b = lists[k]->at(row);
            if (w.ui->JobQueue->cellWidget(row, 3 + k) != b)
                return QStringLiteral("button %1 of row %2 is not in its cell").arg(k).arg(row);
            if (b->property("row").toInt() != row)
                return QStringLiteral("button %1 of row %2 carries row %3")
                    .arg(k)
                    .arg(row)
                    .arg(b->property("row").toInt());
        }
    }
    QVariantList durations, rates;
    for (int i = 0; i < n; ++i) {
        durations << jobDuration(i).toStored();
        rates << jobFrameRate(i);
    }
    const struct
    {
        const char *key;
        QVariantList saved;
        QVariantList live;
    } copies[] = {{"arguments", w.savedVideoArgs, w.jobVideoArgs},
                  {"jobid", w.savedJobIds, texts(*w.jobIds)},
                  {"vs", w.savedVsArgs, w.jobVsArgs},
                  {"input", w.savedInputs, texts(*w.jobInputs)},
                  {"output", w.savedOutputs, texts(*w.jobOutputs)},
                  {"temp", w.savedTemps, texts(*w.jobTemps)},
                  {"audargs", w.savedAudioArgs, w.jobAudioArgs},
                  {"state", w.savedStates, texts(*w.jobStates)},
                  {"dur", w.savedDurations, durations},
                  {"fr", w.savedFrameRates, rates}};
    for (const auto &c : copies) {
        if (c.saved != c.live)
            return QStringLiteral("saved copy of \"%1\" differs").arg(QLatin1String(c.key));
        if (stored(c.key).toList() != c.live)
            return QStringLiteral("stored \"%1\" differs").arg(QLatin1String(c.key));
    }
    return QString();
}

// A child process that runs until it is closed, standing in for a tool run.
inline QProcess *longRun()
{
    auto *p = new QProcess();
    p->start(QStringLiteral("sleep"), {QStringLiteral("30")});
    p->waitForStarted();
    return p;
}

// One test's world: a private home, the program's hooks, and a window as
// main() builds it (the update check off). Test classes derive from it
// beside QObject and call open() in init() and close() in cleanup().
struct Session
{
    std::unique_ptr<testenv::IsolatedHome> home;
    std::unique_ptr<startupwindow::Hooks> hooks;
    std::unique_ptr<Morvantix> w;

    void open()
    {
        home = std::make_unique<testenv::IsolatedHome>();
        hooks = std::make_unique<startupwindow::Hooks>();
        writeSetting(QStringLiteral("updateopt"), false);
        w = startupwindow::makeWindow();
    }
    void close()
    {
        w.reset();
        hooks.reset();
        home.reset();
    }
    // The program ends and starts again on the same home and store.
    void restart()
    {
        w.reset();
        w = startupwindow::makeWindow();
    }
    // Runs a slot of the window (most are private) as its signal would.
    bool call(const char *slot)
    {
        return QMetaObject::invokeMethod(w.get(), slot, Qt::DirectConnection);
    }
    // A context-menu slot asked for at pos (the table's viewport coordinates).
    bool callAt(const char *slot, const QPoint &pos)
    {
        return QMetaObject::invokeMethod(w.get(), slot, Qt::DirectConnection, Q_ARG(QPoint, pos));
    }
    void answer(QMessageBox::StandardButton button)
    {
        hooks->answer = [button](const MessageBoxRequest &) { return button; };
    }
};

} // namespace jobqueue
