#pragma once
// A saved job queue of any length, written straight into the settings store
// in the format the program stores it in: the queue keys, each a list of
// variants, as the job model makes them of the jobs (storedJobLists). The jobs
// need files to be restored: one input file is shared by all of them, and a
// job that re-encodes gets its job folder and script. asTheProgramMakesThem
// is the queue of a window in use: jobs that re-encode, some finished (and
// with the process log of their run), the others waiting.
#include "app/settingsstore.h"
#include "engine/jobpaths.h"
#include "platform/paths.h"
#include "queue/jobmodel.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStringList>
#include <QTime>

namespace storedqueue {

struct Shape
{
    int count = 0;
    bool copyJobs = true;       // copy jobs need no script
    QString state = JobWaiting; // the stored status of every job
    int finishedStride = 0;     // every n-th job stored "Finished" (0: none)
    int finishedOfTen = 0;      // of every ten jobs, the first n stored "Finished"
    bool processLogs = false;   // a job stored "Finished" has the process log its run wrote
    bool fullArguments = false; // a job that re-encodes: x264 and muxing lists as long as a
                                // real job's
};

inline QString jobId(int i)
{
    return QString::number(1000000 + i);
}

// The process log a finished run leaves in the job folder: its header with
// the commands, then the encoder's lines.
inline void writeProcessLog(const QString &id, const QString &input, const QString &output)
{
    QDir().mkpath(jobFilePath(JobFile::Folder, id));
    QFile log(jobFilePath(JobFile::ProcessLog, id));
    if (!log.open(QIODevice::WriteOnly))
        return;
    const QByteArray banner(80, '-');
    log.write(banner + "\nMorvantix process logs for job " + id.toLatin1()
              + "\nVideo encoding arguments: vspipe -c y4m " + jobFilePath(JobFile::Script, id).toUtf8()
              + " - | ffmpeg -y -i - -c:v libx264 -preset medium -crf 20 " + output.toUtf8()
              + "\nAudio encoding arguments: ffmpeg -y -i " + input.toUtf8() + " -c:a copy "
              + output.toUtf8() + "\n" + banner + "\n\n");
    for (int frame = 25; frame <= 1000; frame += 25)
        log.write("frame=" + QByteArray::number(frame) + " fps=48 q=28.0 size=" + QByteArray::number(frame * 3)
                  + "kB time=00:00:" + QByteArray::number(frame / 25) + ".00 bitrate=612.4kbits/s speed=1.9x\n");
}

// Jobs as a window in use holds them: `count` jobs that re-encode (each with
// its folder and script, argument lists as long as a real job's), the first four of every ten finished, with the
// process logs of their runs, the others waiting.
inline Shape asTheProgramMakesThem(int count)
{
    Shape shape;
    shape.count = count;
    shape.copyJobs = false;
    shape.finishedOfTen = 4;
    shape.processLogs = true;
    shape.fullArguments = true;
    return shape;
}

// The queue keys of the queue as the job model writes them (storedJobLists:
// every per-job list, in its order), and the files it needs made under
// `home`.
inline QList<QPair<QString, QVariant>> keys(const QString &home, const Shape &shape)
{
    const QString input = home + QStringLiteral("/in/source.mkv");
    QDir().mkpath(home + QStringLiteral("/in"));
    {
        QFile f(input);
        if (f.open(QIODevice::WriteOnly))
            f.write("x");
    }
    QList<QueuedJob> jobs;
    jobs.reserve(shape.count);
    for (int i = 0; i < shape.count; ++i) {
        QueuedJob job;
        job.id = jobId(i);
        job.input = input;
        job.output = home + QStringLiteral("/out/") + job.id + QStringLiteral("-mvtx.mkv");
        job.temp = platform::joinPath(platform::tempFolder(), QStringLiteral("\\%1.mkv").arg(job.id));
        if (shape.copyJobs) {
            job.videoArgs = QStringList{QStringLiteral("-y"), QStringLiteral("-i"), input,
                                        QStringLiteral("-c:v"), QStringLiteral("copy"), job.output};
            job.vsArgs = NoVapourSynth;
        } else {
            QDir().mkpath(jobFilePath(JobFile::Folder, job.id));
            QFile script(jobFilePath(JobFile::Script, job.id));
            if (script.open(QIODevice::WriteOnly))
                script.write("clip = None\n");
            job.videoArgs = QStringList{QStringLiteral("-y"), QStringLiteral("-i"), QStringLiteral("-"),
                                        QStringLiteral("-c:v"), QStringLiteral("libx264")};
            if (shape.fullArguments)
                job.videoArgs << QStringList{QStringLiteral("-preset"), QStringLiteral("medium"),
                                             QStringLiteral("-crf"), QStringLiteral("20"),
                                             QStringLiteral("-profile:v"), QStringLiteral("high"),
                                             QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"),
                                             QStringLiteral("-color_primaries"), QStringLiteral("bt709"),
                                             QStringLiteral("-color_trc"), QStringLiteral("bt709"),
                                             QStringLiteral("-colorspace"), QStringLiteral("bt709"),
                                             QStringLiteral("-metadata:g"),
                                             QStringLiteral("encoding_tool=Morvantix v1.2.3")};
            job.videoArgs << job.temp;
            job.vsArgs = QStringList{QStringLiteral("-c"), QStringLiteral("y4m"),
                                     jobFilePath(JobFile::Script, job.id), QStringLiteral("-")};
        }
        job.audioArgs = shape.fullArguments
                            ? QStringList{QStringLiteral("-y"), QStringLiteral("-i"), job.temp,
                                          QStringLiteral("-i"), input, QStringLiteral("-map"),
                                          QStringLiteral("0:v"), QStringLiteral("-map"),
                                          QStringLiteral("1:a?"), QStringLiteral("-c:v"),
                                          QStringLiteral("copy"), QStringLiteral("-c:a"),
                                          QStringLiteral("copy"), job.output}
                            : QStringList{QStringLiteral("-an")};
        const bool finished = (shape.finishedStride > 0 && i % shape.finishedStride == 0)
                              || i % 10 < shape.finishedOfTen;
        if (finished && shape.processLogs)
            writeProcessLog(job.id, input, job.output);
        job.state = finished ? JobFinished : shape.state;
        job.duration = QTime(0, 0, 1);
        job.frameRate = QStringLiteral("25");
        jobs << job;
    }
    return storedJobLists(jobs);
}

// Writes the queue straight into the store (QSettings' own write) and makes
// the files it needs under `home`; returns the ids.
inline QStringList write(const QString &home, const Shape &shape)
{
    QSettings settings(QString::fromLatin1(SettingsOrganization),
                       QString::fromLatin1(SettingsApplication));
    QStringList made;
    for (const auto &entry : keys(home, shape)) {
        settings.setValue(entry.first, entry.second);
        if (entry.first == QLatin1String("jobid")) {
            for (const QVariant &id : entry.second.toList())
                made << id.toString();
        }
    }
    settings.sync();
    return made;
}

} // namespace storedqueue
