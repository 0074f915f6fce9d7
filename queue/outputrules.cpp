// The checks of "Add job" on the files a new job would write: an output is
// never one of the job's other input files, never the output of a job still
// in the queue, and only a file that can really be created, so that no
// user's file is overwritten by surprise and no encode runs for nothing.
#include "queue/jobcreation.h"

#include "app/mainwindow.h"
#include "app/messagebox.h"
#include "engine/joboptions.h"
#include "platform/filesystem.h"

#include <QDir>
#include <QFileInfo>

namespace {

bool refuse(Morvantix *w, const QString &text)
{
    showMessageBox(w, CriticalBox, QStringLiteral("Morvantix error"), text, QMessageBox::Ok);
    return false;
}

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// The files besides the source that the job reads: the extra audio and
// subtitle sources of its queued tracks and its HDR10+ and Dolby Vision
// metadata files.
QStringList otherJobInputs(const JobOptions &o)
{
    QStringList files;
    if (encodesAudioTracks(o) || encodesSubtitleTracks(o))
        files << o.tracks.extraInputs;
    if (o.video.encoder == EncoderIndex::Hevc) {
        const HdrOptions &hdr = o.video.hdr;
        if (hdr.metadataOn && !hdr.dynamicMetadataFile.isEmpty())
            files << hdr.dynamicMetadataFile;
        if (hdr.dolbyVisionOn && !hdr.rpuFile.isEmpty())
            files << hdr.rpuFile;
    }
    return files;
}

bool notAnInput(Morvantix *w, const JobOptions &options, const QString &output)
{
    for (const QString &input : otherJobInputs(options)) {
        if (platform::sameResolvedPath(output, input))
            return refuse(w, QStringLiteral("The output file \"%1\" is one of this job's input "
                                            "files. Choose another output path.")
                                 .arg(shown(output)));
    }
    return true;
}

// A new job may take the output of a finished job whose file is gone (an
// existing file is asked about as any other); never that of a job still to
// run or running.
bool notQueuedOutput(Morvantix *w, const QString &output)
{
    const int row = queuedJobWithOutput(w, output, -1, true);
    if (row < 0)
        return true;
    return refuse(w, QStringLiteral("The output file \"%1\" is already the output of job %2 in "
                                    "the queue. Choose another output path, or remove job %2 "
                                    "first.")
                         .arg(shown(output), queuedJob(*w, row).id));
}

bool creatable(Morvantix *w, const QString &output)
{
    const QString folder = shown(QFileInfo(QDir::fromNativeSeparators(output)).absolutePath());
    switch (platform::newFileProblem(output)) {
    case platform::NewFileProblem::None:
        return true;
    case platform::NewFileProblem::FolderMissing:
        return refuse(w, QStringLiteral("The output folder \"%1\" does not exist. Create it or "
                                        "choose another output folder.")
                             .arg(folder));
    case platform::NewFileProblem::FolderNotWritable:
        return refuse(w, QStringLiteral("Files cannot be written to the output folder \"%1\". "
                                        "Choose a folder that you can write to.")
                             .arg(folder));
    case platform::NewFileProblem::NameTooLong:
        return refuse(w, QStringLiteral("The output file name \"%1\" is longer than the file "
                                        "system of its folder allows. Choose a shorter name.")
                             .arg(QFileInfo(output).fileName()));
    case platform::NewFileProblem::PathTooLong:
        return refuse(w, QStringLiteral("The output path \"%1\" is longer than the system allows. "
                                        "Choose a shorter name or a folder nearer the top.")
                             .arg(shown(output)));
    }
    return true;
}

} // namespace

int queuedJobWithOutput(const Morvantix *w, const QString &output, int exceptRow,
                        bool untilItsFileIsGone)
{
    for (int row = 0; row < w->jobCount(); ++row) {
        const QString status = w->jobStatus(row);
        if (row == exceptRow || status.contains(JobFailed) || status.contains(JobCanceled))
            continue;
        const QString theirs = queuedJobOutput(*w, row);
        if (!platform::sameResolvedPath(output, theirs))
            continue;
        if (untilItsFileIsGone && status.contains(JobFinished)
            && !QFileInfo::exists(QDir::fromNativeSeparators(theirs)))
            continue;
        return row;
    }
    return -1;
}

bool outputsCanBeWritten(Morvantix *w, const JobOptions &options, const QStringList &outputs)
{
    for (int i = 0; i < outputs.size(); ++i) {
        const QString &output = outputs.at(i);
        for (int j = 0; j < i; ++j) {
            if (platform::sameResolvedPath(output, outputs.at(j)))
                return refuse(w, QStringLiteral("Two files of the batch would be written to the "
                                                "same output file \"%1\".")
                                     .arg(shown(output)));
        }
        if (!notAnInput(w, options, output) || !notQueuedOutput(w, output) || !creatable(w, output))
            return false;
    }
    return true;
}
