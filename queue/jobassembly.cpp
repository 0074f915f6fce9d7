// Job assembly: an accepted single source becomes a job with its id, script,
// frame-server, audio-and-subtitle and video argument lists, paths, duration
// and frame rate; and the common last step of every job, which writes its
// folder and script and puts it into the queue.
#include "jobcreation.h"

#include "argtemplates.h"
#include "audioargs.h"
#include "jobmodel.h"
#include "mainwindow.h"
#include "mainwindowui.h"
#include "messagebox.h"
#include "paths.h"
#include "stores.h"
#include "videoargs.h"
#include "vpyscript.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QSaveFile>

namespace {

constexpr int AvcEncoder = 0;
constexpr int HevcEncoder = 1;
constexpr int Vp9Encoder = 4;
constexpr int TwoPassMode = 2; // "Target bitrate (2 pass)" in every rate-control list
constexpr int AudioEncode = 1;
constexpr int SubtitleEncode = 2;

// Step 7 of the assembly: the audio and subtitle list, by the first case
// that applies. The track input numbers must have been set for the job.
QStringList singleTrackArgs(Morvantix *w, const QString &container, const QString &id)
{
    const MainWindowUi *ui = w->ui;
    const QString tempName = id + QStringLiteral(".mkv");
    const bool audioOn = ui->AudioCB->isChecked();
    const bool subtitlesOn = ui->SubtitlesCB->isChecked();

    if (audioOn && ui->AudioDD->currentIndex() == AudioEncode) {
        if (subtitlesOn)
            w->subtitleTrackCursor = 0;
        w->audioTrackCursor = 0;
        QStringList list;
        for (int i = 0; i < w->audioSourceStreams.size(); ++i)
            list = buildAudioEncodeArgs(w, i + 1, 0, w->audioSourceStreams.at(i).toList(), tempName,
                                        container);
        return list;
    }
    if (audioOn) {
        if (subtitlesOn)
            w->subtitleTrackCursor = 0;
        return buildAudioPassthroughArgs(w, 1, 0, tempName, container);
    }
    if (subtitlesOn) {
        w->subtitleTrackCursor = 0;
        if (ui->SubtitlesDD->currentIndex() != SubtitleEncode)
            return buildSubtitleArgs(w, 1, 0, container, id);
        QStringList list;
        for (int i = 0; i < w->subtitleSourceStreams.size(); ++i)
            list = buildSubtitleArgs(w, i + 1, 0, container, id);
        return list;
    }
    return noTrackArgs();
}

bool writeScript(const QString &path, const QString &text)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    const QByteArray bytes = text.toUtf8();
    return file.write(bytes) == bytes.size() && file.commit();
}

} // namespace

// ---- values ----

bool isTwoPassJob(const MainWindowUi *ui)
{
    switch (ui->VideoEncDD->currentIndex()) {
    case AvcEncoder:
        return (ui->Hardware264CB->isChecked() ? ui->EncodeMode264HWDD : ui->EncodeMode264DD)
                   ->currentIndex()
            == TwoPassMode;
    case HevcEncoder:
        return (ui->Hardware265CB->isChecked() ? ui->EncodeMode265HWDD : ui->EncodeMode265DD)
                   ->currentIndex()
            == TwoPassMode;
    case Vp9Encoder:
        return ui->EncodeModeVPXDD->currentIndex() == TwoPassMode;
    default:
        return false;
    }
}

QString outputFrameRateText(const MainWindowUi *ui, const QString &probedRate)
{
    if (!ui->InterpolationCB->isChecked())
        return probedRate;
    return templateDouble(ui->OutputFPSNUD->value());
}

QStringList noTrackArgs()
{
    return {QStringLiteral("-an"), globalMetaOpt(), encodingToolMetaOpt(encodingToolName())};
}

void refuseEmptyTrackArgs(Morvantix *w)
{
    showMessageBox(w, CriticalBox, QStringLiteral("Morvantix error"),
                   QStringLiteral("The audio and subtitle settings gave no track arguments for "
                                  "this job, so its audio and subtitles could not be muxed. "
                                  "Check the audio and subtitle queues, then add the job again."),
                   QMessageBox::Ok);
}

// ---- a single source ----

bool draftSingleJob(Morvantix *w, const QString &container, JobDraft *draft)
{
    const MainWindowUi *ui = w->ui;
    const bool muxing = isMuxingJob(ui);
    const QString id = newJobId(*w->jobIds);
    const QString input = ui->SelectInTxtBox->text();

    // Each queued track's number is computed from its own source file for
    // this job: the temporary video is input 0 of a re-encoded job, while a
    // muxing job numbers its inputs from 0 without it.
    w->numberTrackInputs(muxing);
    const QStringList trackArgs = singleTrackArgs(w, container, id);
    if (trackArgs.isEmpty()) {
        w->numberTrackInputs(false);
        refuseEmptyTrackArgs(w);
        return false;
    }
    const bool tracksOff = !ui->AudioCB->isChecked() && !ui->SubtitlesCB->isChecked();

    QueuedJob &job = draft->job;
    job.id = id;
    job.input = input;
    job.output = ui->SaveOutTxtBox->text() + container;
    job.temp = tempVideoPath(id);
    job.audioArgs = trackArgs;
    job.duration = videoDuration();
    job.frameRate = outputFrameRateText(ui, videoFrameRate());
    draft->hasScript = !muxing;
    if (muxing) {
        draft->script.clear();
        job.vsArgs = NoVapourSynth;
        job.videoArgs = buildMuxingArgs(w, container, tracksOff ? QStringList() : trackArgs, {});
    } else {
        draft->script = buildVpyScript(w, input, videoColorMatrix(), videoColorTransfer(),
                                       videoColorPrimaries(), videoFrameRate(), videoWidth(),
                                       videoHeight(), id);
        job.vsArgs = buildVspipeArgs(id);
        const bool twoPass = isTwoPassJob(ui);
        job.videoArgs = buildVideoArgs(w, 0, container, id, twoPass, twoPass ? 1 : 0);
    }
    // The queued tracks keep the numbers they have between jobs.
    w->numberTrackInputs(false);
    return true;
}

// ---- queueing ----

bool queueJobDrafts(Morvantix *w, const QList<JobDraft> &drafts)
{
    QStringList madeFolders;
    QString failed;
    for (const JobDraft &draft : drafts) {
        const QString folder = jobFolderPath(draft.job.id);
        const bool existed = QFileInfo::exists(folder);
        if (!QDir().mkpath(folder)) {
            failed = folder;
            break;
        }
        if (!existed)
            madeFolders << folder;
        if (draft.hasScript && !writeScript(jobScriptPath(draft.job.id), draft.script)) {
            failed = jobScriptPath(draft.job.id);
            break;
        }
    }
    if (!failed.isEmpty()) {
        for (const QString &folder : madeFolders)
            QDir(folder).removeRecursively();
        showMessageBox(w, CriticalBox, QStringLiteral("Morvantix error"),
                       QStringLiteral("The job could not be added because \"%1\" could not be "
                                      "written. Check that the Morvantix data folder is writable "
                                      "and the disk is not full.")
                           .arg(QDir::toNativeSeparators(failed)),
                       QMessageBox::Ok);
        return false;
    }
    for (const JobDraft &draft : drafts) {
        w->addJobToQueue(draft.job);
        w->userLog(QStringLiteral("Job with ID %1 successfully added to the Job Queue.")
                       .arg(draft.job.id));
    }
    return true;
}
