#pragma once
// A saved job queue of any length, written straight into the settings store
// in the format the program stores it in: the ten queue keys, each a list of
// variants (texts as text variants, argument lists as string-list variants,
// "novs" for a copy job's frame-server entry, durations as times). The jobs
// need files to be restored: one input file is shared by all of them, and a
// job that re-encodes gets its job folder and script.
#include "app/settingsstore.h"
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
    bool copyJobs = true;           // copy jobs need no script
    QString state = JobWaiting;     // the stored status of every job
    int finishedStride = 0;         // every n-th job stored "Finished" (0: none)
};

inline QString jobId(int i)
{
    return QString::number(1000000 + i);
}

// Writes the queue and makes the files it needs under `home`; returns the ids.
inline QStringList write(const QString &home, const Shape &shape)
{
    const QString input = home + QStringLiteral("/in/source.mkv");
    QDir().mkpath(home + QStringLiteral("/in"));
    {
        QFile f(input);
        if (f.open(QIODevice::WriteOnly))
            f.write("x");
    }
    QVariantList videoArgs, ids, vs, inputs, outputs, temps, audioArgs, states, durations, rates;
    QStringList made;
    for (int i = 0; i < shape.count; ++i) {
        const QString id = jobId(i);
        const QString output = home + QStringLiteral("/out/") + id + QStringLiteral("-mvtx.mkv");
        const QString temp =
            platform::joinPath(platform::tempFolder(), QStringLiteral("\\%1.mkv").arg(id));
        if (shape.copyJobs) {
            videoArgs << QVariant(QStringList{QStringLiteral("-y"), QStringLiteral("-i"), input,
                                              QStringLiteral("-c:v"), QStringLiteral("copy"),
                                              output});
            vs << QVariant(NoVapourSynth);
        } else {
            QDir().mkpath(jobFilePath(JobFile::Folder, id));
            QFile script(jobFilePath(JobFile::Script, id));
            if (script.open(QIODevice::WriteOnly))
                script.write("clip = None\n");
            videoArgs << QVariant(QStringList{QStringLiteral("-y"), QStringLiteral("-i"),
                                              QStringLiteral("-"), QStringLiteral("-c:v"),
                                              QStringLiteral("libx264"), temp});
            vs << QVariant(QStringList{QStringLiteral("-c"), QStringLiteral("y4m"),
                                       jobFilePath(JobFile::Script, id), QStringLiteral("-")});
        }
        ids << id;
        inputs << input;
        outputs << output;
        temps << temp;
        audioArgs << QVariant(QStringList{QStringLiteral("-an")});
        const bool finished = shape.finishedStride > 0 && i % shape.finishedStride == 0;
        states << (finished ? JobFinished : shape.state);
        durations << QVariant(QTime(0, 0, 1));
        rates << QStringLiteral("25");
        made << id;
    }
    QSettings settings(QString::fromLatin1(SettingsOrganization),
                       QString::fromLatin1(SettingsApplication));
    settings.setValue(QStringLiteral("arguments"), videoArgs);
    settings.setValue(QStringLiteral("jobid"), ids);
    settings.setValue(QStringLiteral("vs"), vs);
    settings.setValue(QStringLiteral("input"), inputs);
    settings.setValue(QStringLiteral("output"), outputs);
    settings.setValue(QStringLiteral("temp"), temps);
    settings.setValue(QStringLiteral("audargs"), audioArgs);
    settings.setValue(QStringLiteral("state"), states);
    settings.setValue(QStringLiteral("dur"), durations);
    settings.setValue(QStringLiteral("fr"), rates);
    settings.sync();
    return made;
}

} // namespace storedqueue
