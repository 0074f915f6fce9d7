/*
 * Keeps the record of the one job being run: its argument lists become a plan, each phase is
 * recorded, and the encoder is started for it. The job is held by id, with its last seen row as a
 * hint, and row() searches the window's queue again at each call. beginEncode has to come before
 * startEncoderRun, which reads the plan to decide on preview output.
 */
#include "queue/jobrun.h"

#include "app/mainwindow.h"
#include "engine/argtemplates.h"
#include "engine/ffloader.h"
#include "queue/jobmodel.h"

#include <QFile>

JobRun::Plan JobRun::planOf(const QStringList &videoArgs, const QStringList &audioArgs)
{
    Plan plan;
    plan.videoArgs = videoArgs;
    plan.copiesVideo = isCopyJob(videoArgs);
    // A first pass ends with the null output; its second pass follows.
    const QStringList nullOutput = nullOutputOpt().split(QLatin1Char(' '));
    // The strict size test rules out a list that holds nothing but the null output.
    plan.twoPasses = videoArgs.size() > nullOutput.size()
                     && videoArgs.mid(videoArgs.size() - nullOutput.size()) == nullOutput;
    // A job with neither audio nor subtitles has no muxing pass: its video
    // run writes the output itself.
    plan.muxingPass = !plan.copiesVideo && !audioArgs.contains(QStringLiteral("-an"));
    return plan;
}

JobRun::JobRun(FFLoader *loader, Morvantix *window)
    : QObject(window)
    , m_loader(loader)
    , m_window(window)
{
}

void JobRun::setRow(int row)
{
    m_row = row;
    m_jobId = queuedJobIds(*m_window).value(row);
}

int JobRun::rowOf(const QStringList &ids, const QString &id, int seenAt)
{
    if (seenAt < 0)
        return -1;
    // With ids A, B, A and seenAt 2 this gives 2, where indexOf alone would give 0.
    if (seenAt < ids.size() && ids.at(seenAt) == id)
        return seenAt;
    // Rows above it went since: it is found by its id.
    return int(ids.indexOf(id));
}

int JobRun::row() const
{
    const int found = rowOf(queuedJobIds(*m_window), m_jobId, m_row);
    // A failed search keeps the old hint: storing -1 would make rowOf refuse each later search.
    if (found >= 0)
        m_row = found;
    return found;
}

void JobRun::followRemoval(const QList<bool> &removed)
{
    const int now = row();
    if (now < 0)
        return;
    // With the job at row 3 and rows 0 and 2 marked, above is 2 and the hint becomes 1.
    int above = 0;
    for (int r = 0; r < now && r < removed.size(); ++r)
        above += removed.at(r) ? 1 : 0;
    m_row = now - above;
}

void JobRun::enter(Phase phase)
{
    // Comes before the equality test, so a repeated Ended still clears the plan, and phaseChanged
    // is emitted with the plan already empty.
    if (phase == Phase::Ended)
        m_plan = Plan();
    if (phase == m_phase)
        return;
    m_phase = phase;
    emit phaseChanged(phase);
}

int JobRun::passNumber() const
{
    if (m_phase == Phase::SecondPass)
        return 2;
    return m_phase == Phase::VideoPass && m_plan.twoPasses ? 1 : 0;
}

void JobRun::beginEncode(const Plan &plan)
{
    m_plan = plan;
    m_facts = Facts();
}

QStringList JobRun::startEncoderRun(Phase phase, const QStringList &ffmpegArgs,
                                    const QStringList &vspipeArgs)
{
    enter(phase);
    QStringList arguments = ffmpegArgs;
    const bool previewOutput =
        m_plan.previewFrames
        && (phase == Phase::VideoPass
            || (phase == Phase::SecondPass && !QFile::exists(queuerun::previewFrame(0))));
    if (previewOutput)
        arguments += queuerun::previewOutputArgs(queuerun::previewFramePattern());
    m_loader->startEncode(arguments, vspipeArgs, queuerun::encoderProgram(),
                          vspipeArgs.isEmpty() ? QString() : queuerun::frameServerProgram(), false,
                          jobTiming(row()), previewOutput);
    m_watch.watch(m_loader);
    return arguments;
}

QueuedJob queuerun::runningJob(const Morvantix &window)
{
    QueuedJob job = queuedJob(window, window.jobRun->row());
    // The row may be -1 by now, so the id comes from the run and not from the queue.
    job.id = window.jobRun->jobId();
    return job;
}

bool queuerun::waitsToRun(const QString &status)
{
    return status.contains(JobWaiting) && !status.contains(JobFailed);
}

bool queuerun::outcomeTold(const QString &status)
{
    return status.contains(JobFinished) || status.contains(JobFailed) || status.contains(JobCanceled);
}
