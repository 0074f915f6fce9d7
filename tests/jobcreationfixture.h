#pragma once
// Fixture of the job creation tests: a window as main() builds it on a
// private home (jobqueuefixture.h), the real ffprobe staged as the probe
// tool, sources made with ffmpeg's generators and really probed, "Add job"
// pressed as the user presses it, and a snapshot of everything a refused job
// must leave alone.
#include "jobqueuefixture.h"
#include "probefixture.h"

#include "app/messagebox.h"
#include "app/probing/mediainfo.h"
#include "engine/stores.h"
#include "queue/jobcreation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDirIterator>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QProcess>
#include <QSettings>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>

namespace jobcreation {

// What a job creation may change: the table, every per-job list, the store,
// the job folders and the track lists.
struct Snapshot
{
    int rows = 0;
    QStringList ids, inputs, outputs, temps, states;
    QVariantList video, audio, vs;
    int durations = 0;
    int frameRates = 0;
    QMap<QString, QVariant> store;
    QStringList dataFolder;
    QStringList trackInputs;
    QStringList extraInputs;

    bool operator==(const Snapshot &o) const
    {
        return rows == o.rows && ids == o.ids && inputs == o.inputs && outputs == o.outputs
               && temps == o.temps && states == o.states && video == o.video && audio == o.audio
               && vs == o.vs && durations == o.durations && frameRates == o.frameRates
               && store == o.store && dataFolder == o.dataFolder && trackInputs == o.trackInputs
               && extraInputs == o.extraInputs;
    }
};

inline QStringList filesUnder(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    files.sort();
    return files;
}

inline Snapshot snapshot(const Morvantix &w)
{
    Snapshot s;
    s.rows = w.ui->JobQueue->rowCount();
    s.ids = *w.jobIds;
    s.inputs = *w.jobInputs;
    s.outputs = *w.jobOutputs;
    s.temps = *w.jobTemps;
    s.states = *w.jobStates;
    s.video = w.jobVideoArgs;
    s.audio = w.jobAudioArgs;
    s.vs = w.jobVsArgs;
    s.durations = int(jobDurations.size());
    s.frameRates = int(jobFrameRates.size());
    QSettings settings(QString::fromLatin1(SettingsOrganization),
                       QString::fromLatin1(SettingsApplication));
    for (const QString &key : settings.allKeys())
        s.store.insert(key, settings.value(key));
    s.dataFolder = filesUnder(platform::dataFolder());
    s.trackInputs = *w.audioTrackInputs + QStringList{QStringLiteral("|")} + *w.subtitleTrackInputs;
    s.extraInputs = *w.extraInputs;
    return s;
}

// A video, audio and subtitle source: 64x48 at 10 fps, one AAC tone
// ("und"), one SRT subtitle stream; `video` and `audio` choose the codecs.
inline QString makeSource(const QString &path, const QStringList &videoCodec = probefixture::x264(),
                          const QStringList &audioCodec = {"-c:a", "aac"})
{
    const QString srt = probefixture::writeSrt(path + QStringLiteral(".srt"));
    // clang-format off
    QStringList args{"-f",  "lavfi", "-i",   probefixture::lavfiVideo("64x48", "10"),
                     "-f",  "lavfi", "-i",   probefixture::lavfiTone(440, 48000, "stereo"),
                     "-i",  srt,     "-map", "0:v", "-map", "1:a", "-map", "2:s"};
    // clang-format on
    args << videoCodec << audioCodec << QStringList{"-c:s", "srt", "-t", "1", path};
    return testenv::runFfmpeg(args) ? path : QString();
}

// An audio-only file with one mono MP3 tone per sample rate, in order.
inline QString makeAudioFile(const QString &path, const QList<int> &sampleRates)
{
    QStringList args;
    // clang-format off
    for (int i = 0; i < sampleRates.size(); ++i)
        args << "-f" << "lavfi" << "-i"
             << probefixture::lavfiTone(300 + 200 * i, sampleRates[i], "mono");
    for (int i = 0; i < sampleRates.size(); ++i)
        args << "-map" << QStringLiteral("%1:a").arg(i);
    args << "-c:a" << "libmp3lame" << "-t" << "1" << path;
    // clang-format on
    return testenv::runFfmpeg(args) ? path : QString();
}

// The streams of a media file as ffprobe reports them.
inline QJsonArray probeStreams(const QString &path)
{
    const QString out = testenv::runFfprobe(
        {"-v", "error", "-show_streams", "-of", "json", path});
    return QJsonDocument::fromJson(out.toUtf8()).object().value("streams").toArray();
}

// ffmpeg run with a job's list exactly as stored; empty when it succeeded,
// else its error output.
inline QString runStoredList(const QStringList &list)
{
    QProcess ff;
    ff.start(QStringLiteral("ffmpeg"), list);
    if (!ff.waitForStarted(10000))
        return QStringLiteral("ffmpeg did not start");
    ff.closeWriteChannel();
    const bool ok = ff.waitForFinished(60000) && ff.exitStatus() == QProcess::NormalExit
                    && ff.exitCode() == 0;
    if (ok)
        return QString();
    // The arguments and the end of the error output, where ffmpeg says why.
    // clang-format off
    return list.join(QLatin1Char(' ')) + QStringLiteral("\nexit %1, status %2, error %3\n...")
                                             .arg(ff.exitCode())
                                             .arg(int(ff.exitStatus()))
                                             .arg(int(ff.error()))
        + QString::fromLocal8Bit(ff.readAllStandardError()).right(800);
    // clang-format on
}

// One test's world (see jobqueue::Session) with the probe tool staged.
struct Fixture : jobqueue::Session
{
    // A folder a test makes read-only, made writable again when it closes.
    std::unique_ptr<testenv::ReadOnlyFolder> readOnly;
    void close()
    {
        readOnly.reset();
        Session::close();
    }

    void open()
    {
        Session::open();
        probefixture::stageProbeTool();
        hooks->answer = {};
        clearRecordedMessageBoxes();
    }

    // Batch mode on, the folder probed as the batch button would.
    bool probeBatch(const QString &folder)
    {
        w->ui->BatchCB->setChecked(true);
        w->loadBatchFolder(folder, probeToolPath());
        return probefixture::waitForProbes(w.get());
    }

    // The source probed as the input button would, the probe awaited.
    bool probe(const QString &path)
    {
        w->loadInputFile(path, probeToolPath());
        return probefixture::waitForProbes(w.get());
    }

    // The plainest job that every check accepts: AVC into ".mkv", no audio,
    // no subtitles, no filters, the output in the private home.
    void plainForm()
    {
        MainWindowUi *ui = w->ui;
        ui->VideoEncDD->setCurrentIndex(0);
        ui->OutContainerx264DD->setCurrentText(QStringLiteral(".mkv"));
        ui->AudioCB->setChecked(false);
        ui->SubtitlesCB->setChecked(false);
        for (QGroupBox *box : {ui->UpscalingGB, ui->ResizeGB, ui->InterpolationCB, ui->CropGB,
                               ui->MultiGPUGB, ui->DBVisionGB, ui->HDRMetadataGB})
            box->setChecked(false);
        // The output goes into a folder that exists: a job for a missing
        // folder is refused.
        QDir().mkpath(QFileInfo(outputBase()).absolutePath());
        ui->SaveOutTxtBox->setText(outputBase());
    }

    // A fresh world on the probed source with the plain form.
    bool openWithSource(const QString &path)
    {
        open();
        if (!probe(path))
            return false;
        plainForm();
        clearRecordedMessageBoxes();
        return true;
    }

    QString outputBase() const { return home->path() + QStringLiteral("/out/result"); }

    void addJob()
    {
        clearRecordedMessageBoxes();
        w->ui->AddJobBttn->click();
    }

    // A queued track from stream `stream` of the source in the track's
    // source box, added as the "Add selected ... to queue" button adds it.
    void queueAudio(const QString &file, int stream)
    {
        w->ui->AudioSourceTxtBox->setText(file);
        w->ui->SelectedAudioDD->setCurrentIndex(stream);
        QVERIFY(call("addAudioJob"));
    }
    void queueSubtitle(const QString &file, int stream)
    {
        w->ui->SubSourceTxtBox->setText(file);
        w->ui->SelectedSubtitleDD->setCurrentIndex(stream);
        QVERIFY(call("addSubtitleJob"));
    }
    // An extra audio file probed as the audio "Select" button would.
    bool probeAudioSource(const QString &path)
    {
        w->loadAudioSource(path, probeToolPath());
        return probefixture::waitForProbes(w.get());
    }
};

} // namespace jobcreation
