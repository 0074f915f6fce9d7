// Batch jobs: one job per described file of the batch folder, each with its
// own id, script, lists and paths, every source value taken from the file's
// own probe. The track queues take no part: audio is copied from the file
// itself or left out.
#include "queue/jobcreation.h"

#include "app/mainwindow.h"
#include "app/messagebox.h"
#include "engine/audioargs.h"
#include "engine/joboptions.h"
#include "engine/stores.h"
#include "engine/videoargs.h"
#include "engine/vpyscript.h"
#include "queue/batchoptions.h"
#include "queue/jobfolders.h"

JobDraft draftBatchJob(Morvantix *w, const JobOptions &formOptions, int position,
                       const QStringList &takenIds, const QDateTime &now)
{
    const JobOptions options = batchFileOptions(formOptions, position);
    const QString id = newJobId(takenIds, position, now);
    const QString input = options.paths.batchFiles.value(position);

    JobDraft draft;
    QueuedJob &job = draft.job;
    job.id = id;
    job.input = input;
    job.output = outputFile(options.paths, position);
    job.temp = tempVideoPath(id);
    job.duration = batchDuration(position);
    job.frameRate = outputFrameRateText(options, batchFrameRate(position));

    draft.hasScript = true;
    const GeneratedScript script =
        buildVpyScript(options, input, batchColorMatrix(position), batchColorTransfer(position),
                       batchColorPrimaries(position), batchFrameRate(position), batchWidth(position),
                       batchHeight(position), id);
    logScriptWarnings(w, script.warnings);
    draft.script = script.text;
    job.vsArgs = buildVspipeArgs(id);
    TrackCursors cursors;
    if (options.tracks.audioOn)
        job.audioArgs = buildAudioPassthroughArgs(options, cursors, 1, position, id + QStringLiteral(".mkv"));
    else if (options.tracks.subtitlesOn)
        job.audioArgs = buildSubtitleArgs(options, cursors, 1, position, id);
    else
        job.audioArgs = noTrackArgs();
    const bool twoPass = isTwoPass(options);
    job.videoArgs = buildVideoArgs(options, position, id, twoPass, twoPass ? 1 : 0);
    return draft;
}

bool createBatchJobs(Morvantix *w, const JobOptions &options)
{
    // Only positions that both the file list and the descriptions hold.
    const int count = describedBatchCount(options.paths);
    if (count == 0) {
        showMessageBox(w, CriticalBox, QStringLiteral("Morvantix error"),
                       QStringLiteral("The batch folder holds no video file that could be "
                                      "described, so no job was added. Choose a folder with "
                                      "video files."),
                       QMessageBox::Ok);
        return false;
    }
    // One moment for the whole batch, so that the ids follow the files.
    const QDateTime now = QDateTime::currentDateTime();
    QStringList takenIds = queuedJobIds(*w);
    QList<JobDraft> drafts;
    for (int position = 0; position < count; ++position) {
        drafts.append(draftBatchJob(w, options, position, takenIds, now));
        if (drafts.last().job.audioArgs.isEmpty()) {
            refuseEmptyTrackArgs(w);
            return false;
        }
        takenIds << drafts.last().job.id;
    }
    if (!queueJobDrafts(w, drafts))
        return false;
    showMessageBox(w, InformationBox, QStringLiteral("Added jobs"),
                   QStringLiteral("Added %1 jobs from batch folder successfully.").arg(count),
                   QMessageBox::Ok);
    return true;
}
