// Job assembly: an accepted single source becomes a job with its id, script,
// frame-server, audio-and-subtitle and video argument lists, paths, duration
// and frame rate; and the common last step of every job, which writes its
// folder and script and puts it into the queue.
#include "queue/jobcreation.h"

#include "app/mainwindow.h"
#include "app/messagebox.h"
#include "app/settingsfile.h"
#include "app/settingsstore.h"
#include "engine/argtemplates.h"
#include "engine/audioargs.h"
#include "engine/joboptions.h"
#include "engine/stores.h"
#include "engine/videoargs.h"
#include "engine/vpyscript.h"
#include "forms/formoptions.h"
#include "forms/mainwindowui.h"
#include "platform/filesystem.h"
#include "platform/paths.h"
#include "queue/jobfolders.h"
#include "queue/jobmodel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// The job's audio and subtitle list, by the first case that applies. The
// track cursors start at the first row of either queue.
QStringList singleTrackArgs(const JobOptions &o, const QString &id)
{
    const QString tempName = id + QStringLiteral(".mkv");
    TrackCursors cursors;
    if (encodesAudioTracks(o)) {
        QStringList list;
        for (int i = 0; i < o.tracks.audioSources.size(); ++i)
            list = buildAudioEncodeArgs(o, cursors, i + 1, 0, o.tracks.audioSources.at(i), tempName);
        return list;
    }
    if (o.tracks.audioOn)
        return buildAudioPassthroughArgs(o, cursors, 1, 0, tempName);
    if (o.tracks.subtitlesOn) {
        if (!encodesSubtitleTracks(o))
            return buildSubtitleArgs(o, cursors, 1, 0, id);
        QStringList list;
        for (int i = 0; i < o.tracks.subtitleSources.size(); ++i)
            list = buildSubtitleArgs(o, cursors, i + 1, 0, id);
        return list;
    }
    return noTrackArgs();
}

// The script is written whole or not at all.
bool writeScript(const QString &path, const QString &text)
{
    return platform::writeFileWhole(path, text.toUtf8());
}

void refuseUnwritable(Morvantix *w, const QString &path)
{
    showMessageBox(w, CriticalBox, QStringLiteral("Morvantix error"),
                   QStringLiteral("The job could not be added because \"%1\" could not be "
                                  "written. Check that the Morvantix data folder is writable "
                                  "and the disk is not full.")
                       .arg(QDir::toNativeSeparators(path)),
                   QMessageBox::Ok);
}

// The store could not take the queue with the new jobs (`failure`): the
// store's own cause and way out, as the red line of the refused save says
// them.
void refuseUnsaved(Morvantix *w, const SettingsSaveFailure &failure)
{
    if (failure.why.isEmpty()) {
        refuseUnwritable(w, settingsStorePath());
        return;
    }
    showMessageBox(w, CriticalBox, QStringLiteral("Morvantix error"),
                   QStringLiteral("The job could not be added because the job queue could not be "
                                  "saved to \"%1\" (%2). Jobs and settings are not saved %3.")
                       .arg(QDir::toNativeSeparators(settingsStorePath()), failure.why, failure.until),
                   QMessageBox::Ok);
}

// The first text of the job that the store's file cannot hold
// (settingsFileCanHold: a lone UTF-16 surrogate, which an NTFS name can
// carry): one of its paths, or an entry of its argument lists (the path of
// an extra audio or subtitle file, a track's title), or an empty text.
QString textTheStoreCannotHold(const QueuedJob &job)
{
    const QStringList texts = textsOfJob(job);
    for (const QString &text : texts) {
        if (!settingsFileCanHold(text))
            return text;
    }
    return QString();
}

void refuseUnstorableText(Morvantix *w, const QString &text)
{
    showMessageBox(w, CriticalBox, QStringLiteral("Morvantix error"),
                   QStringLiteral("The job could not be added because \"%1\" cannot be saved to "
                                  "\"%2\": it holds a character that has no written form in that "
                                  "file. Choose another name, then add the job again.")
                       .arg(QDir::toNativeSeparators(text), QDir::toNativeSeparators(settingsStorePath())),
                   QMessageBox::Ok);
}

// Takes the jobs from `firstRow` on out of the queue again, their folders
// with them, and saves the queue as the window holds it again (the copy of
// the store still held the jobs of the refused save).
void dropAddedJobs(Morvantix *w, int firstRow)
{
    for (int row = w->jobCount() - 1; row >= firstRow; --row)
        w->removeJobEntries(row);
    w->adjustJobColumnWidths();
    w->syncSavedJobLists();
    w->saveJobQueue();
}

} // namespace

// ---- values ----

QString outputFrameRateText(const JobOptions &options, const QString &probedRate)
{
    if (!options.ai.interpolation.on)
        return probedRate;
    return templateDouble(options.ai.interpolation.outputRate);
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

JobOptions readNewJobOptions(Morvantix *w)
{
    // Each queued track's number is computed from its own source file for
    // this job: the temporary video is input 0 of a re-encoded job, while a
    // muxing job numbers its inputs from 0 without it.
    w->numberTrackInputs(isMuxingJob(w->ui));
    const JobOptions options = readJobOptions(w);
    // The queued tracks keep the numbers they have between jobs.
    w->numberTrackInputs(false);
    return options;
}

void logScriptWarnings(Morvantix *w, const QStringList &warnings)
{
    for (const QString &warning : warnings)
        w->userLog(warning, false, false, true);
}

bool draftSingleJob(Morvantix *w, const JobOptions &options, JobDraft *draft)
{
    const bool muxing = isMuxing(options);
    const QString id = newJobId(queuedJobIds(*w));
    const QString input = options.paths.input;

    const QStringList trackArgs = singleTrackArgs(options, id);
    if (trackArgs.isEmpty()) {
        refuseEmptyTrackArgs(w);
        return false;
    }
    const bool tracksOff = !options.tracks.audioOn && !options.tracks.subtitlesOn;

    QueuedJob &job = draft->job;
    job.id = id;
    job.input = input;
    job.output = options.paths.output + options.paths.container;
    job.temp = tempVideoPath(id);
    job.audioArgs = trackArgs;
    job.duration = videoDuration();
    job.frameRate = outputFrameRateText(options, videoFrameRate());
    draft->hasScript = !muxing;
    if (muxing) {
        draft->script.clear();
        job.vsArgs = NoVapourSynth;
        job.videoArgs = buildMuxingArgs(options, tracksOff ? QStringList() : trackArgs, {});
        return true;
    }
    const GeneratedScript script =
        buildVpyScript(options, input, videoColorMatrix(), videoColorTransfer(), videoColorPrimaries(),
                       videoFrameRate(), videoWidth(), videoHeight(), id);
    logScriptWarnings(w, script.warnings);
    draft->script = script.text;
    job.vsArgs = buildVspipeArgs(id);
    const bool twoPass = isTwoPass(options);
    job.videoArgs = buildVideoArgs(options, 0, id, twoPass, twoPass ? 1 : 0);
    return true;
}

// ---- queueing ----

bool queueJobDrafts(Morvantix *w, const QList<JobDraft> &drafts)
{
    for (const JobDraft &draft : drafts) {
        if (const QString text = textTheStoreCannotHold(draft.job); !text.isEmpty()) {
            refuseUnstorableText(w, text);
            return false;
        }
    }
    // The folders made here carry their unsaved mark until the store holds
    // their jobs.
    QStringList madeFolders;
    QString failed;
    for (const JobDraft &draft : drafts) {
        const QString folder = jobFilePath(JobFile::Folder, draft.job.id);
        const bool existed = QFileInfo::exists(folder);
        if (!makeJobFolder(draft.job.id)) {
            failed = folder;
            break;
        }
        if (!existed)
            madeFolders << draft.job.id;
        if (draft.hasScript && !writeScript(jobFilePath(JobFile::Script, draft.job.id), draft.script)) {
            failed = jobFilePath(JobFile::Script, draft.job.id);
            break;
        }
    }
    if (!failed.isEmpty()) {
        for (const QString &id : madeFolders)
            removeJobFolder(id);
        refuseUnwritable(w, failed);
        return false;
    }
    // A job counts as added only once the store holds it: the jobs are saved
    // in one write, and taken out again (files and all) when it fails.
    const int firstRow = w->jobCount();
    for (const JobDraft &draft : drafts)
        w->addJobToQueue(draft.job, false);
    if (!w->saveJobQueue()) {
        const SettingsSaveFailure failure = lastSettingsSaveFailure();
        dropAddedJobs(w, firstRow);
        for (const QString &id : madeFolders)
            removeJobFolder(id);
        refuseUnsaved(w, failure);
        return false;
    }
    for (const JobDraft &draft : drafts) {
        w->userLog(QStringLiteral("Job with ID %1 successfully added to the Job Queue.")
                       .arg(draft.job.id));
    }
    return true;
}
